#include "ui/page_diskette.h"

CPageDiskette::CPageDiskette() : CWizardPage(105) {}
