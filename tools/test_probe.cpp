// Test tool: reports what a started program sees, so tests can check how it was started
// and what the platform queries answer in a process of its own.
//   test_probe os <file>   writes "<os code> <bitness> <display name>" to <file>
//   test_probe ...         appends its whole command line to the file named by CORVANE_PROBE_LOG
#include "platform/os_version.h"

#include <windows.h>

#include <string>

namespace {

void AppendLine(const std::wstring& path, const std::wstring& text)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::wstring line = text + L"\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"os") {
        std::wstring bitness = QueryBitness();
        int code = QueryOSCode(bitness);
        AppendLine(argv[2], std::to_wstring(code) + L" " + bitness + L" " + QueryOSDisplayName(code, bitness));
        return 0;
    }
    wchar_t log[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"CORVANE_PROBE_LOG", log, MAX_PATH))
        AppendLine(log, GetCommandLineW());
    return 0;
}
