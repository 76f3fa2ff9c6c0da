#pragma once
// The Configuration Builder's partition page: how the hard disk is partitioned and formatted.
// The choice reaches the script writers through the catalogue's Partitions.
#include "ui/wizard_page.h"

struct OfferRecord;

class CPageSelectPartitions : public CWizardPage {
public:
    explicit CPageSelectPartitions(OfferRecord& offer);

    static constexpr int kNoSelection = -1;
    // 0 two partitions, 1 one partition, 2 the existing partitions; kNoSelection until the user
    // chooses, when the catalogue's choice is not shown on this system.
    int m_nSelection = 0;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override;
    LRESULT OnWizardNext() override;
    bool OnButtonClicked(int id) override;

private:
    int CheckedSelection() const;
    // Back, and Next once a radio is checked.
    DWORD Buttons() const;

    OfferRecord& m_offer;
};
