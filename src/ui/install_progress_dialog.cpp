/*
 * A modeless progress window that the install run owns and drives. The run sets the item line, the
 * counter line, the percentage and the animation through the InstallProgress calls. It calls
 * PumpMessages from its loop, which keeps the window answering and in front. Each setter does
 * nothing once the window is gone. Cancel suspends the thread that SetInstallerThread gave, asks
 * the stop question, and raises the run's stop request through the StopChannel. It then resumes
 * the thread, except after Stop Now. OnSize keeps each control centred at a fixed fraction of the
 * client height.
 */
#include "ui/install_progress_dialog.h"

#include "ui/cancel_install_dialog.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "resources/progress_ids.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace {

std::wstring ProgramTitle()
{
    CWinApp* app = CWinApp::Current();
    return app ? app->m_strTitle : std::wstring();
}

// Vertical centre of each control as a fraction of the client height, whatever the size.
struct ControlPlace {
    int id;
    double heightFraction;
};
// Example: in a client area 400 pixels high, the bar is centred at 200 and Cancel at 320.
const ControlPlace kControlPlaces[] = {
    {IDC_PROGRESS_ITEM_LINE, 0.2}, {IDC_PROGRESS_ANIMATION, 0.35}, {IDC_PROGRESS_BAR, 0.5},
    {IDC_PROGRESS_COUNTER_LINE, 0.65}, {IDCANCEL, 0.8},
};
} // namespace

CDlgInstallProgress::CDlgInstallProgress(StopChannel stop, bool maximised)
    : CDialog(IDD_INSTALL_PROGRESS), m_stop(std::move(stop)), m_bMaximised(maximised)
{
    // Shown by the placement OnInitDialog gives it.
    Create(nullptr);
}

// Closes the window's own copy of the installer thread handle.
CDlgInstallProgress::~CDlgInstallProgress() { SetInstallerThread(nullptr); }

void CDlgInstallProgress::SetInstallerThread(HANDLE thread)
{
    if (m_hInstallerThread)
        CloseHandle(m_hInstallerThread);
    m_hInstallerThread = nullptr;
    // The handle is duplicated, so the window closes its own copy whatever the caller does with
    // the original. A null thread only drops the old copy.
    if (thread)
        DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &m_hInstallerThread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
}

bool CDlgInstallProgress::SetItemLine(const std::wstring& text)
{
    // False once the window is gone, for instance after Stop Now dismissed it.
    if (!IsWindow())
        return false;
    m_strItemLine = text;
    m_stcItemLine.SetText(m_strItemLine);
    return true;
}

void CDlgInstallProgress::SetCounterLine(const std::wstring& text)
{
    if (!IsWindow())
        return;
    m_strCounterLine = text;
    m_stcCounterLine.SetText(m_strCounterLine);
}

void CDlgInstallProgress::SetProgress(int percent)
{
    // Values are clamped to the bar's 0 to 100 range, so 120 shows as full.
    if (IsWindow())
        m_progress.SetPos(std::clamp(percent, 0, 100));
}

void CDlgInstallProgress::PlayAnimation()
{
    if (IsWindow())
        m_animation.Play();
}

void CDlgInstallProgress::StopAnimation()
{
    if (IsWindow())
        m_animation.Stop();
}

bool CDlgInstallProgress::PumpMessages()
{
    MSG waiting;
    while (PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
        // When PumpMessage fails, a quit is posted again with the waiting message's wParam as its
        // code, and false goes back to the run.
        if (!PumpMessage()) {
            PostQuitMessage(static_cast<int>(waiting.wParam));
            return false;
        }
        BringToFront();
    }
    CWinApp* app = CWinApp::Current();
    // OnIdle runs with a rising count for as long as it asks for more, and the window is brought
    // forward after each pass.
    for (long count = 0; app && app->OnIdle(count); ++count)
        BringToFront();
    return true;
}

void CDlgInstallProgress::Dismiss()
{
    if (IsWindow())
        Destroy();
}

bool CDlgInstallProgress::OnInitDialog()
{
    m_stcItemLine.Attach(GetItem(IDC_PROGRESS_ITEM_LINE));
    m_stcCounterLine.Attach(GetItem(IDC_PROGRESS_COUNTER_LINE));
    m_animation.Attach(GetItem(IDC_PROGRESS_ANIMATION));
    m_progress.Attach(GetItem(IDC_PROGRESS_BAR));
    // Matches the clamp in SetProgress.
    m_progress.SetRange(0, 100);
    // The control plays the clip from the moment it is opened, over and over.
    m_animation.Open(IDR_PROGRESS_ANIMATION);
    // This is where the window becomes visible, through the placement's showCmd.
    PlaceWindow();
    PumpMessages();
    return true;
}

void CDlgInstallProgress::PlaceWindow()
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(m_hWnd, &placement);
    if (m_bMaximised) {
        // After being minimised, the window restores to maximised.
        placement.flags = WPF_RESTORETOMAXIMIZED;
        placement.showCmd = SW_SHOWMAXIMIZED;
    } else {
        // Keeps the minimised position that was read above.
        placement.flags = WPF_SETMINPOSITION;
        placement.showCmd = SW_SHOWNORMAL;
    }
    SetWindowPlacement(m_hWnd, &placement);
}

// The installer is held while the question is open, so that it does not go on behind it.
void CDlgInstallProgress::OnCancel()
{
    // A second press queued before the question opened reaches here from the question's own loop.
    if (m_bAskingToStop)
        return;
    StopAnimation();
    // SuspendThread returns (DWORD)-1 when it fails. Only a suspension that worked is undone
    // below, so a failed one is never followed by an extra resume.
    bool suspended = m_hInstallerThread && SuspendThread(m_hInstallerThread) != static_cast<DWORD>(-1);
    // Stays set for as long as the modal question runs its own message loop.
    m_bAskingToStop = true;
    INT_PTR answer = CDlgCancelInstall().DoModal(m_hWnd);
    m_bAskingToStop = false;
    if (answer == CDlgCancelInstall::StopNow) {
        // The installer stays held: the run ends it.
        RaiseStopRequest(StopNow);
        Dismiss();
        TellStopAsked();
        return;
    }
    if (answer == CDlgCancelInstall::StopAfterItem) {
        RaiseStopRequest(StopAfterItem);
        // The caption now says the run is stopping, with the program title formatted into it.
        SetText(Format(ResourceString(IDS_PROGRESS_STOPPING_CAPTION), ProgramTitle()));
        TellStopAsked();
    }
    // Reached after Stop After Item and after any other answer; only the Stop Now branch leaves
    // the thread held.
    if (suspended)
        ResumeThread(m_hInstallerThread);
    PlayAnimation();
}

void CDlgInstallProgress::OnSize(UINT type, int width, int height)
{
    // A minimised window reports a zero size, which would push every control half its size past
    // the top-left corner.
    if (type == SIZE_MINIMIZED)
        return;
    for (const ControlPlace& place : kControlPlaces) {
        CWindow control = GetItem(place.id);
        RECT rect = control.GetRectInParent();
        int controlWidth = rect.right - rect.left;
        int controlHeight = rect.bottom - rect.top;
        // Each control keeps its size and is centred across the width. For example, a 20-pixel bar
        // in a 400-pixel height has its centre at 200, so its top is at 190.
        int centreY = static_cast<int>(height * place.heightFraction);
        SetWindowPos(control, nullptr, (width - controlWidth) / 2, centreY - controlHeight / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void CDlgInstallProgress::RaiseStopRequest(int request)
{
    // The stored request never goes down: if a larger value is already there, it stays. A channel
    // without a request pointer records nothing.
    if (m_stop.request)
        *m_stop.request = std::max(*m_stop.request, request);
}

void CDlgInstallProgress::TellStopAsked()
{
    // A channel without a callback is simply not told.
    if (m_stop.stopAsked)
        m_stop.stopAsked();
}

void CDlgInstallProgress::BringToFront()
{
    if (IsWindow() && GetForegroundWindow() != m_hWnd)
        SetForegroundWindow(m_hWnd);
}

InstallProgressFactory InstallProgressWindows(const StartRecord& start)
{
    // The lambda captures start by reference, so the start record must outlive every call of the
    // factory.
    return [&start](const StopChannel& stop) -> std::unique_ptr<InstallProgress> {
        return std::make_unique<CDlgInstallProgress>(stop, !start.m_bNoMaximize);
    };
}
