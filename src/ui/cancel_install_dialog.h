#pragma once
// The question Cancel in the progress window asks: stop now, stop after the current item, or go on.
#include "framework/controls.h"
#include "framework/dialog.h"

class CDlgCancelInstall : public CDialog {
public:
    // What DoModal returns.
    enum Answer { StopNow = IDYES, StopAfterItem = IDNO, GoOn = IDCANCEL };

    CDlgCancelInstall();
    ~CDlgCancelInstall() override;

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;

private:
    void OnYes();

    CStatic m_stcIcon;
};
