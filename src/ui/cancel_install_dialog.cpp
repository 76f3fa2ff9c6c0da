/*
 * Asks what Cancel in the progress window should do. The icon and beep come on opening, and each
 * button ends the dialog with one Answer, except Yes, which ends it only after a second
 * confirmation.
 */
#include "ui/cancel_install_dialog.h"

#include "framework/prompt.h"
#include "resources/progress_ids.h"
#include "resources/string_ids.h"

CDlgCancelInstall::CDlgCancelInstall() : CDialog(IDD_CANCEL_INSTALL) {}

CDlgCancelInstall::~CDlgCancelInstall() = default;

bool CDlgCancelInstall::OnInitDialog()
{
    m_stcIcon.Attach(GetItem(IDC_CANCEL_INSTALL_ICON));
    m_stcIcon.SetIcon(LoadIconW(nullptr, IDI_WARNING));
    MessageBeep(MB_ICONEXCLAMATION);
    return true;
}

bool CDlgCancelInstall::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_CANCEL_INSTALL_YES:
        OnYes();
        return true;
    case IDC_CANCEL_INSTALL_NO:
        EndDialog(StopAfterItem);
        return true;
    // Closing the box by Escape or its close button means go on with the install.
    case IDCANCEL:
        EndDialog(GoOn);
        return true;
    }
    return false;
}

// Stopping in the middle of an installer is asked twice; No leaves the question open.
void CDlgCancelInstall::OnYes()
{
    if (PromptString(MB_YESNO | MB_ICONWARNING, IDS_CONFIRM_STOP_NOW) == IDYES)
        EndDialog(StopNow);
}
