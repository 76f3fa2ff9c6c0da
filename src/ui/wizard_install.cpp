#include "ui/wizard_install.h"

#include "app/install_app.h"
#include "framework/format.h"
#include "framework/string_table.h"

CWizardInstall::CWizardInstall()
{
    for (CWizardPage* page : {static_cast<CWizardPage*>(&m_pageSelectType), static_cast<CWizardPage*>(&m_pageSelectAppsType),
                              static_cast<CWizardPage*>(&m_pageSelectApps), static_cast<CWizardPage*>(&m_pageSelectPartitions),
                              static_cast<CWizardPage*>(&m_pageDiskette), static_cast<CWizardPage*>(&m_pageConfirm),
                              static_cast<CWizardPage*>(&m_pageConfirmApps)})
        page->SetWizard(this);
}

std::wstring CWizardInstall::BaseTitle() const
{
    const CInstallApp& app = CInstallApp::Get();
    if (app.m_strModel.empty())
        return app.m_strTitle;
    return Format(L"%s - %s", app.m_strTitle, app.m_strModel);
}

std::wstring CWizardInstall::PageTitle(UINT id) const { return Format(ResourceString(id), BaseTitle()); }

INT_PTR CWizardInstall::Run()
{
    AddPage(&m_pageSelectType);
    return DoModal() == ID_WIZFINISH ? ID_WIZFINISH : IDCANCEL;
}

INT_PTR RunInstallWizard(CInstallApp&)
{
    CWizardInstall wizard;
    return wizard.Run();
}
