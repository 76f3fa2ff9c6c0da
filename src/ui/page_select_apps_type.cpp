#include "ui/page_select_apps_type.h"

#include "framework/controls.h"
#include "records/offer_record.h"
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "ui/wizard_install.h"

namespace {
// The headings' height in pixels at 96 dots per inch; as tall beside the text at every scale.
constexpr int kHeadingHeight = 16;
} // namespace

CPageSelectAppsType::CPageSelectAppsType(OfferRecord& offer) : CWizardPage(IDD_SELECT_APPS_TYPE), m_offer(offer)
{
    EnableContextHelp();
}

bool CPageSelectAppsType::OnInitDialog()
{
    m_headingAutomatic = GetItem(IDC_AUTOMATIC_HEADING);
    m_headingManual = GetItem(IDC_MANUAL_HEADING);
    CheckRadioButton(m_hWnd, IDC_AUTOMATIC_INSTALL, IDC_MANUAL_INSTALL,
                     m_nSelection == 0 ? IDC_AUTOMATIC_INSTALL : IDC_MANUAL_INSTALL);
    return true;
}

bool CPageSelectAppsType::OnSetActive()
{
    ActivateWizardPage(m_pWizard->PageTitle(IDS_TITLE_APPS_INSTALL), PSWIZB_BACK | PSWIZB_NEXT);
    OwnedFont font = FontWithHeight(m_headingAutomatic.GetFont(), ScaleToScreen(kHeadingHeight));
    m_headingAutomatic.SetFont(font.get());
    m_headingManual.SetFont(font.get());
    // The old font goes only after neither heading uses it any more.
    m_headingFont = std::move(font);
    return true;
}

LRESULT CPageSelectAppsType::OnWizardNext()
{
    m_nSelection = IsItemChecked(IDC_MANUAL_INSTALL) ? 1 : 0;
    AppendPage(m_pWizard->m_pageSelectApps);
    m_offer.m_bAppsInstalledInWizard = m_nSelection == 1;
    return 0;
}
