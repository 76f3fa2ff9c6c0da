#pragma once
#include "ui/wizard_page.h"

class CPageSelectPartitions : public CWizardPage {
public:
    CPageSelectPartitions();
};
