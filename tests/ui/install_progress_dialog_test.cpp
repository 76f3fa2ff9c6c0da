/*
 * Tests the install progress dialog: its size and maximised layout, how it keeps controls centred
 * when resized, its text lines, clamped progress bar and clip, and its message pump. Most tests
 * drive the dialog on the test thread through PumpMessages, while a UserSession plays the user on
 * another thread and reports back through shared atomics. The cancel tests run a real counting
 * process whose main thread the dialog is given. They check that the process stays suspended while
 * questions are open and that the stop request only ever rises.
 */
#include "ui/install_progress_dialog.h"

#include "support/test_program.h"
#include "framework/files.h"
#include "framework/string_table.h"
#include "resources/progress_ids.h"
#include "resources/string_ids.h"
#include "support/screenshot.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <vector>

namespace {

// The bare title is the caption of the cancel question, so WaitForWindow(kTitle) finds the
// question rather than the progress window.
const wchar_t kTitle[] = L"Corvane Application and Driver Installer";
// The dialog's own caption is the application title plus a state suffix. It switches to the
// stopping form once the user has asked to stop.
const wchar_t kProgressTitle[] = L"Corvane Application and Driver Installer - Installing...";
const wchar_t kStoppingTitle[] = L"Corvane Application and Driver Installer - Stopping...";
// Warning answers are stored negated so a steps list can mix them with the question's button ids.
// Negating again gives back IDYES or IDNO.
constexpr int kWarningYes = -IDYES;
constexpr int kWarningNo = -IDNO;

// The application object the dialog reads its title from; its windows are shown as "/NB" shows them.
class ProgressTest : public ::testing::Test {
protected:
    // With m_bNoMaximize set, windows open at template size. Only the maximise test clears it.
    void SetUp() override
    {
        app.m_strTitle = kTitle;
        app.m_bNoMaximize = true;
    }
    // The window a run of this start makes.
    std::unique_ptr<InstallProgress> RunsWindow(int& stop) { return InstallProgressWindows(app)({&stop}); }
    // A factory result of any other kind yields null, so the callers' ASSERT_TRUE fails instead of
    // dereferencing.
    static HWND HandleOf(const std::unique_ptr<InstallProgress>& window)
    {
        auto* dialog = dynamic_cast<CDlgInstallProgress*>(window.get());
        return dialog ? dialog->GetHandle() : nullptr;
    }
    TestProgram app;
};

// A client-area rectangle of a control, from its screen rectangle.
RECT ClientRectOf(HWND top, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // A null source window means screen coordinates. The RECT is passed as its two corner POINTs.
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Takes one snapshot and waits up to 3 seconds for any pixel to change. An empty snapshot counts
// as not playing.
bool AnimationPlays(HWND window)
{
    HWND animation = FindControl(window, IDC_PROGRESS_ANIMATION);
    std::vector<DWORD> frame = WindowPixels(animation);
    return !frame.empty() && WaitUntil([&] { return WindowPixels(animation) != frame; }, 3000);
}

// Counts as still only when the pixels are identical after 600 ms.
bool AnimationStill(HWND window)
{
    HWND animation = FindControl(window, IDC_PROGRESS_ANIMATION);
    std::vector<DWORD> frame = WindowPixels(animation);
    Sleep(600);
    return !frame.empty() && WindowPixels(animation) == frame;
}

// Serves the dialog as an install run does while its installer works, until `user` (playing the
// user on another thread) is done; then the run ends the dialog.
void ServeWhileUserActs(CDlgInstallProgress& dialog, const std::function<void()>& user)
{
    // Atomic because the user thread writes it while this thread polls it.
    std::atomic<bool> finished{false};
    // An ASSERT failing inside user returns from user early, so finished is still set and the loop
    // below ends.
    UserSession session([&] {
        user();
        finished = true;
    });
    // Pumping every 200 ms keeps the dialog and its questions responsive while the other thread
    // presses buttons.
    while (!finished) {
        dialog.PumpMessages();
        Sleep(200);
    }
    // Ends the dialog as a finished run would, after the user's part is over.
    dialog.Dismiss();
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(ProgressTest, IsTheTemplateShownNormallyWithNoMaximize)
{
    int stop = StopNone;
    std::unique_ptr<InstallProgress> dialog = RunsWindow(stop);
    HWND window = HandleOf(dialog);
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_EQ(WindowText(window), kProgressTitle);
    EXPECT_FALSE(GetParent(window));
    LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME) << "no sizing border";
    EXPECT_TRUE(style & WS_SYSMENU);
    // 292 × 143 dialog units is the template's client size.
    ExpectClientSizeInDialogUnits(window, 292, 143);
    EXPECT_EQ(ControlText(window, IDCANCEL), L"Cancel");
    EXPECT_EQ(ControlText(window, IDC_PROGRESS_ITEM_LINE), L"");
    EXPECT_EQ(ControlText(window, IDC_PROGRESS_COUNTER_LINE), L"");
}

// When maximised, the controls are laid out again. The Cancel button's centre sits mid-width and
// at 0.8 of the client height, the same place kPlaces gives it.
TEST_F(ProgressTest, IsMaximisedUnlessNoMaximize)
{
    app.m_bNoMaximize = false;
    int stop = StopNone;
    std::unique_ptr<InstallProgress> dialog = RunsWindow(stop);
    HWND window = HandleOf(dialog);
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsZoomed(window));
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The controls sit in the maximised window, not where the template put them.
    RECT client;
    GetClientRect(window, &client);
    RECT cancel = ClientRectOf(window, FindControl(window, IDCANCEL));
    EXPECT_NEAR((cancel.left + cancel.right) / 2.0, client.right / 2.0, 1.5);
    EXPECT_NEAR((cancel.top + cancel.bottom) / 2.0, client.bottom * 0.8, 1.5);
    // Filled-in lines and progress make the saved screenshot show a working dialog.
    dialog->SetItemLine(L"Corvane Touchpad Driver");
    dialog->SetCounterLine(L"3 of 7");
    dialog->SetProgress(28);
    dialog->PumpMessages();
    EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"install_progress_maximised"));
}

// The vertical centre of a control is placed at heightFraction of the client height. With a
// 400-pixel client height, the bar's centre sits at 200.
struct ControlPlace {
    int id;
    double heightFraction;
};
const ControlPlace kPlaces[] = {{IDC_PROGRESS_ITEM_LINE, 0.2},
                                {IDC_PROGRESS_ANIMATION, 0.35},
                                {IDC_PROGRESS_BAR, 0.5},
                                {IDC_PROGRESS_COUNTER_LINE, 0.65},
                                {IDCANCEL, 0.8}};

// Control sizes are recorded at the template size. After each resize, every control must keep that
// size, stay horizontally centred and keep its vertical centre at its fraction, within 1.5 pixels
// for rounding.
TEST_F(ProgressTest, KeepsEachControlCentredAtItsHeightWhenResized)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    std::vector<SIZE> sizes;
    for (const ControlPlace& place : kPlaces) {
        RECT rect = ClientRectOf(window, FindControl(window, place.id));
        sizes.push_back({rect.right - rect.left, rect.bottom - rect.top});
    }
    const SIZE windowSizes[] = {{760, 420}, {900, 300}, {420, 560}, {640, 700}};
    for (SIZE size : windowSizes) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(window, &client);
        // Guards against a resize that did not take, which would make the centring checks
        // meaningless.
        ASSERT_GT(client.bottom, 200);
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            SCOPED_TRACE(testing::Message() << "control " << kPlaces[i].id);
            HWND control = FindControl(window, kPlaces[i].id);
            RECT rect = ClientRectOf(window, control);
            EXPECT_EQ(rect.right - rect.left, sizes[i].cx);
            EXPECT_EQ(rect.bottom - rect.top, sizes[i].cy);
            EXPECT_NEAR((rect.left + rect.right) / 2.0, client.right / 2.0, 1.5);
            EXPECT_NEAR((rect.top + rect.bottom) / 2.0, client.bottom * kPlaces[i].heightFraction, 1.5);
            EXPECT_TRUE(IsWindowVisible(control));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// What the run writes into it

TEST_F(ProgressTest, ShowsTheLinesAndTheClampedProgress)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    // SetItemLine reports true while the window exists. DoesNothingOnceDestroyed shows it turns
    // false after Dismiss.
    EXPECT_TRUE(dialog.SetItemLine(L"Corvane Touchpad Driver"));
    dialog.SetCounterLine(L"2 of 5");
    EXPECT_EQ(ControlText(window, IDC_PROGRESS_ITEM_LINE), L"Corvane Touchpad Driver");
    EXPECT_EQ(ControlText(window, IDC_PROGRESS_COUNTER_LINE), L"2 of 5");

    const struct {
        int given, shown;
    } percents[] = {{40, 40}, {-5, 0}, {0, 0}, {100, 100}, {150, 100}, {INT_MIN, 0}, {INT_MAX, 100}};
    HWND bar = FindControl(window, IDC_PROGRESS_BAR);
    // PBM_GETRANGE with TRUE returns the low limit and with FALSE the high limit.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    for (const auto& percent : percents) {
        dialog.SetProgress(percent.given);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), percent.shown) << percent.given;
    }
    dialog.SetProgress(40);
    dialog.PumpMessages();
    EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"install_progress"));
}

// Each line is the text of a control of its own, so that a screen reader reads the new line
// from it as soon as it shows (Windows announces the change of a window's text to it as well).
TEST_F(ProgressTest, ScreenReaderReadsEachLineAsItChanges)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    const struct {
        int id;
        std::function<void(const std::wstring&)> show;
        std::wstring text;
    } lines[] = {
        {IDC_PROGRESS_ITEM_LINE, [&](const std::wstring& text) { dialog.SetItemLine(text); }, L"Corvane Touchpad Driver"},
        {IDC_PROGRESS_COUNTER_LINE, [&](const std::wstring& text) { dialog.SetCounterLine(text); }, L"2 of 5"},
        {IDC_PROGRESS_COUNTER_LINE, [&](const std::wstring& text) { dialog.SetCounterLine(text); }, L"3 of 5"},
    };
    // The last two rows change the same counter control twice, so the accessible name must follow
    // each update, not only the first.
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line.text));
        HWND control = FindControl(window, line.id);
        line.show(line.text);
        AccessibleReading reading = ReadAccessible(control);
        EXPECT_EQ(S_OK, reading.found);
        EXPECT_EQ(line.text, reading.name);
    }
    dialog.Dismiss();
}

// After Dismiss, every call is a no-op. PumpMessages still returns true because no WM_QUIT was
// met, a second Dismiss is harmless, and the stop request is untouched.
TEST_F(ProgressTest, DoesNothingOnceDestroyed)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    dialog.Dismiss();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(dialog.SetItemLine(L"late"));
    dialog.SetCounterLine(L"late");
    dialog.SetProgress(50);
    dialog.PlayAnimation();
    dialog.StopAnimation();
    EXPECT_TRUE(dialog.PumpMessages());
    dialog.Dismiss();
    EXPECT_EQ(stop, StopNone);
}

// Stop and Play must run on the dialog's thread, so the user thread only looks at pixels and asks
// through phase. The steps are: 1 means playing seen, 2 stopped, 3 stillness seen, 4 played again,
// and 5 done.
TEST_F(ProgressTest, PlaysTheClipUntilStoppedAndAgainWhenAsked)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    std::atomic<int> phase{0};
    UserSession user([&] {
        EXPECT_TRUE(AnimationPlays(window)) << "the clip does not play";
        phase = 1;
        WaitUntil([&] { return phase == 2; });
        EXPECT_TRUE(AnimationStill(window)) << "the clip goes on after StopAnimation";
        phase = 3;
        WaitUntil([&] { return phase == 4; });
        EXPECT_TRUE(AnimationPlays(window)) << "the clip does not play again";
        phase = 5;
    });
    // The 20-second limit ends the loop if the user thread never reaches phase 5, so a failure
    // does not hang the test.
    for (DWORD start = GetTickCount(); phase != 5 && GetTickCount() - start < 20000; Sleep(20)) {
        dialog.PumpMessages();
        if (phase == 1) {
            dialog.StopAnimation();
            phase = 2;
        } else if (phase == 3) {
            dialog.PlayAnimation();
            phase = 4;
        }
    }
    EXPECT_EQ(phase, 5);
    dialog.Dismiss();
}

// ---------------------------------------------------------------------------------------------
// The message pump

// Records the idle calls; asks for three.
class IdleRecordingApp : public TestProgram {
public:
    // Returning true asks for another idle call, so counts 0, 1 and 2 are recorded and the pump
    // stops after the third.
    bool OnIdle(long count) override
    {
        counts.push_back(count);
        return count < 2;
    }
    std::vector<long> counts;
};

TEST(ProgressPump, RunsTheIdleWorkUntilItAsksForNoMore)
{
    IdleRecordingApp app;
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    ASSERT_TRUE(dialog.GetHandle());
    // Cleared after construction, so only the idle calls of this one PumpMessages are counted.
    app.counts.clear();
    EXPECT_TRUE(dialog.PumpMessages());
    EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2}));
}

TEST_F(ProgressTest, HandsTheQuitMessageBackWithItsCode)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    ASSERT_TRUE(dialog.GetHandle());
    PostQuitMessage(18);
    // PumpMessages returns false when it meets WM_QUIT and leaves a WM_QUIT with the same exit
    // code in the queue for the caller.
    EXPECT_FALSE(dialog.PumpMessages());
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 18u);
}

// Pumping brings the dialog back in front of another window that had the foreground.
TEST_F(ProgressTest, ComesToTheFrontWhilePumping)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    HWND other = CreateWindowExW(0, L"STATIC", L"Another program", WS_POPUP | WS_VISIBLE | WS_CAPTION, 50, 50, 300,
                                 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);
    // The other window belongs to this thread, so the posted WM_NULL gives the pump a message to
    // dispatch.
    PostMessageW(other, WM_NULL, 0, 0);
    dialog.PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), window);
    DestroyWindow(other);
}

// ---------------------------------------------------------------------------------------------
// Cancel, with a real installer working behind the window

// Reads the number the counting installer keeps at the start of its file.
DWORD ReadCounter(const std::wstring& path)
{
    // The share flags let this read while the installer keeps writing the file. A file that cannot
    // be opened or read gives 0.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD count = 0, read = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, &count, sizeof(count), &read, nullptr);
        CloseHandle(file);
    }
    return count;
}

bool InstallerAdvances(const std::wstring& counter)
{
    DWORD before = ReadCounter(counter);
    // Any change within 5 seconds counts as advancing.
    return WaitUntil([&] { return ReadCounter(counter) != before; }, 5000);
}

// The installer counts every few milliseconds: still for most of a second means held. The first
// look waits for a suspension on its way to land.
bool InstallerHeld(const std::wstring& counter)
{
    Sleep(150);
    DWORD before = ReadCounter(counter);
    Sleep(700);
    return ReadCounter(counter) == before;
}

// The three ways the tests open the cancel question.
enum class OpenBy { CancelButton, CloseBox, Escape };

struct CancelCase {
    const char* name;
    int stopBefore;          // what the run's stop request holds when Cancel is pressed
    OpenBy openBy;
    std::vector<int> steps;  // buttons of the question; kWarningYes/No answer the warning
    // The stop request the run must hold once the user is done.
    int stopAfter;
    bool windowStays;        // false: the window is gone after the answer
    bool installerHeld;      // the installer stays suspended after the answer
    const wchar_t* caption;  // of the window afterwards, when it stays
    bool runTold;            // the run heard at once that the user asked to stop
};

// Makes gtest print a row by its name.
void PrintTo(const CancelCase& row, std::ostream* out) { *out << row.name; }

// Each row is one sequence of answers to the question and warning, with the state it must leave
// behind.
class CancelWhileInstalling : public ProgressTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelWhileInstalling, HoldsTheInstallerWhileAskingAndActsOnTheAnswer)
{
    const CancelCase& row = GetParam();
    TempFolder folder(L"progress");
    std::wstring counter = folder / L"counter.bin";
    // The counting installer keeps a number at the start of the file. Waiting for a count above 0
    // means it has started counting.
    StartedProgram installer(L"\"" + BuiltProgramPath(L"counting_installer.exe") + L"\" \"" + counter + L"\"");
    ASSERT_TRUE(installer.started());
    ASSERT_TRUE(WaitUntil([&] { return ReadCounter(counter) > 0; }));

    int stop = row.stopBefore;
    int told = 0;
    // told counts how often the run was notified. runTold expects exactly one notice or none.
    CDlgInstallProgress dialog({&stop, [&] { ++told; }}, false);
    ASSERT_TRUE(dialog.GetHandle());
    dialog.SetItemLine(L"Corvane Touchpad Driver");
    dialog.SetCounterLine(L"1 of 3");
    // The run closes its handles when its installer ends; the dialog must not depend on them.
    HANDLE runsCopy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), installer.mainThread(), GetCurrentProcess(), &runsCopy, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    dialog.SetInstallerThread(runsCopy);
    CloseHandle(runsCopy);

    ServeWhileUserActs(dialog, [&] {
        HWND window = WaitForWindow(kProgressTitle);
        ASSERT_TRUE(window);
        EXPECT_TRUE(InstallerAdvances(counter)) << "the installer does not run";
        switch (row.openBy) {
        // The three ways of opening the question must all lead to the same question.
        case OpenBy::CancelButton: ASSERT_TRUE(PressButton(window, IDCANCEL)); break;
        case OpenBy::CloseBox: PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case OpenBy::Escape:
            SetForegroundWindow(window);
            // Escape is posted to the Cancel button with the window in front, as a key press from
            // the user would arrive.
            PostMessageW(FindControl(window, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        }
        HWND question = WaitForWindow(kTitle);
        ASSERT_TRUE(question);
        EXPECT_TRUE(InstallerHeld(counter)) << "the installer goes on behind the question";
        // Positive steps press buttons on the question. Negative ones answer the warning box with
        // IDYES or IDNO. The row {IDC_CANCEL_INSTALL_YES, kWarningYes} presses Yes and then
        // confirms the warning.
        for (int step : row.steps) {
            if (step == kWarningYes || step == kWarningNo) {
                MessageBoxView warning = AnswerMessageBox(L"stop immediately?", -step);
                ASSERT_TRUE(warning.window);
                EXPECT_TRUE(InstallerHeld(counter)) << "the installer goes on behind the warning";
            } else {
                ASSERT_TRUE(PressButton(question, step));
            }
        }
        ASSERT_TRUE(WaitForWindowGone(question));
        // A staying window must show the row's caption and play its clip again. Otherwise, the
        // window must close.
        if (row.windowStays) {
            EXPECT_TRUE(IsWindow(window));
            EXPECT_EQ(WindowText(window), row.caption);
            EXPECT_TRUE(AnimationPlays(window)) << "the clip does not play again";
        } else {
            EXPECT_TRUE(WaitForWindowGone(window));
        }
        // After a confirmed Yes, the installer stays suspended. Every other answer lets it run on.
        if (row.installerHeld)
            EXPECT_TRUE(InstallerHeld(counter)) << "the installer was let go";
        else
            EXPECT_TRUE(InstallerAdvances(counter)) << "the installer stays held";
    });
    EXPECT_EQ(stop, row.stopAfter);
    EXPECT_EQ(told, row.runTold ? 1 : 0);
}

// Across the rows, No raises the request to at least StopAfterItem, and a confirmed Yes raises it
// to StopNow and closes the window. Cancel leaves both the request and the caption as they were,
// and no answer lowers a request already made.
INSTANTIATE_TEST_SUITE_P(
    Answers, CancelWhileInstalling,
    ::testing::Values(
        CancelCase{"NoStopsAfterTheItem", StopNone, OpenBy::CancelButton, {IDC_CANCEL_INSTALL_NO}, StopAfterItem,
                   true, false, kStoppingTitle, true},
        CancelCase{"CancelGoesOn", StopNone, OpenBy::CancelButton, {IDCANCEL}, StopNone, true, false,
                   kProgressTitle, false},
        CancelCase{"YesStopsNow", StopNone, OpenBy::CancelButton, {IDC_CANCEL_INSTALL_YES, kWarningYes}, StopNow,
                   false, true, nullptr, true},
        CancelCase{"DeclinedWarningThenNo", StopNone, OpenBy::CancelButton,
                   {IDC_CANCEL_INSTALL_YES, kWarningNo, IDC_CANCEL_INSTALL_NO}, StopAfterItem, true, false,
                   kStoppingTitle, true},
        CancelCase{"CloseBoxAsksToo", StopNone, OpenBy::CloseBox, {IDCANCEL}, StopNone, true, false,
                   kProgressTitle, false},
        CancelCase{"EscapeAsksToo", StopNone, OpenBy::Escape, {IDC_CANCEL_INSTALL_NO}, StopAfterItem, true, false,
                   kStoppingTitle, true},
        // A second No keeps the request where it is; Yes may still raise it.
        CancelCase{"NoAgainStaysAfterTheItem", StopAfterItem, OpenBy::CancelButton, {IDC_CANCEL_INSTALL_NO},
                   StopAfterItem, true, false, kStoppingTitle, true},
        CancelCase{"YesAfterNoStopsNow", StopAfterItem, OpenBy::CancelButton,
                   {IDC_CANCEL_INSTALL_YES, kWarningYes}, StopNow, false, true, nullptr, true},
        CancelCase{"CancelNeverLowersTheRequest", StopAfterItem, OpenBy::CancelButton, {IDCANCEL}, StopAfterItem,
                   true, false, kProgressTitle, false},
        CancelCase{"NoNeverLowersTheRequest", StopNow, OpenBy::CancelButton, {IDC_CANCEL_INSTALL_NO}, StopNow, true,
                   false, kStoppingTitle, true}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// Without SetInstallerThread there is nothing to suspend, but the question still appears. No still
// sets StopAfterItem, changes the caption and restarts the clip.
TEST_F(ProgressTest, CancelWithoutAnInstallerStillAsks)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    ServeWhileUserActs(dialog, [&] {
        ASSERT_TRUE(PressButton(window, IDCANCEL));
        HWND question = WaitForWindow(kTitle);
        ASSERT_TRUE(question);
        ASSERT_TRUE(PressButton(question, IDC_CANCEL_INSTALL_NO));
        ASSERT_TRUE(WaitForWindowGone(question));
        EXPECT_EQ(WindowText(window), kStoppingTitle);
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"install_progress_stopping"));
        EXPECT_TRUE(AnimationPlays(window));
    });
    EXPECT_EQ(stop, StopAfterItem);
}

} // namespace

// Enter with no button focused reaches the window as OK: the window has no OK, and must neither
// go away nor stop the run.
TEST_F(ProgressTest, EnterLeavesTheWindowAndTheRunAlone)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    SetFocus(window);
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(window, WM_KEYUP, VK_RETURN, 0);
    // The IDOK command is posted directly as well, so the test covers it however the Enter key is
    // routed.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Several passes let each posted message be dispatched.
    for (int i = 0; i < 5; ++i)
        dialog.PumpMessages();
    EXPECT_TRUE(IsWindow(window) && IsWindowVisible(window));
    // SetItemLine still succeeding shows the window survived the Enter key.
    EXPECT_TRUE(dialog.SetItemLine(L"Corvane Touchpad Driver"));
    EXPECT_EQ(WindowText(window), kProgressTitle);
    EXPECT_EQ(stop, StopNone);
}

// An impatient second press, queued before the question opened, must not ask a second time.
TEST_F(ProgressTest, ASecondCancelWhileAskingIsIgnored)
{
    int stop = StopNone;
    CDlgInstallProgress dialog({&stop}, false);
    HWND window = dialog.GetHandle();
    ASSERT_TRUE(window);
    ServeWhileUserActs(dialog, [&] {
        // Both presses are queued before anything is pumped, so the second is waiting while the
        // first opens the question.
        for (int press = 0; press < 2; ++press)
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(FindControl(window, IDCANCEL)));
        HWND question = WaitForWindow(kTitle);
        ASSERT_TRUE(question);
        ASSERT_TRUE(PressButton(question, IDC_CANCEL_INSTALL_NO));
        ASSERT_TRUE(WaitForWindowGone(question));
        // A second question within 1.5 seconds of the first closing would show the queued press
        // was not ignored.
        EXPECT_EQ(nullptr, WaitForWindow(kTitle, 1500)) << "asked twice";
        EXPECT_EQ(WindowText(window), kStoppingTitle);
    });
    EXPECT_EQ(stop, StopAfterItem);
}
