#include "ui/page_select_apps_type.h"

CPageSelectAppsType::CPageSelectAppsType() : CWizardPage(144) {}
