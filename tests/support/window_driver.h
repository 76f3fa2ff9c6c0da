#pragma once
// Drives windows as a user would: finds them, reads what they show, presses buttons, answers
// message boxes and toggles list rows with the keyboard. Everything works on window handles, so
// the windows may belong to another thread of the test (see UserSession) or to the program under
// test running as a process of its own. Waits poll until `timeout` (milliseconds) runs out.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

constexpr DWORD kDriverTimeout = 10000;

// Polls `condition` until it holds; false when the time ran out first.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout = kDriverTimeout);

// A visible top-level window with exactly this title, or of this window class; null on timeout.
HWND WaitForWindow(const std::wstring& title, DWORD timeout = kDriverTimeout);
HWND WaitForWindowOfClass(const std::wstring& className, DWORD timeout = kDriverTimeout);
// A visible top-level window of `thread` that holds a control with identifier `id`.
HWND WaitForThreadWindowWith(DWORD thread, int id, DWORD timeout = kDriverTimeout);
// Waits until `window` has been destroyed.
bool WaitForWindowGone(HWND window, DWORD timeout = kDriverTimeout);

std::wstring WindowText(HWND window);
// The control with identifier `id` inside `top` (a dialog, or a wizard with its pages): the
// visible one when several pages hold that identifier. Null when there is none.
HWND FindControl(HWND top, int id);
std::wstring ControlText(HWND top, int id);
bool ControlVisible(HWND top, int id);
bool ControlEnabled(HWND top, int id);

// Clicks a visible, enabled button; false (nothing pressed) otherwise. The click is posted, so
// a dialog that the button opens never blocks the driver.
bool PressButton(HWND top, int id);

// What the screen shows of the window's client area, row by row from the top, as 0x00RRGGBB.
std::vector<DWORD> WindowPixels(HWND window);
// Lets `window` finish painting, then saves it as a screenshot (see SaveScreenshot).
bool SaveScreenshotWhenPainted(HWND window, const std::wstring& name);

struct MessageBoxView {
    HWND window = nullptr;  // null: no such message box appeared
    std::wstring caption;
    std::wstring text;
    UINT icon = 0;  // MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK, or 0 for none
};
// The first message box whose text contains `textPart`.
MessageBoxView WaitForMessageBox(const std::wstring& textPart, DWORD timeout = kDriverTimeout);
// Waits for that message box, presses `button` (IDOK, IDNO, ...) and waits until it has closed.
// Returns what the box showed; window is null when it did not appear or did not close.
MessageBoxView AnswerMessageBox(const std::wstring& textPart, int button, DWORD timeout = kDriverTimeout);

// List views, read through the control.
std::vector<std::wstring> ListRowTexts(HWND list);
int ListStateImage(HWND list, int row);
// Moves the list's focus to `row` with Home and Down, then presses and releases the space bar.
// The keys are posted: wait for the effect.
void ToggleListRow(HWND list, int row);

// What a screen reader reads of the window's client object (child 0) or of one of its children
// (1 on), through the platform's accessibility interface; `found` is the failure when there is
// no object. Where the object lives on another thread, the calling thread must have started COM.
struct AccessibleReading {
    HRESULT found = E_FAIL;
    std::wstring name;
    long role = 0;
    long state = 0;
    long children = 0;  // of the client object
};
AccessibleReading ReadAccessible(HWND window, long child = 0);

// Real key presses: `top` is brought to the foreground, and the keys go through the system's
// input queue to whichever of its controls has the focus, as a user's do. A chord such as Alt+D
// is {VK_MENU, 'D'}: pressed in order, released in reverse. The keys are queued: wait for the
// effect.
bool PressKeys(HWND top, const std::vector<WORD>& chord);

// The client area of `window` is `width` by `height` dialog units, as its template says.
void ExpectClientSizeInDialogUnits(HWND window, int width, int height);

// The control that has the keyboard focus in `top`'s thread; null when none.
HWND FocusedControl(HWND top);
// Presses Tab (or Shift+Tab) until `control` has the focus, at most `presses` times, each time
// waiting for the focus to move. False when it never got there.
bool TabTo(HWND top, HWND control, int presses = 30, bool backwards = false);

// A program started for a test, in `folder` (empty: the test's own) with the process creation
// `flags`. One still running when the object goes is ended, so that a failed test leaves nothing
// behind for the next.
class StartedProgram {
public:
    explicit StartedProgram(const std::wstring& commandLine, const std::wstring& folder = std::wstring(),
                            DWORD flags = 0);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return info_.hProcess != nullptr; }
    HANDLE process() const { return info_.hProcess; }
    HANDLE mainThread() const { return info_.hThread; }
    DWORD id() const { return info_.dwProcessId; }
    bool Running() const { return started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code once the program has ended; nothing when it still runs after `timeout`.
    std::optional<DWORD> WaitForExit(DWORD timeout = kDriverTimeout);

private:
    PROCESS_INFORMATION info_ = {};
};

// Runs `script` on a second thread, as the user at the keyboard, while this thread serves the
// windows (a modal dialog's own loop, or PumpMessage). The destructor keeps this thread's windows
// answering until the script has ended. Windows of this thread still open 5 seconds after the
// script ended are a test failure; they are then closed so that the test can end.
class UserSession {
public:
    explicit UserSession(std::function<void()> script);
    ~UserSession();
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

private:
    HANDLE thread_ = nullptr;
    DWORD uiThreadId_;
    std::function<void()> script_;
    static DWORD WINAPI Run(void* session);
};
