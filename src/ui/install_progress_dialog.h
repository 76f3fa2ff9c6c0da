#pragma once
// The window an install run shows while it works: the item, an "n of m" counter, a progress
// bar, a looping animation and Cancel. The run owns it and drives it from its own loop; Cancel
// answers through the run's stop request.
#include "framework/controls.h"
#include "framework/dialog.h"

#include <string>

// The run's stop request; it only ever moves upward.
enum StopRequest { StopNone = 0, StopAfterItem = 1, StopNow = 2 };

class CDlgInstallProgress : public CDialog {
public:
    // Creates the window and shows it, maximised unless the program was started with "/NB";
    // `stopRequest` belongs to the run and outlives the dialog.
    explicit CDlgInstallProgress(int* stopRequest);
    ~CDlgInstallProgress() override;

    // The installer's main thread, suspended while the stop question is open; may be null. The
    // dialog keeps a copy of the handle, so the run may close its own at any time.
    void SetInstallerThread(HANDLE thread);
    // False when the window no longer exists.
    bool SetItemLine(const std::wstring& text);
    void SetCounterLine(const std::wstring& text);
    // Clamped to 0..100.
    void SetProgress(int percent);
    void PlayAnimation();
    void StopAnimation();
    // Processes the waiting messages and then the application's idle work, keeping the window in
    // front; false when the application is quitting (WM_QUIT is posted again for the caller).
    bool PumpMessages();
    void DestroyWindow();

protected:
    bool OnInitDialog() override;
    // Enter without a focused button arrives as OK; the window has no OK and stays.
    void OnOK() override {}
    void OnCancel() override;
    void OnSize(UINT type, int width, int height) override;

private:
    void PlaceWindow();
    void RaiseStopRequest(int request);
    void BringToFront();

    CStatic m_stcItemLine;
    CStatic m_stcCounterLine;
    CAnimateCtrl m_animation;
    CProgressCtrl m_progress;
    std::wstring m_strItemLine;
    std::wstring m_strCounterLine;
    int* m_pStopRequest;
    HANDLE m_hInstallerThread = nullptr;
    bool m_bAskingToStop = false;
};
