// Stands in for the HTML Help component in the help tests: each call is appended to the file
// that the environment variable CORVANE_HELP_LOG names, as "<file>|<command>|<data>|<owner>".
#include <windows.h>

#include <cwchar>

extern "C" HWND WINAPI HtmlHelpW(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data)
{
    wchar_t log[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"CORVANE_HELP_LOG", log, MAX_PATH))
        return nullptr;
    wchar_t line[2 * MAX_PATH];
    int length = swprintf(line, 2 * MAX_PATH, L"%ls|%u|%lu|%d\n", file ? file : L"(null)", command,
                          static_cast<unsigned long>(data), owner ? 1 : 0);
    HANDLE out = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD written = 0;
    WriteFile(out, line, static_cast<DWORD>(length * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(out);
    return GetDesktopWindow();
}
