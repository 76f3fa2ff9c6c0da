#include "ui/page_select_partitions.h"

CPageSelectPartitions::CPageSelectPartitions() : CWizardPage(103) {}
