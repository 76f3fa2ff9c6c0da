// The wizard sheet on real windows: pages appended on Next and removed on Back, the buttons as
// the pages ask for them, and the two ways out.
#include "framework/format.h"
#include "framework/prompt.h"
#include "framework/property_sheet.h"
#include "resources/string_ids.h"
#include "support/window_driver.h"
#include "test_resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Every page sets this title when it becomes active, and ShowWhileUserPlays finds the sheet's
// window by it.
const wchar_t kTitle[] = L"Framework Test Wizard";
// The text of IDS_CONFIRM_EXIT as AskingPage shows it. The user thread waits for a box with
// exactly this text, so the two must match.
const wchar_t kExitQuestion[] = L"Are you sure you want to exit?";

// Follows the wizard's rules: on activation a page titles the sheet, asks for its buttons and
// removes the pages after itself; Next appends its follower. Everything the sheet asks is logged.
class LoggingPage : public CPropertyPage {
public:
    // The log is held by reference and must outlive the page. In these tests it is the fixture's
    // member, which outlives every sheet.
    LoggingPage(UINT templateId, std::wstring name, DWORD buttons, std::vector<std::wstring>& log)
        : CPropertyPage(templateId), m_name(std::move(name)), m_buttons(buttons), m_log(log)
    {
    }

    // The page appended when Next is pressed here. When it is null, Next appends nothing and the
    // sheet stays on this page, as NextThatAppendsNothingStaysOnThePage shows.
    CPropertyPage* follower = nullptr;

protected:
    void Log(const std::wstring& event) { m_log.push_back(m_name + L": " + event); }

    bool OnInitDialog() override
    {
        Log(L"init");
        return true;
    }
    // Trimming the pages after this one on every activation is what makes Back remove pages. For
    // example, returning from the last page to the second (index 1 of 3) removes index 2 and logs
    // "active 2 of 2", and the next Next appends the follower afresh.
    bool OnSetActive() override
    {
        CPropertySheet* sheet = GetSheet();
        int own = sheet->GetPageIndex(this);
        // Pages are removed from the end one at a time until this page is the last one, which
        // happens when the count equals own + 1.
        while (sheet->GetPageCount() > own + 1)
            sheet->RemovePage(sheet->GetPageCount() - 1);
        sheet->SetTitle(kTitle);
        sheet->SetWizardButtons(m_buttons);
        Log(Format(L"active %d of %d", own + 1, sheet->GetPageCount()));
        return true;
    }
    LRESULT OnWizardNext() override
    {
        // The sheet's index is 0-based, and the log counts from 1.
        Log(Format(L"next from %d", GetSheet()->GetActiveIndex() + 1));
        if (follower)
            GetSheet()->AddPage(follower);
        // Returning 0 lets the sheet move on to the next page, if there is one. When no follower
        // was appended, there is nothing to move to.
        return 0;
    }
    LRESULT OnWizardBack() override
    {
        Log(L"back");
        return 0;
    }
    bool OnWizardFinish() override
    {
        Log(L"finish");
        // Returning true lets Finish close the sheet, and DoModal then returns ID_WIZFINISH.
        return true;
    }

private:
    std::wstring m_name;
    DWORD m_buttons;
    std::vector<std::wstring>& m_log;
};

// Like the manual install's last page: Finish reads "Exit" and Cancel is hidden until Back.
class LastPage : public LoggingPage {
public:
    explicit LastPage(std::vector<std::wstring>& log)
        : LoggingPage(IDD_TEST_PAGE_LAST, L"last", PSWIZB_BACK | PSWIZB_FINISH, log)
    {
    }

protected:
    // The text and the hidden Cancel button are set here, and the base class then titles the
    // sheet, trims pages and asks for Back and Finish.
    bool OnSetActive() override
    {
        GetSheet()->SetItemText(ID_WIZFINISH, L"Exit");
        GetSheet()->GetItem(IDCANCEL).Show(SW_HIDE);
        return LoggingPage::OnSetActive();
    }
    // The page before does not touch the Finish text or the Cancel button, so they are restored
    // here before leaving. Otherwise the second page would show "Exit" and no Cancel.
    LRESULT OnWizardBack() override
    {
        GetSheet()->SetItemText(ID_WIZFINISH, L"Finish");
        GetSheet()->GetItem(IDCANCEL).Show(SW_SHOW);
        return LoggingPage::OnWizardBack();
    }
};

// Asks before the wizard closes through Cancel, as most of the program's pages do.
class AskingPage : public LoggingPage {
public:
    explicit AskingPage(std::vector<std::wstring>& log) : LoggingPage(IDD_TEST_PAGE_FIRST, L"first", PSWIZB_NEXT, log) {}

protected:
    // Each query is logged, and only OK lets the sheet close. Answering Cancel in the question
    // keeps the wizard open.
    bool OnQueryCancel() override
    {
        Log(L"query cancel");
        return PromptString(MB_OKCANCEL | MB_ICONQUESTION, IDS_CONFIRM_EXIT) == IDOK;
    }
};

// Asks for whatever buttons the user thread sends it in WM_APP.
class ButtonsPage : public LoggingPage {
public:
    explicit ButtonsPage(std::vector<std::wstring>& log)
        : LoggingPage(IDD_TEST_PAGE_FIRST, L"buttons", PSWIZB_BACK | PSWIZB_NEXT, log)
    {
    }

protected:
    // WM_APP carries the button flags in wParam. It is handled on the dialog's own thread and
    // reported as handled with TRUE, and every other message goes to the base class.
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return LoggingPage::OnMessage(message, wParam, lParam);
        GetSheet()->SetWizardButtons(static_cast<DWORD>(wParam));
        return TRUE;
    }
};

// The wizard buttons as the user sees them.
std::wstring ButtonStates(HWND sheet)
{
    // Visibility wins over enabled: a hidden control reads "hidden" whether or not it is enabled.
    auto state = [&](int id) -> std::wstring {
        return !ControlVisible(sheet, id) ? L"hidden" : ControlEnabled(sheet, id) ? L"on" : L"off";
    };
    return L"back " + state(ID_WIZBACK) + L", next " + state(ID_WIZNEXT) + L", finish " + state(ID_WIZFINISH);
}

void ExpectButtons(HWND sheet, const std::wstring& expected)
{
    // The sheet updates on its own thread, so this polls for up to 3000 first. The check that
    // follows then reports the actual states if they never match.
    WaitUntil([&] { return ButtonStates(sheet) == expected; }, 3000);
    EXPECT_EQ(expected, ButtonStates(sheet));
}

bool ShowsPage(HWND sheet, const std::wstring& label)
{
    // Every page template has a label under the same ID, so its text tells which page is showing.
    return WaitUntil([&] { return ControlText(sheet, IDC_TEST_PAGE_LABEL) == label; });
}

// Shows `sheet` while `user` plays at its window; the sheet's result.
INT_PTR ShowWhileUserPlays(CPropertySheet& sheet, const std::function<void(HWND)>& user)
{
    // The user side runs in a UserSession while DoModal blocks this thread. An ASSERT inside
    // `user` only leaves that lambda, and DoModal still needs the sheet closed to return.
    INT_PTR result = 0;
    {
        UserSession session([&] {
            HWND window = WaitForWindow(kTitle);
            ASSERT_TRUE(window);
            user(window);
        });
        result = sheet.DoModal();
    }
    return result;
}

class WizardTest : public ::testing::Test {
protected:
    std::vector<std::wstring> log;
};

TEST_F(WizardTest, PagesAreAppendedOnNextAndRemovedOnBack)
{
    LoggingPage first(IDD_TEST_PAGE_FIRST, L"first", PSWIZB_NEXT, log);
    LoggingPage second(IDD_TEST_PAGE_SECOND, L"second", PSWIZB_BACK | PSWIZB_NEXT, log);
    LastPage last(log);
    first.follower = &second;
    second.follower = &last;
    CPropertySheet sheet;
    sheet.AddPage(&first);
    // Back, Next, Back, Next, Finish, checking the buttons, title and label on each page along the
    // way.
    INT_PTR result = ShowWhileUserPlays(sheet, [](HWND sheet) {
        ASSERT_TRUE(ShowsPage(sheet, L"First page"));
        ExpectButtons(sheet, L"back off, next on, finish hidden");
        EXPECT_NE(std::wstring::npos, ControlText(sheet, ID_WIZBACK).find(L"Back"));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"wizard_first_page"));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));

        ASSERT_TRUE(ShowsPage(sheet, L"Second page"));
        ExpectButtons(sheet, L"back on, next on, finish hidden");
        // The platform would put the page template's caption in the title bar.
        EXPECT_EQ(kTitle, WindowText(sheet));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));

        ASSERT_TRUE(ShowsPage(sheet, L"Last page"));
        ExpectButtons(sheet, L"back on, next hidden, finish on");
        EXPECT_EQ(L"Exit", ControlText(sheet, ID_WIZFINISH));
        EXPECT_FALSE(ControlVisible(sheet, IDCANCEL));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"wizard_last_page"));
        ASSERT_TRUE(PressButton(sheet, ID_WIZBACK));

        ASSERT_TRUE(ShowsPage(sheet, L"Second page"));
        ExpectButtons(sheet, L"back on, next on, finish hidden");
        EXPECT_EQ(L"Finish", ControlText(sheet, ID_WIZFINISH));
        EXPECT_TRUE(ControlVisible(sheet, IDCANCEL));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));

        ASSERT_TRUE(ShowsPage(sheet, L"Last page"));
        ExpectButtons(sheet, L"back on, next hidden, finish on");
        ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    // Finish closes the sheet with ID_WIZFINISH as DoModal's result.
    EXPECT_EQ(ID_WIZFINISH, result);
    // The last page logs "init" twice because it was removed and appended again, while the second
    // page, which stayed in the sheet, is initialised only once.
    std::vector<std::wstring> expected = {
        L"first: init",       L"first: active 1 of 1",  L"first: next from 1",  L"second: init",
        L"second: active 2 of 2", L"second: next from 2", L"last: init",         L"last: active 3 of 3",
        L"last: back",        L"second: active 2 of 2", L"second: next from 2", L"last: init",
        L"last: active 3 of 3",   L"last: finish",
    };
    EXPECT_EQ(expected, log);
    // Closing keeps the pages in the sheet in the order they had last, and leaves no page active
    // (-1).
    EXPECT_EQ(3, sheet.GetPageCount());
    EXPECT_EQ(2, sheet.GetPageIndex(&last));
    EXPECT_EQ(-1, sheet.GetActiveIndex());
}

// The flags arrive through the page, so each request takes the same path as a page's own
// SetWizardButtons call.
TEST_F(WizardTest, ButtonRequestsReachTheButtons)
{
    ButtonsPage page(log);
    CPropertySheet sheet;
    sheet.AddPage(&page);
    INT_PTR result = ShowWhileUserPlays(sheet, [](HWND sheet) {
        struct Case {
            DWORD flags;
            std::wstring shown;
        } cases[] = {
            {PSWIZB_NEXT, L"back off, next on, finish hidden"},
            {PSWIZB_BACK | PSWIZB_FINISH, L"back on, next hidden, finish on"},
            {PSWIZB_BACK, L"back on, next off, finish hidden"},
            {PSWIZB_BACK | PSWIZB_DISABLEDFINISH, L"back on, next hidden, finish off"},
            {PSWIZB_BACK | PSWIZB_NEXT, L"back on, next on, finish hidden"},
        };
        // Next without Finish shows Next and hides Finish, while a Finish flag replaces Next.
        // PSWIZB_DISABLEDFINISH shows Finish but greyed, and PSWIZB_BACK alone leaves Next shown
        // but off.
        ASSERT_TRUE(ShowsPage(sheet, L"First page"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.flags);
            // The current page's window is fetched on each pass. The message is posted rather than
            // sent, so the sheet's own thread makes the call.
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            PostMessageW(page, WM_APP, c.flags, 0);
            ExpectButtons(sheet, c.shown);
        }
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
}

// The first Cancel is answered with Cancel, and the sheet must still be there after 500. The
// second Cancel is answered with OK and closes it. Both presses ask, so the question is logged
// twice.
TEST_F(WizardTest, CancelAsksFirstAndClosesWithIdCancel)
{
    AskingPage first(log);
    CPropertySheet sheet;
    sheet.AddPage(&first);
    INT_PTR result = ShowWhileUserPlays(sheet, [](HWND sheet) {
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        MessageBoxView question = WaitForMessageBox(kExitQuestion);
        ASSERT_TRUE(question.window);
        EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), question.icon);
        EXPECT_TRUE(SaveScreenshotWhenPainted(question.window, L"wizard_cancel_question"));
        EXPECT_TRUE(AnswerMessageBox(kExitQuestion, IDCANCEL).window);
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));

        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_TRUE(AnswerMessageBox(kExitQuestion, IDOK).window);
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(2, std::count(log.begin(), log.end(), L"first: query cancel"));
}

// A Next that appends nothing leaves the same page showing with unchanged buttons, and only "next
// from 1" is logged.
TEST_F(WizardTest, NextThatAppendsNothingStaysOnThePage)
{
    LoggingPage only(IDD_TEST_PAGE_FIRST, L"only", PSWIZB_NEXT, log);
    CPropertySheet sheet;
    sheet.AddPage(&only);
    INT_PTR result = ShowWhileUserPlays(sheet, [](HWND sheet) {
        ASSERT_TRUE(ShowsPage(sheet, L"First page"));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));
        EXPECT_TRUE(ShowsPage(sheet, L"First page"));
        ExpectButtons(sheet, L"back off, next on, finish hidden");
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ((std::vector<std::wstring>{L"only: init", L"only: active 1 of 1", L"only: next from 1"}), log);
}

// Each case uses a fresh sheet and page but the shared fixture log. The last check therefore
// covers all three ways: none of them reaches OnWizardFinish.
TEST_F(WizardTest, EveryWayOutButFinishIsIdCancel)
{
    struct Case {
        const wchar_t* way;
        std::function<bool(HWND)> act;
    } cases[] = {
        {L"Cancel button", [](HWND w) { return PressButton(w, IDCANCEL); }},
        {L"close box", [](HWND w) { return PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE; }},
        {L"Escape", [](HWND w) { return PostMessageW(FindControl(w, ID_WIZNEXT), WM_KEYDOWN, VK_ESCAPE, 1) != FALSE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        LoggingPage first(IDD_TEST_PAGE_FIRST, L"first", PSWIZB_NEXT, log);
        CPropertySheet sheet;
        sheet.AddPage(&first);
        INT_PTR result = ShowWhileUserPlays(sheet, [&](HWND sheet) {
            ASSERT_TRUE(ShowsPage(sheet, L"First page"));
            ASSERT_TRUE(c.act(sheet));
            EXPECT_TRUE(WaitForWindowGone(sheet));
        });
        EXPECT_EQ(IDCANCEL, result);
    }
    EXPECT_EQ(0, std::count(log.begin(), log.end(), L"first: finish"));
}

TEST_F(WizardTest, ASheetWithoutPagesIsNotShown)
{
    CPropertySheet sheet;
    // A sheet with no pages is not shown at all: DoModal returns -1 at once.
    EXPECT_EQ(-1, sheet.DoModal());
}

} // namespace
