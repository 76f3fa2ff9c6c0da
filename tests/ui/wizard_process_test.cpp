// The real INSTALL.EXE from a CD: start-up, the relaunched copy shows the wizard, Cancel ends it,
// and nothing is left behind.
#include "app/config_registry.h"
#include "app/install_app.h"
#include "app/startup_shortcut.h"
#include "support/screenshot.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "test_wmi_registration.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kWizardTitle[] = L"Corvane Application and Driver Installer - Corvane X100";

std::string SourceFile(const char* path) { return ReadFileBytes(WinePath((CORVANE_BUILD_DIR "/../" + std::string(path)).c_str())); }

bool RunOnceValueExists(const wchar_t* name)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    bool exists = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}

TEST(InstallProgram, StartsIntoTheWizardAndCancelLeavesNothingBehind)
{
    // The sample CD's catalogue on a Corvane X100, which that CD serves.
    std::string machine = SourceFile("tools/test_wmi/sample-machine.ini");
    std::string catalogue = SourceFile("cd/INSTALL.INI");
    ASSERT_FALSE(machine.empty());
    ASSERT_FALSE(catalogue.empty());
    TestWmiRegistration wmi(machine);
    DeleteConfigValue(L"CDRoot");
    TempFolder cd(L"cd");
    ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), (cd / L"INSTALL.EXE").c_str(), FALSE));
    ASSERT_TRUE(WriteFileBytes(cd / L"INSTALL.INI", catalogue));
    CInstallApp probe;  // where the program looks for its shortcut on this system
    const std::wstring shortcut = StartupShortcutPath(probe.QueryOSCode());
    const std::wstring continuation = SystemTempPath() + L"CONTINUE.ST";

    StartedProgram program(L"\"" + (cd / L"INSTALL.EXE") + L"\"");
    ASSERT_TRUE(program.started());
    // The program on the CD hands over to its copy in the temporary folder.
    EXPECT_EQ(0u, program.WaitForExit(30000).value_or(99));
    HWND wizard = WaitForWindow(kWizardTitle, 30000);
    ASSERT_TRUE(wizard) << "the wizard did not appear";
    DWORD processId = 0;
    GetWindowThreadProcessId(wizard, &processId);
    HANDLE copy = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SaveScreenshotWhenPainted(wizard, L"program_wizard_started"));
    std::wstring cdRoot;
    EXPECT_TRUE(ReadConfigValue(L"CDRoot", cdRoot));
    EXPECT_FALSE(PathExists(shortcut)) << "the wizard runs without the startup shortcut";

    ASSERT_TRUE(PressButton(wizard, IDCANCEL));
    EXPECT_TRUE(WaitForWindowGone(wizard));
    bool ended = WaitForSingleObject(copy, 30000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(copy, 1);
    CloseHandle(copy);
    EXPECT_TRUE(ended) << "the program ends after Cancel";
    EXPECT_FALSE(ReadConfigValue(L"CDRoot", cdRoot)) << "CDRoot is removed";
    EXPECT_FALSE(PathExists(shortcut));
    EXPECT_FALSE(PathExists(continuation));
    EXPECT_FALSE(RunOnceValueExists(L"CBCDDel"));
    DeleteFileW((SystemTempPath() + L"INSTALL.EXE").c_str());
}

} // namespace
