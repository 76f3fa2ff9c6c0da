#pragma once
// The Configuration Builder's partition page: how the hard disk is partitioned and formatted.
// The choice reaches the script writers through the catalogue's Partitions.
#include "ui/wizard_page.h"

class CPageSelectPartitions : public CWizardPage {
public:
    CPageSelectPartitions();

    // 0 two partitions, 1 one partition, 2 the existing partitions.
    int m_nSelection = 0;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override;
    LRESULT OnWizardNext() override;

private:
    int FirstOfferedSelection() const;
};
