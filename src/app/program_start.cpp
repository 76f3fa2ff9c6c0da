/*
 * Starts a program with its window shown, closes both returned handles at once and reports only
 * whether CreateProcessW created the process.
 */
#include "app/program_start.h"

#include <windows.h>

bool StartProgram(const std::wstring& path, const std::wstring& arguments)
{
    // Quoting keeps a path with blanks as one argument; the local copy gives CreateProcessW the
    // writable buffer it requires.
    std::wstring commandLine = L"\"" + path + L"\"" + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
