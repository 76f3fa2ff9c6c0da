#pragma once
// Makes the user confirm a restore or a reinstall explicitly: Finish or Next becomes available
// only after the Confirm button.
#include "ui/font_static.h"
#include "ui/wizard_page.h"

struct OfferRecord;

class CPageConfirm : public CWizardPage {
public:
    explicit CPageConfirm(const OfferRecord& offer);

    UINT m_nTitleId = 0;
    UINT m_nWarningId = 0;
    // The help context of a start from the CD and of one from a diskette.
    UINT m_nHelpCD = 0;
    UINT m_nHelpDiskette = 0;
    UINT m_nHelpContext = 0;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    bool OnButtonClicked(int id) override;

private:
    CFontStatic m_warning;
    const OfferRecord& m_offer;
};
