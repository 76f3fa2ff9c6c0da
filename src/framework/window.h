#pragma once
// A window handle with one-line members over the Win32 calls. The object does not own the
// window: copying it copies the handle, destroying it leaves the window alone.
#include "framework/prompt.h"

#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <string>

class CWindow {
public:
    CWindow(HWND window = nullptr) : m_hWnd(window) {}

    HWND GetHandle() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    void Attach(HWND window) { m_hWnd = window; }
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

    std::wstring GetText() const;
    bool SetText(const std::wstring& text) { return ::SetWindowTextW(m_hWnd, text.c_str()) != FALSE; }
    void Enable(bool enable = true) { ::EnableWindow(m_hWnd, enable); }
    bool IsEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
    void Show(int command = SW_SHOW) { ::ShowWindow(m_hWnd, command); }
    bool Destroy() { return ::DestroyWindow(m_hWnd) != FALSE; }

    CWindow GetItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    std::wstring GetItemText(int id) const { return GetItem(id).GetText(); }
    bool SetItemText(int id, const std::wstring& text) { return GetItem(id).SetText(text); }
    bool IsItemChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
    void CheckItem(int id, bool check = true) { ::CheckDlgButton(m_hWnd, id, check ? BST_CHECKED : BST_UNCHECKED); }

    RECT GetClientRect() const;
    // Both in the parent's client coordinates (the screen's for a top-level window).
    RECT GetRectInParent() const;
    bool Move(const RECT& rect, bool repaint = true)
    {
        return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint) !=
               FALSE;
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    void SetFont(HFONT font, bool redraw = true) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    bool SetTimer(UINT_PTR id, UINT milliseconds) { return ::SetTimer(m_hWnd, id, milliseconds, nullptr) != 0; }
    bool KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id) != FALSE; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam) != FALSE;
    }
    // Sends the message to each child window (not to their children).
    void SendToChildren(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ::SendMessageW(child, message, wParam, lParam);
    }

protected:
    HWND m_hWnd;
};

// The edge between the system's code and ours: runs a message handler; when it throws, the user
// is told and `fallback` answers the message, so no exception unwinds into the system.
template <typename Handler, typename Fallback>
auto CallGuarded(Handler handler, Fallback fallback) noexcept -> decltype(handler())
{
    try {
        return handler();
    } catch (const std::exception& e) {
        PromptUnexpectedError(e.what());
    } catch (...) {
        PromptUnexpectedError("unknown exception");
    }
    return fallback();
}

// A control wrapper whose window messages reach OnMessage before the control's own procedure.
// The window keeps a pointer to this object until it is destroyed or the object goes.
template <typename Control>
class CSubclassed : public Control {
public:
    CSubclassed() = default;
    CSubclassed(const CSubclassed&) = delete;
    CSubclassed& operator=(const CSubclassed&) = delete;
    virtual ~CSubclassed() { Unsubclass(); }

    bool Subclass(HWND control)
    {
        Unsubclass();
        this->Attach(control);
        return SetWindowSubclass(control, &SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    }

protected:
    // Unhandled messages go to the control's own procedure through here.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefSubclassProc(this->GetHandle(), message, wParam, lParam);
    }

private:
    void Unsubclass()
    {
        if (this->GetHandle())
            RemoveWindowSubclass(this->GetHandle(), &SubclassProc, 0);
        this->Attach(nullptr);
    }

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data)
    {
        auto* self = reinterpret_cast<CSubclassed*>(data);
        if (message == WM_NCDESTROY) {
            self->Unsubclass();
            return DefSubclassProc(window, message, wParam, lParam);
        }
        return CallGuarded([&] { return self->OnMessage(message, wParam, lParam); },
                           [&] { return DefSubclassProc(window, message, wParam, lParam); });
    }
};
