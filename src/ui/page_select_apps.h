#pragma once
#include "ui/wizard_page.h"

class CPageSelectApps : public CWizardPage {
public:
    CPageSelectApps();
};
