/*
 * The last page of the system installs. TextsFor picks the page title, heading, body and help
 * context from the install type. Each time the page is shown, OnSetActive writes them out and
 * offers Back and Finish.
 */
#include "ui/page_diskette.h"

#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "records/offer_record.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "ui/wizard_install.h"

namespace {

struct DisketteTexts {
    UINT title;
    std::wstring heading;
    std::wstring body;
    UINT help;
};

// The word passed to Format fills the warning string's placeholder. Every type other than restore
// and reinstall takes the default branch, and in CBCD or CTO mode it gets the component texts,
// which carry no diskette warning.
DisketteTexts TextsFor(int installType)
{
    std::wstring insert = ResourceString(IDS_DISKETTE_HEADING_INSERT);
    switch (installType) {
    case InstallRestore:
        return {IDS_TITLE_RESTORE_DEFAULT, insert, Format(ResourceString(IDS_DISKETTE_WARNING_RESTORE), L"factory"), 152};
    case InstallReinstall:
        return {IDS_TITLE_REINSTALL_OS, insert, Format(ResourceString(IDS_DISKETTE_WARNING_REINSTALL), L"operating"),
                112};
    default:
        if (Modes().CBCDMode || Modes().CTOMode)
            return {IDS_TITLE_CONFIG_BUILDER, ResourceString(IDS_DISKETTE_HEADING_COMPONENTS),
                    ResourceString(IDS_DISKETTE_BODY_COMPONENTS), 105};
        return {IDS_TITLE_CONFIG_BUILDER, insert, Format(ResourceString(IDS_DISKETTE_WARNING_CUSTOM), L"custom"), 105};
    }
}

} // namespace

CPageDiskette::CPageDiskette(const OfferRecord& offer) : CWizardPage(IDD_PAGE_DISKETTE), m_offer(offer) {}

bool CPageDiskette::OnSetActive()
{
    // The texts are worked out again on every activation, so they follow the current install type.
    DisketteTexts texts = TextsFor(m_offer.m_nInstallType);
    m_nHelpContext = texts.help;
    SetItemText(IDC_DISKETTE_HEADING, texts.heading);
    SetItemText(IDC_DISKETTE_BODY, texts.body);
    ActivateWizardPage(m_pWizard->PageTitle(texts.title), PSWIZB_BACK | PSWIZB_FINISH);
    return true;
}
