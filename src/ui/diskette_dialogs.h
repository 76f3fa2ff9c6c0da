#pragma once
// The two windows of the diskette preparation: the progress window shown while the diskette is
// prepared, and the dialog that reports the prepared diskette and offers to restart from it.
#include "framework/controls.h"
#include "framework/dialog.h"
#include "records/machine_record.h"
#include "records/offer_record.h"

#include <string>

// The flow's cancel state as the progress window sets it.
enum DisketteCancelState { DisketteGoOn = 0, DisketteStopRequested = 2 };

// Modeless; shows itself at once. Cancel asks "Are you sure you want to exit?": OK leaves the
// window open with the cancel state set (the flow closes it), Cancel closes the window and the
// flow goes on.
class CDlgDisketteProgress : public CDialog {
public:
    // `cancelState` belongs to the flow and outlives the window.
    explicit CDlgDisketteProgress(int* cancelState);

    // Creates the window and lets it paint before the flow goes on.
    bool Open();
    // Serves the messages waiting for this thread's windows; false when the application is
    // quitting (WM_QUIT is posted again for the caller).
    static bool PumpPendingMessages();
    void Close();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    int* m_pCancelState;
};

// Modal. Tells the user the diskette is prepared and lets them restart from it (Install, result
// 6) or leave it for later (Exit, result 7).
class CDlgCustomRestart : public CDialog {
public:
    enum Result { ResultInstall = 6, ResultExit = 7 };

    CDlgCustomRestart(const MachineRecord& machine, const OfferRecord& offer);

    // "factory", "custom" or "operating": the word the dialog's two texts are formatted with.
    static std::wstring InstallWord(int installType);
    // The restart hint for the install type, or the wrong-machine text when the CD is not for
    // this machine.
    static std::wstring MessageText(const MachineRecord& machine, const OfferRecord& offer);

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    void OnCancel() override { EndDialog(ResultExit); }

private:
    void OnInstall();

    const MachineRecord& m_machine;
    const OfferRecord& m_offer;
    CWindow m_btnInstall;
    std::wstring m_strMessage;
};
