/*
 * Confirms a restore or a reinstall. OnInitDialog picks the title, warning and help contexts by
 * install type. Each time the page is shown, OnSetActive formats the warning with the name of the
 * forward button: from a CD, Finish is shown but disabled; otherwise only Back is available. The
 * Confirm button then enables Finish or Next, and Next appends the diskette page.
 */
#include "ui/page_confirm.h"

#include "framework/format.h"
#include "framework/string_table.h"
#include "records/offer_record.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "ui/wizard_install.h"

CPageConfirm::CPageConfirm(const OfferRecord& offer) : CWizardPage(IDD_PAGE_CONFIRM), m_offer(offer) {}

bool CPageConfirm::OnInitDialog()
{
    // Every install type other than restore gets the reinstall texts.
    if (m_offer.m_nInstallType == InstallRestore) {
        m_nTitleId = IDS_TITLE_RESTORE_DEFAULT;
        m_nWarningId = IDS_CONFIRM_RESTORE_WARNING;
        m_nHelpCD = 106;
        m_nHelpDiskette = 109;
    } else {
        m_nTitleId = IDS_TITLE_REINSTALL_OS;
        m_nWarningId = IDS_CONFIRM_REINSTALL_WARNING;
        m_nHelpCD = 110;
        m_nHelpDiskette = 111;
    }
    m_warning.Subclass(GetItem(IDC_CONFIRM_WARNING));
    m_warning.SetFont(120, L"Arial");
    return true;
}

bool CPageConfirm::OnSetActive()
{
    bool fromCD = m_offer.StartsFromCD();
    std::wstring warning = Format(ResourceString(m_nWarningId), fromCD ? L"Finish" : L"Next");
    ActivateWizardPage(m_pWizard->PageTitle(m_nTitleId),
                       fromCD ? PSWIZB_BACK | PSWIZB_DISABLEDFINISH : PSWIZB_BACK);
    m_warning.SetText(warning);
    // The help context is picked again on each activation, because the start medium decides it.
    m_nHelpContext = fromCD ? m_nHelpCD : m_nHelpDiskette;
    return true;
}

bool CPageConfirm::OnButtonClicked(int id)
{
    if (id != IDC_CONFIRM_BUTTON)
        return CWizardPage::OnButtonClicked(id);
    m_pWizard->SetWizardButtons(m_offer.StartsFromCD() ? PSWIZB_BACK | PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

bool CPageConfirm::OnQueryCancel() { return ConfirmExit(); }

// Going back releases the warning's font. Returning 0 lets the property sheet move to the previous
// page.
LRESULT CPageConfirm::OnWizardBack()
{
    m_warning.ReleaseFont();
    return 0;
}

LRESULT CPageConfirm::OnWizardNext()
{
    AppendPage(m_pWizard->m_pageDiskette);
    return 0;
}
