#pragma once
#include "ui/wizard_page.h"

class CPageConfirmApps : public CWizardPage {
public:
    CPageConfirmApps();
};
