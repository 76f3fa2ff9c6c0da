#pragma once
// The window an install run shows while it works: the item, an "n of m" counter, a progress
// bar, a looping animation and Cancel. The run owns it and drives it from its own loop; Cancel
// asks the stop question and answers through the run's stop channel.
#include "engine/install_progress.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "records/start_record.h"

#include <string>

class CDlgInstallProgress : public CDialog, public InstallProgress {
public:
    // Creates the window and shows it, maximised or as the template has it.
    CDlgInstallProgress(StopChannel stop, bool maximised);
    ~CDlgInstallProgress() override;

    // The installer's thread is suspended while the stop question is open.
    void SetInstallerThread(HANDLE thread) override;
    bool SetItemLine(const std::wstring& text) override;
    void SetCounterLine(const std::wstring& text) override;
    void SetProgress(int percent) override;
    void PlayAnimation() override;
    void StopAnimation() override;
    // Keeps the window in front meanwhile.
    bool PumpMessages() override;
    void Dismiss() override;

protected:
    bool OnInitDialog() override;
    // Enter without a focused button arrives as OK; the window has no OK and stays.
    void OnOK() override {}
    void OnCancel() override;
    void OnSize(UINT type, int width, int height) override;

private:
    void PlaceWindow();
    void RaiseStopRequest(int request);
    void TellStopAsked();
    void BringToFront();

    CStatic m_stcItemLine;
    CStatic m_stcCounterLine;
    CAnimateCtrl m_animation;
    CProgressCtrl m_progress;
    std::wstring m_strItemLine;
    std::wstring m_strCounterLine;
    StopChannel m_stop;
    bool m_bMaximised;
    HANDLE m_hInstallerThread = nullptr;
    bool m_bAskingToStop = false;
};

// The windows of the runs of this start: maximised unless it was started with "/NB".
InstallProgressFactory InstallProgressWindows(const StartRecord& start);
