// The automatic run that start-up dispatches after a restart: the install run, the CD's network
// tool, the clean-up entry for the next log-on, and the restart step without a boot device.
#include "app/config_registry.h"
#include "app/install_app.h"
#include "catalogue/mode_flags.h"
#include "framework/overrides.h"
#include "platform/os_version.h"
#include "support/cd_tools_log.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::vector<UINT> g_exitRequests;

BOOL WINAPI RecordExitWindows(UINT flags, DWORD)
{
    g_exitRequests.push_back(flags);
    return TRUE;
}

bool ReadRunOnceCleanup(std::wstring& text)
{
    wchar_t data[MAX_PATH] = {};
    DWORD bytes = sizeof(data);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel", RRF_RT_REG_SZ, nullptr, data, &bytes) !=
        ERROR_SUCCESS)
        return false;
    text = data;
    return true;
}

void DeleteRunOnceCleanup() { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"CBCDDel"); }

// True when a quit message with `code` was waiting for this thread (it is taken away).
bool QuitPosted(WPARAM code)
{
    MSG msg;
    bool posted = false;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        posted = posted || msg.wParam == code;
    return posted;
}

class AutomaticRun : public ::testing::Test {
protected:
    AutomaticRun()
    {
        hadRunOnce = ReadRunOnceCleanup(savedRunOnce);
        app.m_strCDRoot = cd.path();
        app.m_nOSType = OSWinXP;
        app.m_bAuto = true;
        CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
        CopyFileW(BuiltProgramPath(L"LANPREP.EXE").c_str(), (cd / L"LANPREP.EXE").c_str(), FALSE);
        CopyFileW(BuiltProgramPath(L"PRIOA.EXE").c_str(), (cd / L"BIN\\PRIOA.EXE").c_str(), FALSE);
        Overrides().exitWindowsEx = RecordExitWindows;
    }
    ~AutomaticRun() override
    {
        Overrides().exitWindowsEx = RealOverrides().exitWindowsEx;
        Modes() = ModeFlags();
        ClearCdToolsLog();
        if (hadRunOnce)
            WriteRunOnceCleanup(savedRunOnce);
        else
            DeleteRunOnceCleanup();
    }

    std::wstring NetworkToolLine(const wchar_t* outcome) const
    {
        return cd.path() + L"\\LANPREP.EXE [in " + cd.path() + L"] => " + outcome;
    }

    TempFolder cd{L"cd"};
    CInstallApp app;
    bool hadRunOnce = false;
    std::wstring savedRunOnce;
};

TEST_F(AutomaticRun, NetworkToolCleanupEntryAndRestartAfterTheRun)
{
    const wchar_t* kRestartWanted = L"network configured, exit code 1 (restart wanted)";
    const wchar_t* kNoRestartWanted = L"network configured, exit code 0";
    struct Case {
        const char* name;
        bool cbcd, cto, restartInitiated;
        const char* networkSettings;  // LANPREP.INI; nullptr: none, the tool is not run
        const wchar_t* networkOutcome;
        int restartModeAfter;
        const wchar_t* cleanupEntry;  // the RunOnce clean-up value; nullptr: none
        std::vector<UINT> exitRequests;
    } cases[] = {
        {"applications run, no network tool", false, false, false, nullptr, nullptr, RestartByCommandLine, L"CBCDDEL.BAT",
         {EWX_REBOOT}},
        {"network tool wanting a restart", false, false, false, "[LANPREP]\r\nExitCode=1\r\n", kRestartWanted,
         RestartRequested, L"CBCDDEL.BAT", {EWX_REBOOT}},
        {"network tool content", false, false, false, "[LANPREP]\r\nExitCode=0\r\n", kNoRestartWanted,
         RestartByCommandLine, L"CBCDDEL.BAT", {EWX_REBOOT}},
        {"restart already asked for by the run", false, false, true, nullptr, nullptr, RestartByCommandLine, nullptr,
         {EWX_REBOOT}},
        {"CBCD mode: the finished system install leaves its own clean-up", true, false, false, "[LANPREP]\r\nExitCode=1\r\n",
         kRestartWanted, RestartRequested, L"C:\\CBCDDEL.BAT", {EWX_REBOOT}},
        {"CTO mode: no restart step", false, true, false, nullptr, nullptr, RestartByCommandLine, L"C:\\CBCDDEL.BAT",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modes() = ModeFlags();
        Modes().CBCDMode = c.cbcd;
        Modes().CTOMode = c.cto;
        // A boot-order tool is named and the CD was the boot device: the automatic run sets none.
        Modes().NoSciMode = true;
        app.m_catalogue.BootCDCommand = L"BOOTCD.BAT";
        app.m_nBootDevice = BootDeviceCD;
        app.m_nRestartMode = RestartNone;
        app.m_bRestartInitiated = c.restartInitiated;
        DeleteFileW((cd / L"LANPREP.INI").c_str());
        if (c.networkSettings) {
            ASSERT_TRUE(WriteFileBytes(cd / L"LANPREP.INI", c.networkSettings));
        }
        DeleteRunOnceCleanup();
        ClearCdToolsLog();
        g_exitRequests.clear();
        ScriptedMessageBox boxes;

        app.DispatchRun();

        std::vector<std::wstring> toolRuns;
        if (c.networkOutcome)
            toolRuns.push_back(NetworkToolLine(c.networkOutcome));
        EXPECT_EQ(toolRuns, CdToolsLogLines());  // and no boot-order tool
        EXPECT_EQ(c.restartModeAfter, app.m_nRestartMode);
        EXPECT_EQ(BootDeviceNone, app.m_nBootDevice);
        std::wstring entry;
        EXPECT_EQ(c.cleanupEntry != nullptr, ReadRunOnceCleanup(entry));
        if (c.cleanupEntry) {
            EXPECT_EQ(c.cleanupEntry, entry);
        }
        EXPECT_EQ(c.exitRequests, g_exitRequests);
        EXPECT_EQ(c.restartInitiated, QuitPosted(0));
    }
}

} // namespace
