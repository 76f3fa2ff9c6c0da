#pragma once
#include "ui/wizard_page.h"

class CPageSelectAppsType : public CWizardPage {
public:
    CPageSelectAppsType();
};
