#pragma once
// Automatic or manual applications install: the choice goes to m_bAppsInstalledInWizard and Next
// leads to the item choice.
#include "ui/owned_font.h"
#include "ui/wizard_page.h"

struct OfferRecord;

class CPageSelectAppsType : public CWizardPage {
public:
    explicit CPageSelectAppsType(OfferRecord& offer);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override { return ConfirmExit(); }
    LRESULT OnWizardNext() override;

private:
    CWindow m_headingAutomatic;
    CWindow m_headingManual;
    // 0 automatic, 1 manual; kept while the wizard runs, so the page shows it again after Back.
    int m_nSelection = 0;
    OwnedFont m_headingFont;
    OfferRecord& m_offer;
};
