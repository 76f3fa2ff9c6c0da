// The CD's console launcher: "SHELLRUN.EXE <command line>" runs the command line in this console
// and ends with that program's exit code. Batch files and console tools that the installer starts
// hidden thus share one hidden console, and their result still reaches the installer.
#include "command_line.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// What a command interpreter answers for a command it cannot run.
const int kCannotStart = 9009;

} // namespace

int wmain()
{
    std::wstring command = ArgumentsAfterProgramName(GetCommandLineW());
    if (command.empty()) {
        fwprintf(stderr, L"Usage: SHELLRUN <command line>\n");
        return kCannotStart;
    }
    // The command is shown (or hidden) as this launcher was asked to be.
    STARTUPINFOW own = {};
    GetStartupInfoW(&own);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = own.dwFlags & STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        fwprintf(stderr, L"SHELLRUN: cannot run %ls (error %lu)\n", command.c_str(), GetLastError());
        return kCannotStart;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
