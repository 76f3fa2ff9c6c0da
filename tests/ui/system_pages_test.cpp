// The partition and diskette pages: the partition choices by the catalogue's operating system,
// the original default marked, the choice written to the catalogue; the diskette page's texts.
#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "support/window_driver.h"
#include "wizard_fixture.h"

#include <set>

namespace {

const wchar_t kTwo[] = L"Two partitions";
const wchar_t kOne[] = L"One partition";
const wchar_t kExisting[] = L"Use existing partitions";
const wchar_t kTwoText[] = L"Drive C: will be FAT16 up to 2 gigabytes\nDrive D: will be %s  beyond 2 gigabytes\nALL FILES WILL BE DELETED!";
const wchar_t kOneText[] = L"Drive C: will be %s\nALL FILES WILL BE DELETED!";

// The expected caption of a radio the page marks as its original default: the plain caption put
// into the IDS_PARTITION_ORIGINAL_DEFAULT pattern, so the expectations follow whatever that
// resource says.
std::wstring Original(const std::wstring& caption) { return Format(ResourceString(IDS_PARTITION_ORIGINAL_DEFAULT), caption); }

// Page selectors for RunWizardFrom, which calls them on each newly built wizard to pick the only
// page the sheet shows.
CWizardPage& PartitionPage(CWizardInstall& wizard) { return wizard.m_pageSelectPartitions; }
CWizardPage& DisketteTestPage(CWizardInstall& wizard) { return wizard.m_pageDiskette; }

// A record of the partition page taken while it is open, so the comparisons can run after the
// wizard has closed and the controls are gone.
struct PartitionView {
    std::set<int> visible;
    std::wstring two, one, existing, twoText, oneText;
    // The id of the checked radio, or 0 when none of the three reads checked.
    int checked = 0;
};

PartitionView ReadPartitions(HWND sheet)
{
    PartitionView view;
    for (int id : {IDC_PART_TWO, IDC_PART_ONE, IDC_PART_EXISTING, IDC_PART_TWO_TEXT, IDC_PART_ONE_TEXT, IDC_PART_EXISTING_TEXT}) {
        if (ControlVisible(sheet, id))
            view.visible.insert(id);
    }
    // The radios are read in order, and a later checked one would overwrite an earlier, so
    // `checked` ends as the last checked id or stays 0.
    for (int id : {IDC_PART_TWO, IDC_PART_ONE, IDC_PART_EXISTING})
        if (SendMessageW(FindControl(sheet, id), BM_GETCHECK, 0, 0) == BST_CHECKED)
            view.checked = id;
    // Only the two-partition and one-partition descriptions are read as text; the
    // existing-partitions description counts only through `visible`.
    view.two = ControlText(sheet, IDC_PART_TWO);
    view.one = ControlText(sheet, IDC_PART_ONE);
    view.existing = ControlText(sheet, IDC_PART_EXISTING);
    view.twoText = ControlText(sheet, IDC_PART_TWO_TEXT);
    view.oneText = ControlText(sheet, IDC_PART_ONE_TEXT);
    return view;
}

// Each case sets the catalogue's system name, its DisablePartition value and the preselected
// m_nPartitions, opens the partition page alone, records it and cancels. The case then pins which
// controls show, which caption carries the default mark, the file system named in each description
// and the radio checked.
TEST_F(WizardTest, PartitionChoicesFollowTheCataloguesSystem)
{
    // For Windows XP, 2000 and Vista, the description read from the two-partition text control is
    // expected to be this resource string rather than kTwoText.
    const std::wstring fat32Single = ResourceString(IDS_PARTITION_FAT32_SINGLE);
    // Hidden controls show the user nothing: their texts read as empty.
    const std::set<int> all = {1049, 1050, 1051, 1073, 1074, 1075};
    // Each of these sets leaves two of the six ids out of `all`: noExisting goes with an empty
    // existing-partitions caption, noTwo with an empty two-partitions caption.
    const std::set<int> noExisting = {1049, 1050, 1073, 1074};
    const std::set<int> noTwo = {1050, 1051, 1074, 1075};
    struct Case {
        const wchar_t* system;
        const wchar_t* disablePartition;
        // The value put in app.m_nPartitions before the page opens.
        int partitions;
        std::set<int> visible;
        std::wstring two, one, existing, twoText, oneText;
        // The radio id expected checked, 0 when none is; it also decides whether Next must be
        // enabled.
        int checked;
        const wchar_t* screenshot;
    } cases[] = {
        {L"Windows XP", L"", 2, noExisting, Original(kOne), kOne, L"", fat32Single, Format(kOneText, L"NTFS"), 1049,
         L"page_partitions_xp"},
        {L"Windows 2000", L"1", 1, noExisting, kOne, Original(kOne), L"", fat32Single, Format(kOneText, L"NTFS"), 1050,
         nullptr},
        // The existing partitions are not offered here: nothing is chosen unseen, the user chooses.
        {L"Windows Vista", L"", 0, noExisting, kOne, kOne, L"", fat32Single, Format(kOneText, L"NTFS"),
         0, L"page_partitions_unchosen"},
        {L"Windows NT 4.0", L"", 2, noExisting, Original(kTwo), kOne, L"", Format(kTwoText, L"NTFS"),
         Format(kOneText, L"NTFS"), 1049, nullptr},
        {L"Windows 98", L"", 0, all, kTwo, kOne, Original(kExisting), Format(kTwoText, L"FAT32"),
         Format(kOneText, L"FAT32"), 1051, L"page_partitions_98"},
        {L"Windows 98", L"1", 1, noTwo, L"", Original(kOne), kExisting, L"",
         Format(kOneText, L"FAT32"), 1050, L"page_partitions_disabled"},
        // Two partitions are disabled on this CD: never chosen unseen, and nothing in its place.
        {L"Windows Me", L"1", 2, noTwo, L"", kOne, kExisting, L"",
         Format(kOneText, L"FAT32"), 0, nullptr},
        {L"Windows 98", L"yes", 2, all, Original(kTwo), kOne, kExisting, Format(kTwoText, L"FAT32"),
         Format(kOneText, L"FAT32"), 1049, nullptr},
        // The names are compared exactly.
        {L"windows xp", L"", 1, all, kTwo, Original(kOne), kExisting, Format(kTwoText, L"FAT32"),
         Format(kOneText, L"FAT32"), 1050, nullptr},
        {L"Windows 98", L"", 7, all, kTwo, kOne, kExisting, Format(kTwoText, L"FAT32"), Format(kOneText, L"FAT32"), 1049,
         nullptr},
    };
    // Traced through the table: Windows 98 with 0 shows all six controls, marks the
    // existing-partitions caption and checks it. With 7, no caption carries the mark and the first
    // radio is checked. DisablePartition "yes" gives the same view as an empty value, while "1"
    // leaves the two-partitions caption empty. Windows Me with "1" and 2 checks nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.system) + L" / " + c.disablePartition + L" / " +
                                            std::to_wstring(c.partitions)));
        // The three inputs go on the shared app before each run, since RunWizardFrom builds a new
        // wizard from app every time.
        app.m_catalogue.OperatingSystemType = c.system;
        app.m_catalogue.DisablePartition = c.disablePartition;
        app.m_nPartitions = c.partitions;
        PartitionView view;
        // A failed ASSERT inside the callback ends only the callback; the fixture then closes the
        // wizard, and the comparisons below still run on whatever was recorded.
        INT_PTR result = RunWizardFrom(PartitionPage, [&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, IDC_PART_ONE));
            // Next waits for a choice when none is shown checked.
            ASSERT_TRUE(ShowsButtons(sheet, c.checked ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK));
            view = ReadPartitions(sheet);
            if (c.screenshot) {
                EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, c.screenshot));
            }
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            // Cancel raises an exit question; answering it with IDOK is what lets the wizard
            // return IDCANCEL.
            ASSERT_TRUE(AnswerMessageBox(L"Are you sure you want to exit?", IDOK).window);
        }, TitleOf(IDS_TITLE_CONFIG_BUILDER));
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(c.visible, view.visible);
        EXPECT_EQ(c.two, view.two);
        EXPECT_EQ(c.one, view.one);
        EXPECT_EQ(c.existing, view.existing);
        EXPECT_EQ(c.twoText, view.twoText);
        EXPECT_EQ(c.oneText, view.oneText);
        EXPECT_EQ(c.checked, view.checked);
    }
}

// The radios form one group: a click on one unchecks the others, and Next takes the last one
// clicked. Clicked in every order that ends on each radio, and from a page where nothing was
// preselected.
TEST_F(WizardTest, PartitionChoiceIsTheRadioClickedLast)
{
    // Windows 98 with no DisablePartition value is the first test's case that shows all three
    // radios.
    app.m_catalogue.OperatingSystemType = L"Windows 98";
    const int radios[] = {IDC_PART_TWO, IDC_PART_ONE, IDC_PART_EXISTING};
    struct Case {
        int preselectedPartitions;  // 7: none preselected
        std::vector<int> clicks;
        int partitions;
    } cases[] = {
        {2, {IDC_PART_ONE, IDC_PART_EXISTING, IDC_PART_TWO}, 2},
        {0, {IDC_PART_TWO, IDC_PART_EXISTING, IDC_PART_ONE}, 1},
        {1, {IDC_PART_TWO, IDC_PART_ONE, IDC_PART_EXISTING}, 0},
        {0, {IDC_PART_TWO}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partitions);
        // With -1 written first, a run in which Next stores nothing fails the final comparison,
        // since every case expects 0, 1 or 2.
        app.m_catalogue.Partitions = -1;
        app.m_nPartitions = c.preselectedPartitions;
        INT_PTR result = RunWizardFrom(PartitionPage, [&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, IDC_PART_ONE));
            // After each click every radio is polled until only the clicked one reads checked.
            // Traced: the clicks two, existing, one must end with 1 stored, and one, two, existing
            // with 0.
            for (int radio : c.clicks) {
                ASSERT_TRUE(PressButton(sheet, radio));
                for (int other : radios) {
                    LRESULT wanted = other == radio ? BST_CHECKED : BST_UNCHECKED;
                    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(FindControl(sheet, other), BM_GETCHECK, 0, 0) == wanted; }))
                        << "radio " << other << " after a click on " << radio;
                }
            }
            ASSERT_TRUE(ShowsButtons(sheet, PSWIZB_BACK | PSWIZB_NEXT));
            // Next leads to the diskette page, and Finish there ends the wizard with ID_WIZFINISH;
            // only after that is the stored count compared.
            ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));
            ASSERT_TRUE(ShowsControl(sheet, IDC_DISKETTE_HEADING));
            ASSERT_TRUE(ShowsButtons(sheet, PSWIZB_BACK | PSWIZB_FINISH));
            ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        }, TitleOf(IDS_TITLE_CONFIG_BUILDER));
        EXPECT_EQ(ID_WIZFINISH, result);
        EXPECT_EQ(c.partitions, app.m_catalogue.Partitions);
    }
}

TEST_F(WizardTest, DisketteSaysWhatHappensForEachInstallType)
{
    // The shared heading of the restore, builder and reinstall cases; in the builder, CBCD or CTO
    // mode replaces both heading and body with the components texts.
    const std::wstring insert = ResourceString(IDS_DISKETTE_HEADING_INSERT);
    struct Case {
        const char* name;
        int installType;
        bool cbcd, cto;
        UINT title;
        std::wstring heading, body;
        // The help context the diskette page is expected to hold for that install type.
        UINT help;
        const wchar_t* screenshot;
    } cases[] = {
        {"restore", InstallRestore, false, false, IDS_TITLE_RESTORE_DEFAULT, insert,
         Format(ResourceString(IDS_DISKETTE_WARNING_RESTORE), L"factory"), 152, L"page_diskette_restore"},
        {"builder", InstallBuilder, false, false, IDS_TITLE_CONFIG_BUILDER, insert,
         Format(ResourceString(IDS_DISKETTE_WARNING_CUSTOM), L"custom"), 105, L"page_diskette_builder"},
        {"builder, CBCD", InstallBuilder, true, false, IDS_TITLE_CONFIG_BUILDER,
         ResourceString(IDS_DISKETTE_HEADING_COMPONENTS), ResourceString(IDS_DISKETTE_BODY_COMPONENTS), 105,
         L"page_diskette_components"},
        {"builder, CTO", InstallBuilder, false, true, IDS_TITLE_CONFIG_BUILDER,
         ResourceString(IDS_DISKETTE_HEADING_COMPONENTS), ResourceString(IDS_DISKETTE_BODY_COMPONENTS), 105, nullptr},
        {"reinstall", InstallReinstall, false, false, IDS_TITLE_REINSTALL_OS, insert,
         Format(ResourceString(IDS_DISKETTE_WARNING_REINSTALL), L"operating"), 112, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Modes() is shared global state, so each case sets both flags rather than relying on the
        // previous case.
        Modes().CBCDMode = c.cbcd;
        Modes().CTOMode = c.cto;
        app.m_nInstallType = c.installType;
        std::wstring heading, body;
        INT_PTR result = RunWizardFrom(DisketteTestPage, [&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, IDC_DISKETTE_HEADING));
            ASSERT_TRUE(ShowsButtons(sheet, PSWIZB_BACK | PSWIZB_FINISH));
            heading = ControlText(sheet, IDC_DISKETTE_HEADING);
            body = ControlText(sheet, IDC_DISKETTE_BODY);
            if (c.screenshot) {
                EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, c.screenshot));
            }
            ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        }, TitleOf(c.title));
        EXPECT_EQ(ID_WIZFINISH, result);
        EXPECT_EQ(c.heading, heading);
        EXPECT_EQ(c.body, body);
        // `wizard` still holds the last wizard RunWizardFrom built, so its page can be read after
        // the run.
        EXPECT_EQ(c.help, wizard->m_pageDiskette.m_nHelpContext);
    }
}

} // namespace
