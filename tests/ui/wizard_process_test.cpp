// The real INSTALL.EXE from a CD: start-up, the relaunched copy shows the wizard, Cancel ends it,
// and nothing is left behind.
#include "platform/config_registry.h"
#include "engine/startup_shortcut.h"
#include "platform/os_version.h"
#include "support/screenshot.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "support/test_wmi_registration.h"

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

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One start of the program on the sample CD, answered as the user would, up to the wizard's Cancel.
struct Start {
    const char* name;
    std::string machine, catalogue;
    const wchar_t* notice;  // a message shown before the wizard, answered with OK; null for none
    std::wstring title;
    int checked;            // the install type offered first
    bool appsOffered;
};

TEST(InstallProgram, StartsIntoTheWizardAndCancelLeavesNothingBehind)
{
    std::string x100 = SourceFile("tools/test_wmi/sample-machine.ini");
    std::string catalogue = SourceFile("cd/INSTALL.INI");
    ASSERT_FALSE(x100.empty());
    ASSERT_FALSE(catalogue.empty());
    const Start starts[] = {
        {"a machine the CD serves", x100, catalogue, nullptr, kWizardTitle, 1000, true},
        // Only a CTO catalogue tells models apart: another model is told it gets the Configuration
        // Builder, whose page then offers the CD's filtered applications too.
        {"a machine a CTO CD is not for", Replaced(x100, "X100", "Z900"), Replaced(catalogue, "SupportCTO=0", "SupportCTO=1"),
         L"You will be able to use Corvane Configuration Builder",
         L"Corvane Application and Driver Installer - Configure to Order - Corvane Z900", 1000, true},
    };
    // Where the program looks for its shortcut on this system.
    const std::wstring shortcut = StartupShortcutPath(QueryOSCode(QueryBitness()));
    const std::wstring continuation = SystemTempPath() + L"CONTINUE.ST";
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        TestWmiRegistration wmi(start.machine);
        DeleteConfigValue(L"CDRoot");
        TempFolder cd(L"cd");
        ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), (cd / L"INSTALL.EXE").c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(cd / L"INSTALL.INI", start.catalogue));

        StartedProgram program(L"\"" + (cd / L"INSTALL.EXE") + L"\"");
        ASSERT_TRUE(program.started());
        // The program on the CD hands over to its copy in the temporary folder.
        EXPECT_EQ(0u, program.WaitForExit(30000).value_or(99));
        if (start.notice) {
            MessageBoxView notice = AnswerMessageBox(start.notice, IDOK, 30000);
            EXPECT_TRUE(notice.window) << "no notice before the wizard";
            EXPECT_EQ(static_cast<UINT>(MB_ICONASTERISK), notice.icon);
        }
        HWND wizard = WaitForWindow(start.title, 30000);
        ASSERT_TRUE(wizard) << "the wizard did not appear";
        DWORD processId = 0;
        GetWindowThreadProcessId(wizard, &processId);
        HANDLE copy = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(WaitUntil([&] { return SendMessageW(FindControl(wizard, start.checked), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
        EXPECT_EQ(start.appsOffered, ControlEnabled(wizard, 1000));
        EXPECT_EQ(start.notice == nullptr, ControlVisible(wizard, 1001)) << "the restore is never offered in CTO mode";
        EXPECT_TRUE(SaveScreenshotWhenPainted(wizard, start.notice ? L"program_wizard_builder_only" : L"program_wizard_started"));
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
}

} // namespace
