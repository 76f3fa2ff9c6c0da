/*
 * Fills the About box: AboutFactsOf gathers the model, the catalogue's version and the four-part
 * program version. OnInitDialog formats them through string-table templates into three controls,
 * and its members keep the strings shown.
 */
#include "ui/about_dialog.h"

#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/start_record.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"

AboutFacts AboutFactsOf(const StartRecord& start, const MachineRecord& machine, const OfferRecord& offer)
{
    return {machine.m_strModel, offer.m_catalogue.Version, start.m_wVersion};
}

CDlgAbout::CDlgAbout(const AboutFacts& facts) : CDialog(IDD_ABOUT), m_facts(facts) {}

bool CDlgAbout::OnInitDialog()
{
    // In drive-C mode the product title also becomes the window's caption; otherwise the caption
    // stays as the dialog resource has it.
    if (Modes().DriveCMode) {
        m_strProduct = ResourceString(IDS_APP_TITLE_DRIVE_C);
        SetText(m_strProduct);
    } else {
        m_strProduct = ResourceString(IDS_APP_TITLE);
    }
    m_strModelLine = Format(ResourceString(IDS_ABOUT_MODEL_VERSION), m_facts.model, m_facts.catalogueVersion);
    const std::array<uint16_t, 4>& version = m_facts.programVersion;
    // Each 16-bit part is widened to unsigned before formatting, e.g. {1, 2, 0, 7} fills the
    // template with 1, 2, 0 and 7.
    m_strVersionLine = Format(ResourceString(IDS_ABOUT_VERSION), unsigned(version[0]), unsigned(version[1]),
                              unsigned(version[2]), unsigned(version[3]));
    SetItemText(IDC_ABOUT_MODEL, m_strModelLine);
    SetItemText(IDC_ABOUT_PRODUCT, m_strProduct);
    SetItemText(IDC_ABOUT_VERSION, m_strVersionLine);
    return true;
}
