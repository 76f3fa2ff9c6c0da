#pragma once
#include "ui/wizard_page.h"

class CPageConfirm : public CWizardPage {
public:
    CPageConfirm();
};
