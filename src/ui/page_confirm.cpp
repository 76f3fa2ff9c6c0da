#include "ui/page_confirm.h"

CPageConfirm::CPageConfirm() : CWizardPage(107) {}
