#include "ui/about_dialog.h"

#include "app/install_app.h"
#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"

CDlgAbout::CDlgAbout() : CDialog(IDD_ABOUT), m_pApp(&CInstallApp::Get()) {}

bool CDlgAbout::OnInitDialog()
{
    if (Modes().DriveCMode) {
        m_strProduct = ResourceString(IDS_APP_TITLE_DRIVE_C);
        SetText(m_strProduct);
    } else {
        m_strProduct = ResourceString(IDS_APP_TITLE);
    }
    m_strModelLine = Format(ResourceString(IDS_ABOUT_MODEL_VERSION), m_pApp->m_strModel, m_pApp->m_catalogue.Version);
    const std::array<uint16_t, 4>& version = m_pApp->m_wVersion;
    m_strVersionLine = Format(ResourceString(IDS_ABOUT_VERSION), unsigned(version[0]), unsigned(version[1]),
                              unsigned(version[2]), unsigned(version[3]));
    SetItemText(IDC_ABOUT_MODEL, m_strModelLine);
    SetItemText(IDC_ABOUT_PRODUCT, m_strProduct);
    SetItemText(IDC_ABOUT_VERSION, m_strVersionLine);
    return true;
}
