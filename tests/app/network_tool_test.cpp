// The CD's network-configuration tool as the automatic run starts it: it asks for a restart
// through its exit code, which its settings file chooses.
#include "engine/process_runner.h"
#include "support/cd_tools_log.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkTool, EndsWithTheExitCodeOfItsSettingsAndRecordsItsRun)
{
    // The settings file and the tool are placed in this folder, which is also the tool's working
    // folder.
    TempFolder cd{L"cd"};
    const std::wstring tool = cd / L"LANPREP.EXE";
    ASSERT_TRUE(CopyFileW(BuiltProgramPath(L"LANPREP.EXE").c_str(), tool.c_str(), FALSE));
    struct Case {
        const char* settings;  // nullptr: no LANPREP.INI
        DWORD exitCode;
        const wchar_t* outcome;
    } cases[] = {
        {nullptr, 0, L"network configured, exit code 0"},
        {"[LANPREP]\r\nExitCode=0\r\n", 0, L"network configured, exit code 0"},
        {"[LANPREP]\r\nExitCode=1\r\n", 1, L"network configured, exit code 1 (restart wanted)"},
        {"; chosen by the vendor\r\n[LANPREP]\r\nExitCode=3010\r\n", 3010,
         L"network configured, exit code 3010 (restart wanted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        // Removed before each case so no settings file is left by an earlier case or run.
        DeleteFileW((cd / L"LANPREP.INI").c_str());
        if (c.settings) {
            ASSERT_TRUE(WriteFileBytes(cd / L"LANPREP.INI", c.settings));
        }
        ClearCdToolsLog();
        PROCESS_INFORMATION process;
        ASSERT_EQ(DWORD(ERROR_SUCCESS), StartProcess(tool, cd.path(), SW_SHOW, process));
        WaitForSingleObject(process.hProcess, 10000);
        // Preset to STILL_ACTIVE so a run that outlasts the 10 s wait fails the comparison instead
        // of passing by chance.
        DWORD exitCode = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(c.exitCode, exitCode);
        // The log was cleared before the run, so it must hold exactly this one line: tool path,
        // working folder and outcome, with any nonzero code marked as a restart request.
        EXPECT_EQ(std::vector<std::wstring>{tool + L" [in " + cd.path() + L"] => " + c.outcome}, CdToolsLogLines());
    }
    // Cleared again so later tests start from an empty log.
    ClearCdToolsLog();
}

} // namespace
