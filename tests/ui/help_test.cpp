// Context help: where the HTML Help component is looked for, that a failed lookup stays failed,
// and which pages open the help file on a right click on their controls.
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "support/saved_registry_value.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "ui/help.h"
#include "wizard_fixture.h"

namespace {

// The registry key of the HTML Help class's in-process server. Its default value is the first
// place HtmlHelpLibraries looks, as the first test shows. The tests point it at another file
// through SavedRegistryValue.
const wchar_t kServerKey[] = L"Software\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";

// Collects what the stand-in HTML Help component is asked, one line per call.
class HelpLog {
public:
    HelpLog() : path_(folder_ / L"help.log") { SetEnvironmentVariableW(L"CORVANE_HELP_LOG", path_.c_str()); }
    ~HelpLog() { SetEnvironmentVariableW(L"CORVANE_HELP_LOG", nullptr); }

    std::wstring Text() const { return Utf16FileText(path_); }

private:
    TempFolder folder_{L"help"};
    std::wstring path_;
};

std::wstring FakeHelp() { return BuiltProgramPath(L"fakehtmlhelp.dll"); }

// The candidate list holds the registered server first and the system folder's copy second.
TEST(HtmlHelp, TheRegisteredComponentComesFirstThenTheSystemFolder)
{
    SavedRegistryValue server(kServerKey, nullptr);
    server.Set(L"C:\\Elsewhere\\hhctrl.ocx");
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::vector<std::wstring> expected = {L"C:\\Elsewhere\\hhctrl.ocx", std::wstring(system) + L"\\hhctrl.ocx"};
    EXPECT_EQ(expected, HtmlHelpLibraries());
    server.Delete();
    // With the value deleted, the first entry is empty rather than dropped, so the system folder's
    // copy stays second.
    EXPECT_EQ(L"", HtmlHelpLibraries()[0]);
}

TEST(HtmlHelp, FirstLibraryWithTheEntryPointOpensTheContents)
{
    HelpLog log;
    TempFolder folder;
    CHtmlHelp help({folder / L"missing.ocx", BuiltProgramPath(L"TESTINST.EXE"), FakeHelp()});
    EXPECT_TRUE(help.Available());
    EXPECT_NE(nullptr, help.DisplayContents(L"C:\\CD\\install.chm"));
    EXPECT_EQ(L"C:\\CD\\install.chm|1|0|0\n", log.Text()) << "the table of contents, with no owner window";
}

TEST(HtmlHelp, FailureIsRememberedAndSilent)
{
    HelpLog log;
    TempFolder folder;
    const std::wstring later = folder / L"hhctrl.ocx";
    CHtmlHelp help({later});
    EXPECT_EQ(nullptr, help.DisplayContents(L"install.chm"));
    // The component that appears afterwards is not looked for again.
    ASSERT_TRUE(CopyFileW(FakeHelp().c_str(), later.c_str(), FALSE));
    EXPECT_EQ(nullptr, help.DisplayContents(L"install.chm"));
    EXPECT_FALSE(help.Available());
    EXPECT_EQ(L"", log.Text());
}

// Both a bare file name and a relative path are refused, so neither candidate is loaded and
// nothing is logged.
TEST(HtmlHelp, ALibraryNamedWithoutItsFolderIsNotLoaded)
{
    HelpLog log;
    // The program's own folder is the temporary folder: a bare name would load whatever lies there.
    CHtmlHelp help({L"fakehtmlhelp.dll", L"..\\fakehtmlhelp.dll"});
    EXPECT_FALSE(help.Available());
    EXPECT_EQ(L"", log.Text());
}

// A right click as the user makes it: the button goes down and up on the control.
void RightClick(HWND control)
{
    // The messages are posted, so they reach the control through its thread's queue. The point (3,
    // 3) lies inside the control's client area.
    PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    PostMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
}

// Each case starts the wizard on one page and right-clicks first the page, then one control on it.
// The log must then hold one "opened" line for every case so far that offers help.
TEST_F(WizardTest, RightClickOnAControlOpensHelpWherePagesOfferIt)
{
    SavedRegistryValue server(kServerKey, nullptr);
    server.Set(FakeHelp());
    HelpLog log;
    app.m_strHelpPath = L"c:\\cd\\install.chm";
    app.m_nInstallType = InstallRestore;
    const std::wstring opened = L"c:\\cd\\install.chm|1|0|0\n";
    // first picks the starting page, and null starts at the wizard's first page. helps says
    // whether a right click on the control opens help once. installType is set before that case's
    // run.
    struct Case {
        const char* name;
        std::function<CWizardPage&(CWizardInstall&)> first;
        std::wstring title;
        int control;
        bool helps;
        int installType = InstallRestore;
    } cases[] = {
        {"install type", nullptr, kBaseTitle, IDC_TYPE_REINSTALL, true},
        {"partitions", [](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectPartitions; },
         TitleOf(IDS_TITLE_CONFIG_BUILDER), IDC_PART_ONE, true},
        {"system-install confirmation", [](CWizardInstall& w) -> CWizardPage& { return w.m_pageConfirm; },
         TitleOf(IDS_TITLE_RESTORE_DEFAULT), IDC_CONFIRM_BUTTON, false},
        {"diskette", [](CWizardInstall& w) -> CWizardPage& { return w.m_pageDiskette; },
         TitleOf(IDS_TITLE_RESTORE_DEFAULT), IDC_DISKETTE_HEADING, false},
        {"automatic or manual", [](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectAppsType; },
         TitleOf(IDS_TITLE_APPS_INSTALL), IDC_MANUAL_INSTALL, true},
        {"item choice", [](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectApps; },
         TitleOf(IDS_TITLE_CONFIG_BUILDER), IDC_DEFAULT_CONFIGURATION, true, InstallBuilder},
        {"applications confirmation", [](CWizardInstall& w) -> CWizardPage& { return w.m_pageConfirmApps; },
         TitleOf(IDS_TITLE_AUTO_APPS_INSTALL), IDC_CONFIRM_APPS_HEADING, true, InstallApps},
    };
    // The log is never cleared between cases, so this counts the help calls over all cases run so
    // far. For example, after the partitions case it is 2 and the log must be 2 × opened.size()
    // long.
    size_t expectedCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_nInstallType = c.installType;
        auto user = [&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, c.control));
            HWND page = GetParent(FindControl(sheet, c.control));
            // The page's own background offers no help.
            RightClick(page);
            RightClick(FindControl(sheet, c.control));
            // Without help, the half-second wait gives a wrongly opened help call time to be
            // logged before the log is compared.
            if (c.helps)
                EXPECT_TRUE(WaitUntil([&] { return log.Text().size() == expectedCalls * opened.size(); }, 3000));
            else
                Sleep(500);
            // Cancel ends each case's run, so the next case starts a fresh wizard.
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            // Some of the pages ask first.
            AnswerMessageBox(L"Are you sure you want to exit?", IDOK, 1500);
        };
        if (c.helps)
            ++expectedCalls;
        // Cases with a first page start the wizard there. The rest start at its beginning. Either
        // way, the same simulated user acts once the sheet with the given title is up.
        INT_PTR result = c.first ? RunWizardFrom(c.first, user, c.title) : RunWizard(user, c.title);
        EXPECT_EQ(IDCANCEL, result);
        std::wstring expected;
        for (size_t i = 0; i < expectedCalls; ++i)
            expected += opened;
        EXPECT_EQ(expected, log.Text());
    }
}

} // namespace
