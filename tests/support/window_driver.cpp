/*
 * Finds, reads and works other windows through their handles alone, so the code works the same
 * whether they belong to another thread or another process. Top-level searches enumerate visible
 * windows against a predicate and repeat through WaitUntil until a match or the timeout. Text
 * crosses processes through messages sent with a timeout, list-view rows through a buffer lent
 * inside the owning process, and message-box icons are told apart by comparing screen pixels with
 * icons painted locally. StartedProgram owns a child process's handles, and UserSession runs a
 * script on a second thread while its destructor pumps messages for the first.
 */
#include "support/window_driver.h"

#include <oleacc.h>

#include "support/screenshot.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// A send to a hung window gives up after 5 seconds, so a reading comes back empty instead of
// blocking the test.
constexpr UINT kSendTimeout = 5000;

// Carries the predicate into the enumeration callback and the match back out; found stays null
// when nothing matched.
struct TopWindowSearch {
    const std::function<bool(HWND)>* match;
    HWND found;
};

// Hidden windows never reach the predicate; returning FALSE ends the enumeration at the first
// visible match.
BOOL CALLBACK MatchTopWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TopWindowSearch*>(data);
    if (!IsWindowVisible(window) || !(*search->match)(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindTopWindow(const std::function<bool(HWND)>& match)
{
    TopWindowSearch search = {&match, nullptr};
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopWindow(const std::function<bool(HWND)>& match, DWORD timeout)
{
    HWND found = nullptr;
    // The lambda stores each search's result, so `found` is the match, or null once the time has
    // run out.
    WaitUntil([&] { return (found = FindTopWindow(match)) != nullptr; }, timeout);
    return found;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM data)
{
    // Always TRUE, so the enumeration visits every window.
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

// Every descendant, depth first.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

bool IsIconStatic(HWND window)
{
    // SS_TYPEMASK isolates the static's type bits, which equal SS_ICON only for an icon static.
    return (GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// A message box is a top-level dialog whose own controls are only static texts and buttons.
bool IsMessageBox(HWND window)
{
    if (ClassName(window) != L"#32770")
        return false;
    for (HWND child : Children(window)) {
        std::wstring name = ClassName(child);
        // A child whose parent is another child means nested controls, and any class besides
        // Static or Button rules the dialog out.
        if (GetParent(child) != window || (name != L"Static" && name != L"Button"))
            return false;
    }
    return true;
}

std::wstring MessageText(HWND box)
{
    // The first non-empty text static that is not an icon, in enumeration order, is taken as the
    // message.
    for (HWND child : Children(box))
        if (ClassName(child) == L"Static" && !IsIconStatic(child) && !WindowText(child).empty())
            return WindowText(child);
    return L"";
}

// Paints `width` x `height` pixels with `draw` and returns them, top row first.
template <typename Draw>
std::vector<DWORD> PaintedPixels(int width, int height, Draw draw)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // The negative height makes the bitmap top-down, and 32 bits per pixel puts each pixel in one
    // DWORD as 0x00RRGGBB.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory, screen);
    // GDI may batch drawing, so it is flushed before the bits are read.
    GdiFlush();
    // One DWORD per pixel: a 32 by 32 area gives 1024 values.
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
    // The original bitmap is selected back before this one is deleted, since a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Sums the absolute differences of the blue, green and red bytes, ignoring the top byte; `b` is
// read at `a`'s indices, so both must be the same size. Example: 0x00FF0000 against 0x00000000
// adds 255.
unsigned long Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += static_cast<unsigned long>(std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                       static_cast<int>((b[i] >> shift) & 0xFF)));
    return sum;
}

// Which system icon a message box shows, told by its picture: icon handles do not work across
// processes, pictures do. The shown pixels are compared with each system icon drawn the way the
// static control draws it, on the same background; an empty background means no icon.
UINT ShownIcon(HWND box)
{
    // The last visible icon static found wins.
    HWND control = nullptr;
    for (HWND child : Children(box))
        if (ClassName(child) == L"Static" && IsIconStatic(child) && IsWindowVisible(child))
            control = child;
    RECT client = {};
    // A missing or zero-sized control reads as no icon.
    if (!control || !GetClientRect(control, &client) || client.right <= 0 || client.bottom <= 0)
        return 0;
    int width = client.right, height = client.bottom;
    std::vector<DWORD> shown = WindowPixels(control);
    // The top-left pixel is taken as the background, turned from 0x00RRGGBB into a COLORREF.
    COLORREF background = RGB((shown[0] >> 16) & 0xFF, (shown[0] >> 8) & 0xFF, shown[0] & 0xFF);
    struct Candidate {
        UINT flag;
        const wchar_t* icon;
    } candidates[] = {{0, nullptr},
                      {MB_ICONHAND, IDI_HAND},
                      {MB_ICONQUESTION, IDI_QUESTION},
                      {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                      {MB_ICONASTERISK, IDI_ASTERISK}};
    UINT best = 0;
    // Starts at the largest value so the first candidate is always taken; with the strict
    // comparison below, a tie keeps the earlier candidate, so a plain background wins over an
    // icon.
    unsigned long bestDifference = ~0UL;
    for (const Candidate& candidate : candidates) {
        std::vector<DWORD> drawn = PaintedPixels(width, height, [&](HDC memory, HDC) {
            RECT all = {0, 0, width, height};
            HBRUSH brush = CreateSolidBrush(background);
            FillRect(memory, &all, brush);
            DeleteObject(brush);
            if (candidate.icon)
                DrawIconEx(memory, 0, 0, LoadIconW(nullptr, candidate.icon), width, height, 0, nullptr, DI_NORMAL);
        });
        unsigned long difference = Difference(shown, drawn);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = candidate.flag;
        }
    }
    return best;
}

void PostKey(HWND window, UINT key)
{
    // The scan code goes in bits 16 to 23 and the repeat count of 1 in bits 0 to 15; the key-up
    // message also sets bit 30 (key was down) and bit 31 (being released).
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, WM_KEYDOWN, key, 1 | scan);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | scan | (1UL << 30) | (1UL << 31)));
}

std::vector<HWND> VisibleWindowsOf(DWORD threadId)
{
    std::vector<HWND> windows;
    EnumThreadWindows(threadId, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    // Hidden windows are dropped, so closed but not yet destroyed dialogs do not count.
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](HWND w) { return !IsWindowVisible(w); }),
                  windows.end());
    return windows;
}

void CloseLeftoverWindows(DWORD threadId)
{
    // The script's windows get 5 seconds to close on their own before any failure is reported.
    if (WaitUntil([&] { return VisibleWindowsOf(threadId).empty(); }, 5000))
        return;
    ADD_FAILURE() << "The user script ended with windows still open; closing them.";
    WaitUntil(
        [&] {
            // WM_CLOSE is posted again on every poll, for up to 10 seconds, in case a window
            // ignored or missed an earlier one.
            for (HWND window : VisibleWindowsOf(threadId))
                PostMessageW(window, WM_CLOSE, 0, 0);
            return VisibleWindowsOf(threadId).empty();
        },
        10000);
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout)
{
    DWORD start = GetTickCount();
    for (;;) {
        // The condition is checked before the first sleep, so one that already holds returns at
        // once; otherwise it is polled every 20 ms, and the unsigned subtraction stays right
        // across a tick-count wrap.
        if (condition())
            return true;
        if (GetTickCount() - start >= timeout)
            return false;
        Sleep(20);
    }
}

HWND WaitForWindow(const std::wstring& title, DWORD timeout)
{
    return WaitForTopWindow([&](HWND window) { return WindowText(window) == title; }, timeout);
}

HWND WaitForWindowOfClass(const std::wstring& className, DWORD timeout)
{
    return WaitForTopWindow([&](HWND window) { return ClassName(window) == className; }, timeout);
}

HWND WaitForThreadWindowWith(DWORD thread, int id, DWORD timeout)
{
    // GetDlgItem only looks at direct children of the candidate window.
    return WaitForTopWindow(
        [&](HWND window) { return GetWindowThreadProcessId(window, nullptr) == thread && GetDlgItem(window, id); },
        timeout);
}

bool WaitForWindowGone(HWND window, DWORD timeout)
{
    return WaitUntil([&] { return !IsWindow(window); }, timeout);
}

std::vector<DWORD> WindowPixels(HWND window)
{
    RECT client = {};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return {};
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return PaintedPixels(client.right, client.bottom, [&](HDC memory, HDC screen) {
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    });
}

std::wstring WindowText(HWND window)
{
    // WM_GETTEXT carries the text across processes; GetWindowTextW would not ask a control there.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout, &length))
        return L"";
    // One extra character for the terminator that WM_GETTEXT writes.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                        kSendTimeout, &copied);
    // `copied` excludes the terminator and stays 0 when the send fails, giving an empty string.
    text.resize(copied);
    return text;
}

HWND FindControl(HWND top, int id)
{
    // A visible descendant with the identifier comes first; otherwise GetDlgItem gives a direct
    // child even if hidden, or null.
    for (HWND child : Children(top))
        if (GetDlgCtrlID(child) == id && IsWindowVisible(child))
            return child;
    return GetDlgItem(top, id);
}

std::wstring ControlText(HWND top, int id)
{
    HWND control = FindControl(top, id);
    return control ? WindowText(control) : L"";
}

bool ControlVisible(HWND top, int id) { return IsWindowVisible(FindControl(top, id)) != FALSE; }

bool ControlEnabled(HWND top, int id) { return IsWindowEnabled(FindControl(top, id)) != FALSE; }

bool PressButton(HWND top, int id)
{
    HWND button = FindControl(top, id);
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button))
        return false;
    // Posting returns at once, so a modal dialog opened by the click does not hold the caller.
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

bool SaveScreenshotWhenPainted(HWND window, const std::wstring& name)
{
    // Repaints the window and its children at once; the pause leaves time for painting in another
    // process to reach the screen.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    return SaveScreenshot(window, name);
}

MessageBoxView WaitForMessageBox(const std::wstring& textPart, DWORD timeout)
{
    MessageBoxView view;
    view.window = WaitForTopWindow(
        [&](HWND window) { return IsMessageBox(window) && MessageText(window).find(textPart) != std::wstring::npos; },
        timeout);
    if (!view.window)
        return view;
    view.caption = WindowText(view.window);
    view.text = MessageText(view.window);
    RedrawWindow(view.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The picture is read once it has settled: the box may still be painting.
    UINT previous = ~0u;
    WaitUntil(
        [&] {
            UINT now = ShownIcon(view.window);
            bool settled = now == previous;
            previous = now;
            return settled;
        },
        2000);
    view.icon = previous;
    return view;
}

MessageBoxView AnswerMessageBox(const std::wstring& textPart, int button, DWORD timeout)
{
    MessageBoxView view = WaitForMessageBox(textPart, timeout);
    // The window is cleared when the press failed or the box stayed open.
    if (view.window && !(PressButton(view.window, button) && WaitForWindowGone(view.window, timeout)))
        view.window = nullptr;
    return view;
}

std::vector<std::wstring> ListRowTexts(HWND list)
{
    // The control writes a row's text into memory of its own process: lend it a buffer there.
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return {};
    constexpr size_t kTextChars = 1024;
    // One block holds the LVITEMW followed by a 1024-character text buffer, so each row's text is
    // cut at 1023 characters.
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    std::vector<std::wstring> rows;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // When the allocation failed the loop never runs and no rows come back.
    for (int row = 0; remote && row < count; ++row) {
        LVITEMW item = {};
        // pszText holds the buffer's address in the other process; the item is written there
        // afresh for every row.
        item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
        item.cchTextMax = kTextChars;
        WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
        // The message returns the number of characters copied, and exactly that many are read
        // back.
        auto length = static_cast<size_t>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote)));
        std::wstring text(length, L'\0');
        if (length)
            ReadProcessMemory(process, item.pszText, &text[0], length * sizeof(wchar_t), nullptr);
        rows.push_back(text);
    }
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return rows;
}

int ListStateImage(HWND list, int row)
{
    // The state image index sits in bits 12 to 15 of the item state: a state of 0x2000 gives 2,
    // which in a check-box list means checked.
    return static_cast<int>(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12);
}

void ToggleListRow(HWND list, int row)
{
    // Home first, so Down counts rows from the top whatever row had the focus.
    PostKey(list, VK_HOME);
    for (int i = 0; i < row; ++i)
        PostKey(list, VK_DOWN);
    PostKey(list, VK_SPACE);
}

AccessibleReading ReadAccessible(HWND window, long child)
{
    AccessibleReading reading;
    IAccessible* accessible = nullptr;
    // `found` keeps the HRESULT, so a caller can see why there is no object.
    reading.found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(&accessible));
    if (FAILED(reading.found))
        return reading;
    VARIANT id = {};
    id.vt = VT_I4;
    id.lVal = child;
    BSTR name = nullptr;
    if (accessible->get_accName(id, &name) == S_OK && name)
        reading.name = name;
    SysFreeString(name);
    VARIANT value = {};
    if (accessible->get_accRole(id, &value) == S_OK && value.vt == VT_I4)
        reading.role = value.lVal;
    if (accessible->get_accState(id, &value) == S_OK && value.vt == VT_I4)
        reading.state = value.lVal;
    // The child count is always the client object's, whatever child was asked for.
    accessible->get_accChildCount(&reading.children);
    accessible->Release();
    return reading;
}

void ExpectClientSizeInDialogUnits(HWND window, int width, int height)
{
    RECT client = {};
    GetClientRect(window, &client);
    RECT units = {0, 0, width, height};
    // Dialog units become pixels with the dialog's own font, then are compared with the client
    // size in pixels.
    MapDialogRect(window, &units);
    EXPECT_EQ(units.right, client.right) << "width";
    EXPECT_EQ(units.bottom, client.bottom) << "height";
}

HWND FocusedControl(HWND top)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // The focus is looked up in `top`'s thread, so it may be a control of another window of that
    // thread.
    return GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) ? info.hwndFocus : nullptr;
}

bool PressKeys(HWND top, const std::vector<WORD>& chord)
{
    // As a user's click on the caption would: the window comes to the front and its thread's
    // focus returns to it (a window shown while nobody looked may have none).
    if (!FocusedControl(top)) {
        DWORD own = GetCurrentThreadId(), target = GetWindowThreadProcessId(top, nullptr);
        // SetActiveWindow and SetFocus act on the caller's input state, so the threads' input is
        // joined for the moment they run, then separated again.
        bool attached = own != target && AttachThreadInput(own, target, TRUE);
        SetForegroundWindow(top);
        SetActiveWindow(top);
        if (!FocusedControl(top))
            SetFocus(top);
        if (attached)
            AttachThreadInput(own, target, FALSE);
    }
    // SendInput goes to the foreground window, so without it the keys would land elsewhere.
    if (GetForegroundWindow() != top && !SetForegroundWindow(top))
        return false;
    std::vector<INPUT> inputs;
    auto key = [&](WORD code, DWORD flags) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD code : chord)
        key(code, 0);
    for (auto code = std::rbegin(chord); code != std::rend(chord); ++code)
        key(*code, KEYEVENTF_KEYUP);
    // All presses and releases go in one SendInput call; it succeeds only when every event was
    // inserted.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool TabTo(HWND top, HWND control, int presses, bool backwards)
{
    for (int press = 0; press < presses; ++press) {
        if (FocusedControl(top) == control)
            return true;
        HWND before = FocusedControl(top);
        bool sent = backwards ? PressKeys(top, {VK_SHIFT, VK_TAB}) : PressKeys(top, {VK_TAB});
        // False when a key could not be sent or the focus stayed put for the default wait, as with
        // a single tab stop.
        if (!sent || !WaitUntil([&] { return FocusedControl(top) != before; }))
            return false;
    }
    return FocusedControl(top) == control;
}

StartedProgram::StartedProgram(const std::wstring& commandLine, const std::wstring& folder, DWORD flags)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring line = commandLine;
    // CreateProcessW may write into the command-line buffer, hence the copy; on failure the
    // handles are zeroed so started() reads false.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info_))
        info_ = {};
}

StartedProgram::~StartedProgram()
{
    if (info_.hProcess) {
        // Only a process still running is ended, with exit code 1.
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hProcess);
    }
    if (info_.hThread)
        CloseHandle(info_.hThread);
}

std::optional<DWORD> StartedProgram::WaitForExit(DWORD timeout)
{
    DWORD code = 0;
    // Nothing when the program never started, is still running after `timeout`, or its exit code
    // cannot be read.
    if (!started() || WaitForSingleObject(info_.hProcess, timeout) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(info_.hProcess, &code))
        return std::nullopt;
    return code;
}

UserSession::UserSession(std::function<void()> script) : uiThreadId_(GetCurrentThreadId()), script_(std::move(script))
{
    // The thread starts only after script_ and uiThreadId_ are set, since Run reads both.
    thread_ = CreateThread(nullptr, 0, &UserSession::Run, this, 0, nullptr);
}

UserSession::~UserSession()
{
    // The script's sent messages reach this thread's windows only while it waits like this.
    while (thread_ && MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (thread_)
        CloseHandle(thread_);
}

DWORD WINAPI UserSession::Run(void* session)
{
    auto* self = static_cast<UserSession*>(session);
    self->script_();
    // Runs on the script's thread while the destructor is still pumping, so the WM_CLOSE messages
    // posted here get handled.
    CloseLeftoverWindows(self->uiThreadId_);
    return 0;
}
