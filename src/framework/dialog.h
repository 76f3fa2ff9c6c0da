#pragma once
// A dialog box from a template of the program's resources, by number, modal or modeless.
// One static procedure finds the object (stored at WM_INITDIALOG) and hands every message to
// OnMessage, which routes the common ones to the handlers below. Data goes in and out through
// plain members of the derived class.
#include "framework/window.h"

class CDialog : public CWindow {
public:
    explicit CDialog(UINT templateId) : m_templateId(templateId) {}
    // A modeless window still open is destroyed: it must not outlive the object it calls into.
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog; returns the value given to EndDialog, or -1 when it could not be created.
    INT_PTR DoModal(HWND parent = nullptr);
    // Creates the dialog and returns at once; it shows itself when its template has WS_VISIBLE.
    // The caller's message loop serves it (see PumpMessage).
    bool Create(HWND parent = nullptr);
    // Ends a modal run with `result`; a modeless dialog is destroyed.
    void EndDialog(INT_PTR result);

protected:
    // Answers a message as a dialog procedure does: nonzero when handled. Override it for
    // messages without a handler of their own, and pass the others on to this one.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Returns false when it has set the focus itself.
    virtual bool OnInitDialog() { return true; }
    // By default a click on a button goes to OnButtonClicked.
    virtual bool OnCommand(int id, int code, HWND control);
    // By default OK and Cancel (also Escape and the close box) go to OnOK and OnCancel.
    virtual bool OnButtonClicked(int id);
    // A notification from a control; `result` is what its sender gets back.
    virtual bool OnNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnTimer(UINT_PTR /*id*/) {}
    virtual void OnSize(UINT /*type*/, int /*width*/, int /*height*/) {}
    // The system's colours changed (a high-contrast scheme, say): the controls have heard of it.
    virtual void OnSysColorChange() {}

    // Where WM_NOTIFY goes before OnNotify; property pages take their sheet's notifications here.
    virtual bool RouteNotify(NMHDR* header, LRESULT& result) { return OnNotify(header, result); }

    UINT GetTemplateId() const { return m_templateId; }

    // The body of every dialog procedure. `starting` is the object whose window receives
    // WM_INITDIALOG; later messages find the object through the window.
    static INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CDialog* starting);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    bool m_modal = false;
};

// Processes one waiting message of this thread, if there is one, with the dialog keys (Tab,
// Escape, Enter) working in modeless dialogs. Returns false when the message was WM_QUIT, which
// is then gone from the queue: a caller inside another loop posts it again.
bool PumpMessage();
