#include "ui/page_select_type.h"

CPageSelectType::CPageSelectType() : CWizardPage(101) {}
