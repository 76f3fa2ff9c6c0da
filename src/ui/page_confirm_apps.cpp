#include "ui/page_confirm_apps.h"

CPageConfirmApps::CPageConfirmApps() : CWizardPage(108) {}
