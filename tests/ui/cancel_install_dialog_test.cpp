/*
 * Tests the stop-installation question, CDlgCancelInstall. In each test a UserSession plays the
 * user on its own thread while this thread runs DoModal. AnswerStopQuestion turns a list of steps
 * into button presses, closes by the close box, and answers to the "stop immediately" warning,
 * checking the warning's text, caption, icon and buttons on the way. The parameterised suite pairs
 * each sequence of steps with the result DoModal must return. The second test checks the icon, the
 * default button, the button and static texts, and the size of the question before cancelling it.
 */
#include "ui/cancel_install_dialog.h"

#include "support/test_program.h"
#include "framework/string_table.h"
#include "resources/progress_ids.h"
#include "resources/string_ids.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The program title, set as m_strTitle in SetUp; the question is found by it and the warning must
// carry it as caption.
const wchar_t kTitle[] = L"Corvane Application and Driver Installer";
// Stands for answering the "stop immediately" warning instead of pressing a button of the question.
constexpr int kWarningYes = -IDYES;
constexpr int kWarningNo = -IDNO;
// A step code kept apart from kWarningYes and kWarningNo, so the loop can tell a close-box step
// from a warning answer.
constexpr int kCloseBox = -1000;

// Presses the question's buttons (and answers the warning) as `steps` say; checks the warning as
// it goes. The question must be gone at the end.
void AnswerStopQuestion(HWND question, const std::vector<int>& steps)
{
    for (int step : steps) {
        if (step == kCloseBox) {
            // A close by WM_CLOSE is expected to end the question the same way as Cancel, as the
            // CloseBox case checks.
            PostMessageW(question, WM_CLOSE, 0, 0);
        } else if (step == kWarningYes || step == kWarningNo) {
            // The warning is found by its text, then checked against the resource string.
            MessageBoxView warning = WaitForMessageBox(L"Are you sure you want to stop immediately?");
            ASSERT_TRUE(warning.window);
            EXPECT_EQ(warning.text, ResourceString(IDS_CONFIRM_STOP_NOW));
            EXPECT_EQ(warning.caption, kTitle);
            EXPECT_EQ(warning.icon, static_cast<UINT>(MB_ICONEXCLAMATION));
            EXPECT_TRUE(FindControl(warning.window, IDYES) && FindControl(warning.window, IDNO));
            EXPECT_FALSE(FindControl(warning.window, IDCANCEL));
            // Negating the step turns kWarningYes or kWarningNo back into IDYES or IDNO.
            ASSERT_TRUE(PressButton(warning.window, -step));
            ASSERT_TRUE(WaitForWindowGone(warning.window));
        } else {
            ASSERT_TRUE(PressButton(question, step)) << "button " << step;
        }
    }
    // Whatever the steps, the question must have closed once they are done.
    EXPECT_TRUE(WaitForWindowGone(question));
}

// One scenario: a name for the test, the steps the user takes, and the value DoModal must return.
struct QuestionCase {
    const char* name;
    std::vector<int> steps;
    INT_PTR expected;
};

// Lets gtest print a failing row by its name.
void PrintTo(const QuestionCase& row, std::ostream* out) { *out << row.name; }

class CancelInstallDialogTest : public ::testing::TestWithParam<QuestionCase> {
protected:
    // Runs before the test body constructs the dialog, so the question takes this title.
    void SetUp() override { app.m_strTitle = kTitle; }
    TestProgram app;
};

TEST_P(CancelInstallDialogTest, AnswersAsTheUserChose)
{
    const QuestionCase& row = GetParam();
    CDlgCancelInstall question;
    INT_PTR answer = -1;
    {
        // The session waits for the question to appear, then runs the row's steps against it.
        UserSession user([&] {
            HWND window = WaitForWindow(kTitle);
            ASSERT_TRUE(window);
            AnswerStopQuestion(window, row.steps);
        });
        // The enclosing block closes the user session before the answer is checked.
        answer = question.DoModal();
    }
    EXPECT_EQ(answer, row.expected);
}

// The name generator turns each row's name into the test's suffix, such as
// "Answers/CancelInstallDialogTest.AnswersAsTheUserChose/CloseBox".
INSTANTIATE_TEST_SUITE_P(
    Answers, CancelInstallDialogTest,
    ::testing::Values(QuestionCase{"YesConfirmed", {IDC_CANCEL_INSTALL_YES, kWarningYes}, 6},
                      QuestionCase{"No", {IDC_CANCEL_INSTALL_NO}, 7},
                      QuestionCase{"Cancel", {IDCANCEL}, 2},
                      QuestionCase{"CloseBox", {kCloseBox}, 2},
                      // No at the warning leaves the question open for another answer.
                      QuestionCase{"YesDeclinedThenNo", {IDC_CANCEL_INSTALL_YES, kWarningNo, IDC_CANCEL_INSTALL_NO}, 7},
                      QuestionCase{"YesDeclinedThenCancel", {IDC_CANCEL_INSTALL_YES, kWarningNo, IDCANCEL}, 2}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });

TEST(CancelInstallDialog, ShowsTheWarningAndTheChoices)
{
    TestProgram app;
    app.m_strTitle = kTitle;
    CDlgCancelInstall question;
    UserSession user([&] {
        HWND window = WaitForWindow(kTitle);
        ASSERT_TRUE(window);
        EXPECT_TRUE(SendMessageW(FindControl(window, IDC_CANCEL_INSTALL_ICON), STM_GETICON, 0, 0))
            << "no warning icon";
        // DM_GETDEFID returns the default button's id in its low word, so the check ignores the
        // high word.
        EXPECT_EQ(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)), IDC_CANCEL_INSTALL_YES);
        EXPECT_EQ(ControlText(window, IDC_CANCEL_INSTALL_YES), L"Yes");
        EXPECT_EQ(ControlText(window, IDC_CANCEL_INSTALL_NO), L"No");
        EXPECT_EQ(ControlText(window, IDCANCEL), L"Cancel");
        std::vector<std::wstring> texts;
        // Collects static texts, whose controls report -1 or, read back as a 16-bit id, 0xFFFF;
        // they come in the dialog's child order.
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) == -1 || GetDlgCtrlID(child) == 0xFFFF)
                texts.push_back(WindowText(child));
        EXPECT_EQ(texts, (std::vector<std::wstring>{
                             L"Stop immediately?    (not recommended)",
                             L"Press No to stop when the current component installation is complete.\n\n"
                             L"Press Cancel to continue with the installation of all selected components."}));
        // Sizes in dialog units keep the check independent of the screen's font and dpi.
        ExpectClientSizeInDialogUnits(window, 254, 99);
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"cancel_install_dialog"));
        ASSERT_TRUE(PressButton(window, IDCANCEL));
    });
    EXPECT_EQ(question.DoModal(), IDCANCEL);
}

} // namespace
