/*
 * Runs dialog templates as modal or modeless windows and ties each window to its CDialog object.
 * DialogProc takes the object from the WM_INITDIALOG parameter, HandleMessage stores it in
 * DWLP_USER and reads it back for each later message, and OnMessage dispatches to the virtual
 * handlers. The destructor clears DWLP_USER before destroying a window still open, and
 * WM_NCDESTROY clears m_hWnd, so neither side reaches the other once it is gone. PumpMessage
 * serves modeless dialogs from a caller's own loop.
 */
#include "framework/dialog.h"

#include "framework/common_controls.h"

namespace {
// The atom of the system's dialog class, "#32770".
constexpr ULONG_PTR kDialogClassAtom = 0x8002;
} // namespace

CDialog::~CDialog()
{
    if (m_hWnd) {
        // Cleared before DestroyWindow, so the messages sent while the window is destroyed find no
        // object and get default handling instead of reaching a half-destroyed one.
        SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
    }
}

INT_PTR CDialog::DoModal(HWND parent)
{
    // Set before the window exists, because EndDialog may already be called from OnInitDialog and
    // must know which way to end.
    m_modal = true;
    EnableControlContainer();
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(HWND parent)
{
    m_modal = false;
    EnableControlContainer();
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent, DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::EndDialog(INT_PTR result)
{
    if (m_modal)
        ::EndDialog(m_hWnd, result);
    else
        Destroy();
}

INT_PTR CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY: {
        LRESULT result = 0;
        // When no handler takes the notification, FALSE leaves it to the default dialog handling.
        if (!RouteNotify(reinterpret_cast<NMHDR*>(lParam), result))
            return FALSE;
        // The one place where a dialog or page answers a notification.
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_SYSCOLORCHANGE:
        // Only top-level windows hear of it from the system; the common controls keep the
        // colours they were made with until told.
        SendToChildren(message, wParam, lParam);
        OnSysColorChange();
        // Returning FALSE still lets the default dialog handling see the colour change.
        return FALSE;
    }
    return FALSE;
}

bool CDialog::OnCommand(int id, int code, HWND /*control*/)
{
    return code == BN_CLICKED && OnButtonClicked(id);
}

bool CDialog::OnButtonClicked(int id)
{
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
    else
        return false;
    return true;
}

INT_PTR CDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CDialog* starting)
{
    // The object is stored first, so OnInitDialog and every message after it reach the object
    // through the window.
    if (starting) {
        starting->m_hWnd = window;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(starting));
    }
    auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages that come before WM_INITDIALOG (WM_SETFONT, for one) or after the destructor
    // cleared the slot have no object and get default handling.
    if (!dialog)
        return FALSE;
    if (message == WM_NCDESTROY) {
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    // The handler runs inside CallGuarded, with FALSE as the answer its fallback gives.
    return CallGuarded([&] { return dialog->OnMessage(message, wParam, lParam); }, [] { return INT_PTR(FALSE); });
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* starting = message == WM_INITDIALOG ? reinterpret_cast<CDialog*>(lParam) : nullptr;
    return HandleMessage(window, message, wParam, lParam, starting);
}

bool PumpMessage()
{
    MSG msg;
    // An empty queue still returns true, so a caller can poll without blocking.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return true;
    if (msg.message == WM_QUIT)
        return false;
    // IsDialogMessageW needs the dialog itself, not the control that has the focus; only windows
    // of the system dialog class get the dialog keys.
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    if (top && GetClassLongPtrW(top, GCW_ATOM) == kDialogClassAtom && IsDialogMessageW(top, &msg))
        return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}
