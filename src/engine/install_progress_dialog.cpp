/*
 * Keeps the stop-request pointer, the installer thread handle and the item and counter texts in
 * members. The progress, animation and destroy calls change nothing, and SetItemLine and
 * PumpMessages always return true.
 */
#include "engine/install_progress_dialog.h"

// Placeholder until the progress dialog is built: no window.
CDlgInstallProgress::CDlgInstallProgress(int* stopRequest) : CDialog(139), m_pStopRequest(stopRequest) {}
CDlgInstallProgress::~CDlgInstallProgress() = default;
void CDlgInstallProgress::SetInstallerThread(HANDLE thread) { m_hInstallerThread = thread; }
bool CDlgInstallProgress::SetItemLine(const std::wstring& text) { m_strItemLine = text; return true; }
void CDlgInstallProgress::SetCounterLine(const std::wstring& text) { m_strCounterLine = text; }
void CDlgInstallProgress::SetProgress(int) {}
void CDlgInstallProgress::PlayAnimation() {}
void CDlgInstallProgress::StopAnimation() {}
// Always true, so a run's loop never learns of quitting from here.
bool CDlgInstallProgress::PumpMessages() { return true; }
void CDlgInstallProgress::DestroyWindow() {}
