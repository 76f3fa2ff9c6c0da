#include "ui/page_select_apps.h"

CPageSelectApps::CPageSelectApps() : CWizardPage(102) {}
