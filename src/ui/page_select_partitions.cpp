/*
 * Maps the page's three radios to the catalogue's Partitions value and back. The constructor takes
 * the starting choice from the offer. OnInitDialog relabels or hides radios by operating system
 * and drops a starting choice whose radio is hidden. Buttons enables Next only while a radio is
 * checked, and each radio click recomputes it. OnWizardNext writes the checked choice to the
 * catalogue and appends the diskette page.
 */
#include "ui/page_select_partitions.h"

#include "framework/format.h"
#include "framework/string_table.h"
#include "records/offer_record.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "ui/wizard_install.h"

namespace {

// The radios by selection.
const int kPartitionRadios[] = {IDC_PART_TWO, IDC_PART_ONE, IDC_PART_EXISTING};

// The catalogue's Partitions value for each selection, and back.
int PartitionsOfSelection(int selection) { return 2 - selection; }
// The selection is the reverse of the partitions count: 2 gives 0 (two partitions) and 0 gives 2
// (existing). Any value outside 0..2, such as -1 or 5, falls back to selection 0.
int SelectionOfPartitions(int partitions) { return partitions >= 0 && partitions <= 2 ? 2 - partitions : 0; }

// The page itself is not shown yet while it is initialised: its radios' own flag tells.
bool IsOffered(HWND radio) { return (GetWindowLongW(radio, GWL_STYLE) & WS_VISIBLE) != 0; }

} // namespace

// The starting selection comes from the offer's partition count, so an out-of-range count starts
// on two partitions.
CPageSelectPartitions::CPageSelectPartitions(OfferRecord& offer)
    : CWizardPage(IDD_PAGE_SELECT_PARTITIONS), m_nSelection(SelectionOfPartitions(offer.m_nPartitions)), m_offer(offer)
{
    EnableContextHelp();
}

bool CPageSelectPartitions::OnInitDialog()
{
    const std::wstring& system = m_offer.m_catalogue.OperatingSystemType;
    std::wstring fileSystem = L"FAT32";
    // On these systems the existing-partitions radio goes away, and the two-partition radio is
    // reused as a single FAT32 partition. The NTFS set here then fills the one-partition text at
    // the end of this method.
    if (system == L"Windows 2000" || system == L"Windows XP" || system == L"Windows Vista") {
        GetItem(IDC_PART_EXISTING).Show(SW_HIDE);
        GetItem(IDC_PART_EXISTING_TEXT).Show(SW_HIDE);
        // Two single-partition choices: FAT32 here, NTFS on the second radio.
        SetItemText(IDC_PART_TWO, GetItemText(IDC_PART_ONE));
        SetItemText(IDC_PART_TWO_TEXT, ResourceString(IDS_PARTITION_FAT32_SINGLE));
        fileSystem = L"NTFS";
    } else if (system == L"Windows NT 4.0") {
        GetItem(IDC_PART_EXISTING).Show(SW_HIDE);
        GetItem(IDC_PART_EXISTING_TEXT).Show(SW_HIDE);
        fileSystem = L"NTFS";
        // The two-partition text takes the file system through its format placeholder, so it names
        // NTFS here.
        SetItemText(IDC_PART_TWO_TEXT, Format(GetItemText(IDC_PART_TWO_TEXT), fileSystem));
    } else {
        // The catalogue can withdraw the two-partition radio. A starting selection of 0 is then
        // cleared by the visibility check below.
        if (m_offer.m_catalogue.DisablePartition == L"1") {
            GetItem(IDC_PART_TWO).Enable(false);
            GetItem(IDC_PART_TWO).Show(SW_HIDE);
            GetItem(IDC_PART_TWO_TEXT).Show(SW_HIDE);
        }
        SetItemText(IDC_PART_TWO_TEXT, Format(GetItemText(IDC_PART_TWO_TEXT), fileSystem));
    }
    SetItemText(IDC_PART_ONE_TEXT, Format(GetItemText(IDC_PART_ONE_TEXT), fileSystem));

    // The marked radio comes from the offer's count, not from m_nSelection. An out-of-range count
    // maps to radio 0, but the range test stops it from being marked as the default.
    int original = kPartitionRadios[SelectionOfPartitions(m_offer.m_nPartitions)];
    if (m_offer.m_nPartitions >= 0 && m_offer.m_nPartitions <= 2)
        SetItemText(original, Format(ResourceString(IDS_PARTITION_ORIGINAL_DEFAULT), GetItemText(original)));
    // A choice this CD does not offer is never made unseen, and no other stands in for it: a
    // wrong guess could reformat the disk. The user chooses, and Next waits for it.
    if (m_nSelection != kNoSelection && !IsOffered(GetItem(kPartitionRadios[m_nSelection])))
        m_nSelection = kNoSelection;
    // With kNoSelection every radio is left unchecked.
    for (int selection = 0; selection < 3; ++selection)
        CheckItem(kPartitionRadios[selection], selection == m_nSelection);
    return true;
}

int CPageSelectPartitions::CheckedSelection() const
{
    for (int selection = 0; selection < 3; ++selection)
        if (IsItemChecked(kPartitionRadios[selection]))
            return selection;
    return kNoSelection;
}

DWORD CPageSelectPartitions::Buttons() const
{
    // Reads the radios rather than m_nSelection, so Next follows what is checked on screen.
    return CheckedSelection() == kNoSelection ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT;
}

bool CPageSelectPartitions::OnSetActive()
{
    ActivateWizardPage(m_pWizard->PageTitle(IDS_TITLE_CONFIG_BUILDER), Buttons());
    return true;
}

bool CPageSelectPartitions::OnButtonClicked(int id)
{
    for (int radio : kPartitionRadios)
        if (id == radio) {
            m_pWizard->SetWizardButtons(Buttons());
            return true;
        }
    return CWizardPage::OnButtonClicked(id);
}

bool CPageSelectPartitions::OnQueryCancel() { return ConfirmExit(); }

LRESULT CPageSelectPartitions::OnWizardNext()
{
    int checked = CheckedSelection();
    // Returning -1 keeps the wizard on this page.
    if (checked == kNoSelection)
        return -1;
    m_nSelection = checked;
    AppendPage(m_pWizard->m_pageDiskette);
    // Maps back through the inverse, for example selection 1 stores Partitions 1 and selection 0
    // stores 2.
    m_offer.m_catalogue.Partitions = PartitionsOfSelection(m_nSelection);
    return 0;
}
