#pragma once
// The window an install run shows while it works: the item, an "n of m" counter, a progress
// bar, a looping animation and Cancel. The run owns it and drives it from its own loop; Cancel
// answers through the run's stop request.
#include "framework/dialog.h"

#include <string>

// The run's stop request; it only ever moves upward.
enum StopRequest { StopNone = 0, StopAfterItem = 1, StopNow = 2 };

class CDlgInstallProgress : public CDialog {
public:
    // Creates the window and shows it; `stopRequest` belongs to the run and outlives the dialog.
    explicit CDlgInstallProgress(int* stopRequest);
    ~CDlgInstallProgress() override;

    // The installer's main thread, suspended while the stop question is open; may be null.
    void SetInstallerThread(HANDLE thread);
    // False when the window no longer exists.
    bool SetItemLine(const std::wstring& text);
    void SetCounterLine(const std::wstring& text);
    void SetProgress(int percent);
    void PlayAnimation();
    void StopAnimation();
    // Processes the waiting messages; false when the application is quitting (WM_QUIT is posted
    // again for the caller).
    bool PumpMessages();
    void DestroyWindow();

private:
    int* m_pStopRequest;
    HANDLE m_hInstallerThread = nullptr;
    std::wstring m_strItemLine;
    std::wstring m_strCounterLine;
};
