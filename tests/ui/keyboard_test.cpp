// Every dialog completed from the keyboard alone: real key presses (Tab, Shift+Tab, arrows,
// Space, Enter, Esc, Alt with a letter) reach the answer the user means, and Enter alone presses
// the dialog's default button. And Tab leads into the wizard's page and back out of it.
#include "support/test_program.h"
#include "support/saved_config_value.h"
#include "ui/cancel_install_dialog.h"
#include "ui/install_progress_dialog.h"
#include "resources/chooser_ids.h"
#include "resources/wizard_ids.h"
#include "resources/diskette_ids.h"
#include "resources/progress_ids.h"
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "ui/diskette_dialogs.h"
#include "support/scripted_message_box.h"
#include "support/window_driver.h"
#include "ui/about_dialog.h"
#include "ui/os_chooser_dialog.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Chords = std::vector<std::vector<WORD>>;

const std::vector<WORD> kEnter = {VK_RETURN}, kEscape = {VK_ESCAPE}, kSpace = {VK_SPACE}, kTab = {VK_TAB},
                        kBackTab = {VK_SHIFT, VK_TAB}, kRight = {VK_RIGHT}, kUp = {VK_UP};

struct KeyCase {
    const char* keys;
    Chords chords;
    INT_PTR result;
};

// Opens `dialog` modally for each case, presses the case's keys once the window holding
// `control` shows, and expects the case's result.
template <typename Dialog>
void ExpectKeysAnswer(const std::function<std::unique_ptr<Dialog>()>& open, int control,
                      const std::vector<KeyCase>& cases)
{
    DWORD thread = GetCurrentThreadId();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<Dialog> dialog = open();
        INT_PTR result = -1;
        {
            UserSession session([&] {
                HWND window = WaitForThreadWindowWith(thread, control);
                ASSERT_TRUE(window);
                for (const std::vector<WORD>& chord : c.chords)
                    ASSERT_TRUE(PressKeys(window, chord));
                EXPECT_TRUE(WaitForWindowGone(window)) << "the keys left the dialog open";
            });
            result = dialog->DoModal();
        }
        EXPECT_EQ(c.result, result);
    }
}

TEST(Keyboard, AboutBoxClosesWithEnterOrEscape)
{
    ExpectKeysAnswer<CDlgAbout>([] { return std::make_unique<CDlgAbout>(AboutFacts()); }, IDC_ABOUT_PRODUCT,
                                {{"Enter", {kEnter}, IDOK}, {"Esc", {kEscape}, IDCANCEL}});
}

TEST(Keyboard, StopQuestionAnswersEachWayAndEnterStopsNow)
{
    TestProgram app;
    // Stopping now is asked twice: Yes to the second question.
    ScriptedMessageBox boxes({IDYES});
    ExpectKeysAnswer<CDlgCancelInstall>(
        [] { return std::make_unique<CDlgCancelInstall>(); }, IDC_CANCEL_INSTALL_NO,
        {{"Enter", {kEnter}, CDlgCancelInstall::StopNow},
         {"Tab, Enter", {kTab, kEnter}, CDlgCancelInstall::StopAfterItem},
         {"Right, Space", {kRight, kSpace}, CDlgCancelInstall::StopAfterItem},
         {"Shift+Tab, Space", {kBackTab, kSpace}, CDlgCancelInstall::GoOn},
         {"Esc", {kEscape}, CDlgCancelInstall::GoOn}});
    EXPECT_EQ(1u, boxes.shown().size());
}

TEST(Keyboard, DiskettePreparedDialogExitsWithEnterAndInstallsWithAltI)
{
    TestProgram app;
    app.m_nInstallType = InstallBuilder;
    app.m_catalogue.MachineSupported = true;
    // Install first shows the restart notice: OK to it.
    ScriptedMessageBox boxes({IDOK});
    ExpectKeysAnswer<CDlgCustomRestart>(
        [&] { return std::make_unique<CDlgCustomRestart>(app, app); }, IDC_RESTART_EXIT,
        {{"Enter", {kEnter}, CDlgCustomRestart::ResultExit},
         {"Esc", {kEscape}, CDlgCustomRestart::ResultExit},
         {"Alt+I", {{VK_MENU, 'I'}}, CDlgCustomRestart::ResultInstall}});
    EXPECT_EQ(1u, boxes.shown().size());
}

TEST(Keyboard, ChooserMovesBetweenSystemsWithArrowsAndConfirmsWithEnter)
{
    TestProgram app;
    SavedConfigValue systems(L"OperatingSystems"), thisOS(L"ThisOS"), labels(L"CDLabels"), returned(L"ReturnedOS");
    // The list shows Windows 7 above Windows XP and starts at Windows XP, the first declared; the
    // CD in the drive is the Windows 7 one, so OK waits until the user moves up to it.
    WriteConfigValue(L"OperatingSystems", L"Windows XP, Windows 7 (32-bit)");
    WriteConfigValue(L"ThisOS", L"Windows 7 (32-bit)");
    WriteConfigValue(L"CDLabels", L"Corvane XP Applications CD, Corvane Windows 7 Applications CD");
    auto open = [] {
        auto chooser = std::make_unique<COSChooserDialog>();
        chooser->m_strProductTitle = L"Corvane Application and Driver Installer";
        chooser->m_strInstalledOS = L"Windows XP";
        chooser->m_strCatalogueName = L"INSTALL.INI";
        return chooser;
    };
    ExpectKeysAnswer<COSChooserDialog>(open, IDC_OSSEL_GROUP,
                                 {{"Esc", {kEscape}, IDCANCEL}, {"Up, Enter", {kUp, kEnter}, IDOK}});
    std::wstring chosen;
    EXPECT_TRUE(ReadConfigValue(L"ReturnedOS", chosen));
    EXPECT_EQ(L"Windows 7 (32-bit)", chosen);
}

// The progress window's Cancel, reached from the keyboard, asks the stop question; its answer
// from the keyboard is the run's stop request.
TEST(Keyboard, ProgressWindowStopsAfterTheItemFromTheKeyboard)
{
    TestProgram app;
    struct Case {
        const char* keys;
        std::vector<WORD> cancel;
        int stopRequest;
    } cases[] = {{"Esc, then Tab, Enter", kEscape, StopAfterItem}, {"Space, then Tab, Enter", kSpace, StopAfterItem}};
    DWORD thread = GetCurrentThreadId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        int stopRequest = StopNone;
        CDlgInstallProgress progress({&stopRequest}, false);
        std::atomic<bool> done{false};
        {
            UserSession session([&] {
                HWND window = WaitForThreadWindowWith(thread, IDC_PROGRESS_BAR);
                ASSERT_TRUE(window);
                ASSERT_TRUE(PressKeys(window, c.cancel));
                HWND question = WaitForThreadWindowWith(thread, IDC_CANCEL_INSTALL_NO);
                ASSERT_TRUE(question) << "Cancel asked nothing";
                ASSERT_TRUE(PressKeys(question, kTab));
                ASSERT_TRUE(PressKeys(question, kEnter));
                EXPECT_TRUE(WaitForWindowGone(question));
                done = true;
            });
            while (!done && progress.PumpMessages())
                Sleep(10);
            progress.Dismiss();
        }
        EXPECT_EQ(c.stopRequest, stopRequest);
    }
}

class WizardKeyboard : public WizardTest {};

// Tab goes from the wizard's buttons into the page and through its controls, Shift+Tab back out.
TEST_F(WizardKeyboard, TabEntersThePageAndShiftTabLeavesIt)
{
    app.m_nInstallType = InstallApps;
    RunWizardFrom([](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectApps; },
                  [&](HWND sheet) {
                      ASSERT_TRUE(ShowsControl(sheet, IDC_ITEM_LIST));
                      HWND list = FindControl(sheet, IDC_ITEM_LIST);
                      HWND cancel = FindControl(sheet, IDCANCEL);
                      EXPECT_TRUE(TabTo(sheet, list)) << "Tab never reaches the item list";
                      EXPECT_TRUE(TabTo(sheet, FindControl(sheet, IDC_DEFAULT_CONFIGURATION)));
                      EXPECT_TRUE(TabTo(sheet, cancel, 30, true)) << "Shift+Tab never leaves the page";
                      EXPECT_TRUE(TabTo(sheet, list, 30, true));
                      ASSERT_TRUE(PressButton(sheet, IDCANCEL));
                  },
                  TitleOf(IDS_TITLE_AUTO_APPS_INSTALL));
}

} // namespace
