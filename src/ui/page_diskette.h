#pragma once
#include "ui/wizard_page.h"

class CPageDiskette : public CWizardPage {
public:
    CPageDiskette();
};
