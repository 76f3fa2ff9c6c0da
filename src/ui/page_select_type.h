#pragma once
#include "ui/wizard_page.h"

class CPageSelectType : public CWizardPage {
public:
    CPageSelectType();
};
