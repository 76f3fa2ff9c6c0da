// Installs chosen in the wizard as a user chooses them: INSTALL.EXE started from the CD, its
// relaunched copy's wizard driven with the mouse and the keyboard, restarts simulated by starting
// what the startup shortcut names.
#include "install_scenario.h"

#include "framework/property_sheet.h"
#include "framework/text.h"
#include "resources/select_ids.h"
#include "resources/wizard_ids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Names = std::vector<std::wstring>;
const std::wstring kBase = L"Corvane Application and Driver Installer - Corvane X100";
const int kEmptyBox = 1, kCheckedBox = 2;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The wizard of the program's relaunched copy, and that copy's process.
class RunningWizard {
public:
    explicit RunningWizard(InstallScenario& scenario)
    {
        scenario.Start(L"");
        // The program on the CD hands over to its copy in the temporary folder.
        if (!scenario.WaitForEnd(30000))
            return;
        window_ = WaitForWindow(kBase, 30000);
        DWORD processId = 0;
        GetWindowThreadProcessId(window_, &processId);
        if (window_)
            process_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    }
    ~RunningWizard()
    {
        if (!process_)
            return;
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
    RunningWizard(const RunningWizard&) = delete;
    RunningWizard& operator=(const RunningWizard&) = delete;

    HWND window() const { return window_; }
    bool Shows(const std::wstring& titleAfterBase) const
    {
        return WaitUntil([&] { return WindowText(window_) == kBase + titleAfterBase; }, 15000);
    }
    bool Choose(int radio) const
    {
        return PressButton(window_, radio) &&
               WaitUntil([&] { return SendMessageW(FindControl(window_, radio), BM_GETCHECK, 0, 0) == BST_CHECKED; });
    }
    bool Next() const { return PressButton(window_, ID_WIZNEXT); }
    // The program has ended after the wizard's install; false when it still runs.
    bool Ended(DWORD timeout = 90000) const
    {
        if (process_ && WaitForSingleObject(process_, timeout) == WAIT_OBJECT_0)
            return true;
        ADD_FAILURE() << "the program did not end; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
        return false;
    }

    // Clears the item-choice page's checks with None, then checks the rows titled `titles`.
    void CheckOnly(const Names& titles) const
    {
        HWND list = FindControl(window_, IDC_ITEM_LIST);
        ASSERT_TRUE(list);
        Names rows = ListRowTexts(list);
        ASSERT_TRUE(PressButton(window_, IDC_CLEAR_CHECKS));
        ASSERT_TRUE(WaitUntil([&] {
            for (size_t row = 0; row < rows.size(); ++row)
                if (ListStateImage(list, static_cast<int>(row)) != kEmptyBox)
                    return false;
            return true;
        }));
        for (const std::wstring& title : titles) {
            int row = static_cast<int>(std::find(rows.begin(), rows.end(), title) - rows.begin());
            ASSERT_LT(row, static_cast<int>(rows.size())) << Narrow(title);
            ToggleListRow(list, row);
            ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, row) == kCheckedBox; })) << Narrow(title);
        }
    }

private:
    HWND window_ = nullptr;
    HANDLE process_ = nullptr;
};

TEST(WizardInstallEvent, AutomaticInstallOfTwoCheckedItemsRestartsAfterTheFirstAndResumes)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "after"}, {L"B", 2, "no"}, {L"C", 3, "no"}});
    RunningWizard wizard(scenario);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    EXPECT_FALSE(scenario.Shortcut()) << "the wizard runs without the startup shortcut";

    ASSERT_TRUE(wizard.Choose(IDC_TYPE_APPS));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Applications Install"));
    ASSERT_TRUE(wizard.Choose(IDC_AUTOMATIC_INSTALL));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Automatic Applications Install"));
    wizard.CheckOnly({L"Item B", L"Item A"});
    ASSERT_TRUE(wizard.Next());
    // The confirmation lists the checked items in catalogue order.
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_CHOSEN_LIST); }));
    EXPECT_EQ((Names{L"Item A", L"Item B"}), ListRowTexts(FindControl(wizard.window(), IDC_CHOSEN_LIST)));
    EXPECT_EQ(L"2 item(s) chosen for installation", ControlText(wizard.window(), IDC_CHOSEN_COUNT));
    EXPECT_TRUE(SaveScreenshotWhenPainted(wizard.window(), L"scenario_wizard_confirm_apps"));
    ASSERT_TRUE(PressButton(wizard.window(), ID_WIZFINISH));
    ASSERT_TRUE(wizard.Ended());

    // The first item asked for a restart: the program has gone, leaving what the next log-on needs.
    EXPECT_EQ((Names{L"A"}), scenario.Installed());
    EXPECT_TRUE(EqualNoCase(scenario.cd() / L"APPS\\A", scenario.InstallerFolder(L"A")));
    EXPECT_NE(L"(none)", scenario.ContinueFile());
    std::optional<ShortcutCommand> shortcut = scenario.Shortcut();
    ASSERT_TRUE(shortcut) << "no startup shortcut to resume from";
    EXPECT_EQ(L"/auto", shortcut->arguments);

    ASSERT_TRUE(scenario.RestartFromShortcut());
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Started()) << "the unchecked item ran, or one ran twice";
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
    // The resumed automatic run leaves the clean-up of the CD's remains to the next log-on.
    EXPECT_EQ(L"CBCDDEL.BAT", RunOnceCleanupValue());
}

} // namespace
