/*
 * Implements the diskette flow's two windows. The progress window is modeless: Open creates and
 * paints it, PumpPendingMessages serves queued messages between steps, and a confirmed Cancel sets
 * the flow's cancel state instead of closing. The restart dialog fills its texts from the machine
 * and offer records and keeps Install disabled for an unsupported machine. It shows the restart
 * notice again and again until the user agrees to restart or confirms leaving.
 */
#include "ui/diskette_dialogs.h"

#include "catalogue/mode_flags.h"
#include "framework/win_app.h"
#include "platform/environment.h"
#include "ui/oem_id_notice.h"
#include "platform/os_version.h"
#include "resources/diskette_ids.h"
#include "resources/string_ids.h"

namespace {

// Every window of the program carries the application's title.
void ShowApplicationTitle(CWindow& window)
{
    // Keeps the resource's caption when there is no application object or its title is empty.
    if (CWinApp* app = CWinApp::Current(); app && !app->m_strTitle.empty())
        window.SetText(app->m_strTitle);
}

bool ConfirmExit() { return PromptString(MB_OKCANCEL | MB_ICONQUESTION, IDS_CONFIRM_EXIT) == IDOK; }

} // namespace

CDlgDisketteProgress::CDlgDisketteProgress(int* cancelState)
    : CDialog(IDD_DISKETTE_PROGRESS), m_pCancelState(cancelState)
{
}

bool CDlgDisketteProgress::Open()
{
    if (!Create())
        return false;
    UpdateWindow(m_hWnd);
    PumpPendingMessages();
    return true;
}

bool CDlgDisketteProgress::PumpPendingMessages()
{
    MSG msg;
    // PM_NOREMOVE only looks; PumpMessage then takes and dispatches the message, and the loop ends
    // once the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!PumpMessage()) {
            PostQuitMessage(0);
            return false;
        }
    }
    return true;
}

void CDlgDisketteProgress::Close()
{
    // Does nothing when the window is not there, e.g. after an earlier Close or a failed Create.
    if (IsWindow())
        Destroy();
}

bool CDlgDisketteProgress::OnInitDialog()
{
    ShowApplicationTitle(*this);
    return true;
}

void CDlgDisketteProgress::OnCancel()
{
    if (ConfirmExit())
        *m_pCancelState = DisketteStopRequested;
    else
        EndDialog(IDCANCEL);
}

CDlgCustomRestart::CDlgCustomRestart(const MachineRecord& machine, const OfferRecord& offer)
    : CDialog(IDD_CUSTOM_RESTART), m_machine(machine), m_offer(offer)
{
}

std::wstring CDlgCustomRestart::InstallWord(int installType)
{
    switch (installType) {
    case InstallRestore: return L"factory";
    case InstallBuilder: return L"custom";
    case InstallReinstall: return L"operating";
    // Any other type gives an empty word, so both texts are formatted with nothing in its place.
    default: return L"";
    }
}

std::wstring CDlgCustomRestart::MessageText(const MachineRecord& machine, const OfferRecord& offer)
{
    // An unsupported machine overrides the install type: the text names the model whatever the
    // type is.
    if (!offer.m_catalogue.MachineSupported)
        return Format(ResourceString(IDS_RESTART_DLG_WRONG_MACHINE), machine.m_strModel);
    const bool fromCD = offer.m_catalogue.BootCDDevice;
    switch (offer.m_nInstallType) {
    case InstallRestore: return ResourceString(IDS_RESTART_DLG_DEFAULT);
    // Custom and reinstall texts differ by boot device, e.g. a builder install with BootCDDevice
    // set gets the CD text and one without it gets the diskette text.
    case InstallBuilder: return ResourceString(fromCD ? IDS_RESTART_DLG_CUSTOM_CD : IDS_RESTART_DLG_CUSTOM_DISKETTE);
    case InstallReinstall:
        return ResourceString(fromCD ? IDS_RESTART_DLG_REINSTALL_CD : IDS_RESTART_DLG_REINSTALL_DISKETTE);
    default: return L"";
    }
}

bool CDlgCustomRestart::OnInitDialog()
{
    ShowApplicationTitle(*this);
    m_btnInstall = GetItem(IDC_RESTART_INSTALL);
    // Install is enabled only for a supported machine, matching the wrong-machine text MessageText
    // gives otherwise.
    m_btnInstall.Enable(m_offer.m_catalogue.MachineSupported);
    m_strMessage = MessageText(m_machine, m_offer);
    SetItemText(IDC_RESTART_MESSAGE, m_strMessage);
    const std::wstring word = InstallWord(m_offer.m_nInstallType);
    // Both controls hold templates from the resource; the install word is formatted into each
    // once, when the dialog opens.
    for (int id : {IDC_RESTART_PREPARED, IDC_RESTART_USE_ANY_TIME})
        SetItemText(id, Format(GetItemText(id), word));
    CStatic(GetItem(IDC_RESTART_ICON)).SetIcon(LoadIconW(nullptr, IDI_INFORMATION));
    MessageBeep(MB_ICONINFORMATION);
    // Exit is the default: Enter must not restart the machine.
    ::SetFocus(GetItem(IDC_RESTART_EXIT));
    // Returning false keeps the focus just set on Exit instead of letting the dialog pick its own
    // control.
    return false;
}

bool CDlgCustomRestart::OnButtonClicked(int id)
{
    if (id == IDC_RESTART_EXIT)
        EndDialog(ResultExit);
    else if (id == IDC_RESTART_INSTALL)
        OnInstall();
    else
        return CDialog::OnButtonClicked(id);
    return true;
}

// The restart notice until the user either agrees to restart or confirms leaving without it.
void CDlgCustomRestart::OnInstall()
{
    // Cancel on the notice and then Cancel on the exit question brings the notice back, so the
    // loop ends only by restarting or by a confirmed exit.
    for (;;) {
        if (Prompt(BuildOEMIDNotice(m_machine, true), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
            EndDialog(ResultInstall);
            return;
        }
        if (ConfirmExit()) {
            // Leaving without a restart on Vista or Windows 7 in CTO mode first sets the image
            // state to release.
            if (IsVistaOrWindows7(m_machine.m_nOSType) && Modes().CTOMode)
                SetImageState(ImageStateRelease);
            EndDialog(ResultExit);
            return;
        }
    }
}
