#pragma once
// The last page of the automatic applications install: the items about to be installed.
#include "framework/controls.h"
#include "framework/list_ctrl.h"
#include "ui/owned_font.h"
#include "ui/wizard_page.h"

#include <string>

struct OfferRecord;

class CPageConfirmApps : public CWizardPage {
public:
    explicit CPageConfirmApps(const OfferRecord& offer);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override { return ConfirmExit(); }

private:
    CImageList m_images;
    OwnedFont m_headingFont;
    const OfferRecord& m_offer;
};
