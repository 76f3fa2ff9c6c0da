// The dialog base on real windows: a second thread plays the user through the window driver.
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/format.h"
#include "support/scripted_message_box.h"
#include "support/window_driver.h"
#include "test_resource_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Takes a name in, greets it on Copy, and gives the edited name back on OK.
class NameDialog : public CDialog {
public:
    NameDialog() : CDialog(IDD_TEST_DIALOG) {}

    // Shown in the edit box at init and replaced from it on OK.
    std::wstring name = L"Ada";
    // Handler names in call order, so tests can check which ones ran and in what order.
    std::vector<std::wstring> calls;

protected:
    bool OnInitDialog() override
    {
        calls.push_back(L"init");
        SetItemText(IDC_TEST_NAME, name);
        return true;
    }
    // Returning true marks the click as handled; any other button goes to the base.
    bool OnButtonClicked(int id) override
    {
        if (id == IDC_TEST_COPY) {
            calls.push_back(L"copy");
            SetItemText(IDC_TEST_ECHO, L"Hello, " + GetItemText(IDC_TEST_NAME));
            return true;
        }
        if (id == IDC_TEST_FAIL)
            throw std::runtime_error("handler failed");
        if (id == IDRETRY) {
            calls.push_back(L"retry");
            EndDialog(IDRETRY);
            return true;
        }
        return CDialog::OnButtonClicked(id);
    }
    void OnOK() override
    {
        calls.push_back(L"ok");
        // Reads the edit box before the base ends the dialog.
        name = GetItemText(IDC_TEST_NAME);
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        calls.push_back(L"cancel");
        CDialog::OnCancel();
    }
};

// Shaped like an install run's progress window: the run drives it between its own steps.
class ProgressDialog : public CDialog {
public:
    ProgressDialog() : CDialog(IDD_TEST_PROGRESS) {}

    CAnimateCtrl animation;
    CProgressCtrl bar;
    // Starts true, so a false value after init proves that Open failed on the missing resource.
    bool openedMissingClip = true;
    bool playing = false;
    bool stopRequested = false;
    int sizedWidth = 0;

protected:
    bool OnInitDialog() override
    {
        animation.Attach(GetItem(IDC_TEST_ANIMATION));
        bar.Attach(GetItem(IDC_TEST_PROGRESS_BAR));
        openedMissingClip = animation.Open(IDD_TEST_MISSING);
        playing = animation.Open(IDR_TEST_ANIMATION) && animation.Play();
        bar.SetRange(0, 100);
        return true;
    }
    // Does not call the base, so the modeless window stays open. The driving loop sees
    // stopRequested and ends the dialog itself.
    void OnCancel() override
    {
        stopRequested = true;
        animation.Stop();
    }
    // Records the client width that arrives with the size message.
    void OnSize(UINT, int width, int) override { sizedWidth = width; }
};

// Ends itself from its timer, with the timer's number in the result.
class TimedDialog : public CDialog {
public:
    TimedDialog() : CDialog(IDD_TEST_DIALOG) {}

protected:
    bool OnInitDialog() override
    {
        // Timer 7 after 50 ms. OnTimer turns it into the result 107.
        SetTimer(7, 50);
        return true;
    }
    void OnTimer(UINT_PTR id) override
    {
        KillTimer(id);
        EndDialog(100 + static_cast<INT_PTR>(id));
    }
};

TEST(DialogTest, ModalDialogFromTemplateRunsItsHandlersAndHandsDataBack)
{
    NameDialog dialog;
    INT_PTR result = 0;
    {
        // The lambda plays the user on a second thread while DoModal runs the modal loop on this
        // one. The inner block ends the session before anything is checked.
        UserSession user([] {
            HWND window = WaitForWindow(L"Framework Test Dialog");
            ASSERT_TRUE(window);
            EXPECT_EQ(L"Ada", ControlText(window, IDC_TEST_NAME));
            SendMessageW(FindControl(window, IDC_TEST_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Grace"));
            ASSERT_TRUE(PressButton(window, IDC_TEST_COPY));
            EXPECT_TRUE(WaitUntil([&] { return ControlText(window, IDC_TEST_ECHO) == L"Hello, Grace"; }));
            EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"dialog_modal"));
            ASSERT_TRUE(PressButton(window, IDOK));
            EXPECT_TRUE(WaitForWindowGone(window));
        });
        result = dialog.DoModal();
    }
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"Grace", dialog.name);
    EXPECT_EQ((std::vector<std::wstring>{L"init", L"copy", L"ok"}), dialog.calls);
    EXPECT_FALSE(dialog.IsWindow());
}

TEST(DialogTest, EachWayOfClosingGivesItsResult)
{
    struct Case {
        const wchar_t* way;
        std::function<bool(HWND)> act;
        INT_PTR result;
        const wchar_t* lastCall;
    } cases[] = {
        {L"Cancel button", [](HWND w) { return PressButton(w, IDCANCEL); }, IDCANCEL, L"cancel"},
        {L"close box", [](HWND w) { return PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE; }, IDCANCEL, L"cancel"},
        {L"Escape", [](HWND w) { return PostMessageW(FindControl(w, IDC_TEST_NAME), WM_KEYDOWN, VK_ESCAPE, 1) != FALSE; },
         IDCANCEL, L"cancel"},
        {L"own button", [](HWND w) { return PressButton(w, IDRETRY); }, IDRETRY, L"retry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        NameDialog dialog;
        INT_PTR result = 0;
        {
            UserSession user([&] {
                HWND window = WaitForWindow(L"Framework Test Dialog");
                ASSERT_TRUE(window);
                ASSERT_TRUE(c.act(window));
                EXPECT_TRUE(WaitForWindowGone(window));
            });
            result = dialog.DoModal();
        }
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.lastCall, dialog.calls.back());
    }
}

TEST(DialogTest, AnExceptionInAHandlerIsReportedAndTheDialogGoesOn)
{
    ScriptedMessageBox boxes;
    NameDialog dialog;
    INT_PTR result = 0;
    {
        // The failing handler's message box is scripted, so the session can press OK right after
        // it.
        UserSession user([] {
            HWND window = WaitForWindow(L"Framework Test Dialog");
            ASSERT_TRUE(window);
            ASSERT_TRUE(PressButton(window, IDC_TEST_FAIL));
            ASSERT_TRUE(PressButton(window, IDOK));
            EXPECT_TRUE(WaitForWindowGone(window));
        });
        result = dialog.DoModal();
    }
    EXPECT_EQ(IDOK, result);
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(L"Unexpected error: handler failed", boxes.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes.shown()[0].icon());
}

TEST(DialogTest, AMissingTemplateIsAFailureNotACrash)
{
    CDialog missing(IDD_TEST_MISSING);
    // A template that cannot be loaded gives -1 from DoModal and false from Create.
    EXPECT_EQ(-1, missing.DoModal());
    EXPECT_FALSE(missing.Create());
}

TEST(DialogTest, ModelessDialogLivesBesideTheLoopThatDrivesIt)
{
    ProgressDialog dialog;
    ASSERT_TRUE(dialog.Create());
    bool stillPlayingAfterCancel = true;
    {
        UserSession user([] {
            HWND window = WaitForWindow(L"Framework Test Progress");
            ASSERT_TRUE(window);
            HWND bar = FindControl(window, IDC_TEST_PROGRESS_BAR);
            // Waits until the run's loop has moved the bar to at least 40.
            EXPECT_TRUE(WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) >= 40; }));
            HWND animation = FindControl(window, IDC_TEST_ANIMATION);
            std::vector<DWORD> frame = WindowPixels(animation);
            // Compares the animation control's pixels over time to prove the clip plays.
            EXPECT_TRUE(WaitUntil([&] { return WindowPixels(animation) != frame; }, 3000)) << "the clip does not play";
            EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"dialog_modeless_progress"));
            // Resizes to 520 wide so that OnSize reports a client width above 400.
            SetWindowPos(window, nullptr, 0, 0, 520, 260, SWP_NOMOVE | SWP_NOZORDER);
            ASSERT_TRUE(PressButton(window, IDCANCEL));
            EXPECT_TRUE(WaitForWindowGone(window));
        });
        // The run's loop: a step of work, then the waiting messages, until the user asks to stop.
        for (int step = 0; step < 3000 && !dialog.stopRequested; ++step) {
            dialog.bar.SetPos(step);
            // Step 25 shows "3 of 10", since 25 / 10 + 1 = 3.
            dialog.SetItemText(IDC_TEST_ITEM, Format(L"%d of %d", step / 10 + 1, 10));
            MSG waiting;
            // Pumps only while messages are waiting, so the loop never blocks between steps.
            while (PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE))
                ASSERT_TRUE(PumpMessage());
            Sleep(10);
        }
        std::vector<DWORD> frame = WindowPixels(dialog.animation);
        Sleep(500);
        // Two frames half a second apart that are identical show that OnCancel stopped the clip.
        stillPlayingAfterCancel = WindowPixels(dialog.animation) != frame;
        EXPECT_EQ(dialog.GetClientRect().right, dialog.sizedWidth);
        // The modeless dialog has to be ended explicitly. After that the window is gone.
        dialog.EndDialog(0);
    }
    EXPECT_TRUE(dialog.stopRequested);
    EXPECT_TRUE(dialog.playing);
    EXPECT_FALSE(dialog.openedMissingClip);
    EXPECT_FALSE(stillPlayingAfterCancel);
    EXPECT_GT(dialog.sizedWidth, 400);
    EXPECT_FALSE(dialog.IsWindow());
}

TEST(DialogTest, TimerMessagesReachOnTimer)
{
    TimedDialog dialog;
    EXPECT_EQ(107, dialog.DoModal());
}

TEST(DialogTest, PumpMessageReportsTheQuitMessage)
{
    PostQuitMessage(3);
    // PumpMessage returns false for WM_QUIT and takes it off the queue, so the following peek
    // finds none.
    EXPECT_FALSE(PumpMessage());
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

} // namespace
