/*
 * Builds the install wizard's sheet from seven pages that share the start, machine and offer
 * records. It points each page back at the sheet and runs the sheet modally with only the
 * install-type page added. Window titles join the application title with the machine model.
 */
#include "ui/wizard_install.h"

#include "framework/format.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "records/machine_record.h"

CWizardInstall::CWizardInstall(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer)
    : m_pageSelectType(start, machine, offer),
      m_pageSelectAppsType(offer),
      m_pageSelectApps(start, machine, offer),
      m_pageSelectPartitions(offer),
      m_pageDiskette(offer),
      m_pageConfirm(offer),
      m_pageConfirmApps(offer),
      m_machine(machine)
{
    // Each page needs its sheet before it is shown, because activation and AppendPage both go
    // through m_pWizard, which starts as nullptr.
    for (CWizardPage* page : {static_cast<CWizardPage*>(&m_pageSelectType), static_cast<CWizardPage*>(&m_pageSelectAppsType),
                              static_cast<CWizardPage*>(&m_pageSelectApps), static_cast<CWizardPage*>(&m_pageSelectPartitions),
                              static_cast<CWizardPage*>(&m_pageDiskette), static_cast<CWizardPage*>(&m_pageConfirm),
                              static_cast<CWizardPage*>(&m_pageConfirmApps)})
        page->SetWizard(this);
}

std::wstring CWizardInstall::BaseTitle() const
{
    const std::wstring& title = CWinApp::Current()->m_strTitle;
    // With no model known, the title is the application title alone, without a trailing " - ".
    if (m_machine.m_strModel.empty())
        return title;
    return Format(L"%s - %s", title, m_machine.m_strModel);
}

// The string resource is a format string whose one argument receives the base title.
std::wstring CWizardInstall::PageTitle(UINT id) const { return Format(ResourceString(id), BaseTitle()); }

INT_PTR CWizardInstall::Run()
{
    AddPage(&m_pageSelectType);
    // Any other result, including a failure to show the sheet, becomes IDCANCEL, so callers see
    // only two outcomes.
    return DoModal() == ID_WIZFINISH ? ID_WIZFINISH : IDCANCEL;
}

INT_PTR RunInstallWizard(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer)
{
    CWizardInstall wizard(start, machine, offer);
    return wizard.Run();
}
