#pragma once
// What every page of the install wizard shares: its sheet, the activation rule (title, buttons,
// and the path after this page forgotten), appending the next page, the exit question and
// right-click help. Each page holds the records it reads and fills.
#include "framework/property_sheet.h"

#include <string>

class CWizardInstall;

class CWizardPage : public CPropertyPage {
public:
    explicit CWizardPage(UINT templateId);

    void SetWizard(CWizardInstall* wizard) { m_pWizard = wizard; }
    CWizardInstall* GetWizard() const { return m_pWizard; }

protected:
    // Sets the sheet's title and buttons and removes every page after this one, so the sheet
    // always holds the path the user has taken. Call it from OnSetActive.
    void ActivateWizardPage(const std::wstring& title, DWORD buttons);
    // Appends the page that follows this one; Next then moves to it.
    void AppendPage(CWizardPage& next);
    // "Are you sure you want to exit?" with OK and Cancel; true when the user chose OK.
    bool ConfirmExit();
    // Pages that offer help open the help file on a right click on any of their controls.
    void EnableContextHelp() { m_bContextHelp = true; }

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWizardInstall* m_pWizard = nullptr;

private:
    bool m_bContextHelp = false;
};
