#pragma once
// The last page of the system installs: what happens with the boot diskette, or, in CBCD and
// CTO mode, that the install starts. Finish ends the wizard.
#include "ui/wizard_page.h"

struct OfferRecord;

class CPageDiskette : public CWizardPage {
public:
    explicit CPageDiskette(const OfferRecord& offer);

    UINT m_nHelpContext = 0;

protected:
    bool OnSetActive() override;

private:
    const OfferRecord& m_offer;
};
