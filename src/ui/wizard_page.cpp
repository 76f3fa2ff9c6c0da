/*
 * Gives wizard pages their shared behaviour. Activation sets the sheet's title and buttons and
 * trims every page after this one. Pages can append their successor. The exit question returns
 * true on OK, and a right click on a control opens help.
 */
#include "ui/wizard_page.h"

#include "framework/prompt.h"
#include "resources/string_ids.h"
#include "ui/help.h"
#include "ui/wizard_install.h"

CWizardPage::CWizardPage(UINT templateId) : CPropertyPage(templateId) {}

void CWizardPage::ActivateWizardPage(const std::wstring& title, DWORD buttons)
{
    m_pWizard->SetTitle(title);
    m_pWizard->SetWizardButtons(buttons);
    int own = m_pWizard->GetPageIndex(this);
    // Walking down from the last index keeps the indexes of pages still to remove valid. A
    // negative own index removes nothing.
    for (int index = m_pWizard->GetPageCount() - 1; own >= 0 && index > own; --index)
        m_pWizard->RemovePage(index);
}

void CWizardPage::AppendPage(CWizardPage& next) { m_pWizard->AddPage(&next); }

bool CWizardPage::ConfirmExit() { return PromptString(MB_OKCANCEL | MB_ICONQUESTION, IDS_CONFIRM_EXIT) == IDOK; }

INT_PTR CWizardPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page background itself offers no help, only its controls.
    if (message == WM_CONTEXTMENU && m_bContextHelp && reinterpret_cast<HWND>(wParam) != GetHandle()) {
        OpenHelpContents();
        return TRUE;
    }
    return CPropertyPage::OnMessage(message, wParam, lParam);
}
