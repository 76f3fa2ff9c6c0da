// Stand-in for the CD's network-configuration tool LANPREP.EXE. The real tool configures the
// network adapter and asks for a restart through a non-zero exit code. This one records its run
// in CDTOOLS.LOG (see cd_tool_log.h) and ends with the exit code that its settings file
// LANPREP.INI beside it names:
//   [LANPREP]
//   ExitCode=1
#include "cd_tool_log.h"

int wmain()
{
    const std::wstring settings = CdToolFolder() + L"LANPREP.INI";
    int exitCode = static_cast<int>(GetPrivateProfileIntW(L"LANPREP", L"ExitCode", 0, settings.c_str()));
    AppendCdToolLog(L"network configured, exit code " + std::to_wstring(exitCode) +
                    (exitCode ? L" (restart wanted)" : L""));
    return exitCode;
}
