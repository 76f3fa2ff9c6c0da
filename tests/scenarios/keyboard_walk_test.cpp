// The wizard from its first page to Finish as a user without a mouse walks it: real key presses
// only (Return, arrows, Tab, Space, Alt with a mnemonic), then what the program did with the
// choices. And the partition choice as a mouse user makes it: a click on each radio reaches the
// diskette exactly as clicked.
#include "install_scenario.h"
#include "running_wizard.h"

#include "engine/file_tree.h"
#include "framework/property_sheet.h"
#include "framework/text.h"
#include "support/removable_drive.h"
#include "resources/diskette_ids.h"
#include "resources/select_ids.h"
#include "resources/wizard_ids.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool IsChecked(HWND wizard, int radio) { return SendMessageW(FindControl(wizard, radio), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Presses the keys and waits until `effect` holds.
bool Keys(HWND window, std::initializer_list<WORD> chord, const std::function<bool()>& effect)
{
    return PressKeys(window, chord) && WaitUntil(effect, 15000);
}

// Takes an item out of the factory default: the Default Configuration leaves it unchecked.
void MakeNotFactory(InstallScenario& scenario, const std::string& name)
{
    std::wstring catalogue = scenario.cd() / L"INSTALL.INI";
    std::string text = ReadFileBytes(catalogue);
    std::string section = "[ITEM" + name + "]\r\n";
    size_t factory = text.find("Factory=yes", text.find(section));
    ASSERT_NE(std::string::npos, factory);
    text.replace(factory, 11, "Factory=no");
    ASSERT_TRUE(WriteFileBytes(catalogue, text));
}

// Leaves exactly the rows titled `titles` checked: the list reached with Tab, each row with the
// arrow keys, toggled with the space bar.
void CheckOnlyByKeys(HWND wizard, const Names& titles)
{
    HWND list = FindControl(wizard, IDC_ITEM_LIST);
    ASSERT_TRUE(list);
    ASSERT_TRUE(TabTo(wizard, list)) << "the item list is not reached with Tab";
    Names rows = ListRowTexts(list);
    ASSERT_TRUE(Keys(wizard, {VK_HOME}, [&] { return ListView_GetNextItem(list, -1, LVNI_FOCUSED) == 0; }));
    for (size_t row = 0; row < rows.size(); ++row) {
        int index = static_cast<int>(row);
        if (row > 0)
            ASSERT_TRUE(Keys(wizard, {VK_DOWN}, [&] { return ListView_GetNextItem(list, -1, LVNI_FOCUSED) == index; }));
        int wanted = std::count(titles.begin(), titles.end(), rows[row]) ? kCheckedBox : kEmptyBox;
        if (ListStateImage(list, index) != wanted)
            ASSERT_TRUE(Keys(wizard, {VK_SPACE}, [&] { return ListStateImage(list, index) == wanted; })) << Narrow(rows[row]);
    }
}

// A Configuration Builder CD whose diskette drive A: holds a diskette; FLOPPREP and the boot
// order tool on the CD.
struct BuilderCD {
    InstallScenario scenario;
    TempFolder diskette{L"diskette-a"};
    std::unique_ptr<RemovableDriveA> driveA;

    BuilderCD()
    {
        scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}, {L"B", 2, "no"}, {L"C", 3, "no"}});
        scenario.SetSystemValue("CustomSystemInstall", "yes");
        scenario.SetSystemValue("MakeDisketteCommand", "MKBOOT.BAT");
        scenario.SetSystemValue("SciFunctionSupported", "0");
        scenario.AddCDTools({L"FLOPPREP.EXE", L"PRIOA.EXE"});
        driveA = std::make_unique<RemovableDriveA>(diskette.path());
    }
};

// What the diskette tells the pre-boot install about the partitions.
void ExpectPartitionsOnDiskette(const std::wstring& diskette, int partitions)
{
    auto files = FilesIn(diskette);
    EXPECT_EQ(Utf16Bytes(L"@set PARTITIONS=" + std::to_wstring(partitions) + L"\r\n"), files[L"SETPART.BAT"]);
    // Two partitions on this system (Windows 7) are FAT32 beyond the first: the tag says so.
    EXPECT_EQ(partitions == 2, files.count(L"fat32.tag") == 1);
    std::wstring copy;
    EXPECT_TRUE(ReadUtf16File(diskette + L"\\INSTALL.INI", copy));
    EXPECT_NE(std::wstring::npos, copy.find(L"\r\nPartitions=" + std::to_wstring(partitions) + L"\r\n"));
}

TEST(KeyboardWalk, AutomaticApplicationsInstallWithReturnAndTheDefaultConfiguration)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}, {L"B", 2, "no"}, {L"C", 3, "no"}});
    MakeNotFactory(scenario, "B");
    RunningWizard wizard(scenario);
    HWND w = wizard.window();
    ASSERT_TRUE(w) << "the wizard did not appear";

    // Return takes the default button, Next, on the install-type and the automatic-or-manual pages.
    ASSERT_TRUE(IsChecked(w, IDC_TYPE_APPS));
    ASSERT_TRUE(Keys(w, {VK_RETURN}, [&] { return WindowText(w) == kBase + L" - Applications Install"; }));
    ASSERT_TRUE(IsChecked(w, IDC_AUTOMATIC_INSTALL));
    ASSERT_TRUE(Keys(w, {VK_RETURN}, [&] { return WindowText(w) == kBase + L" - Automatic Applications Install"; }));
    HWND list = FindControl(w, IDC_ITEM_LIST);
    ASSERT_TRUE(list);
    // Alt+D: the Default Configuration, the factory items.
    ASSERT_TRUE(Keys(w, {VK_MENU, 'D'}, [&] {
        return ListStateImage(list, 0) == kCheckedBox && ListStateImage(list, 1) == kEmptyBox &&
               ListStateImage(list, 2) == kCheckedBox;
    }));
    ASSERT_TRUE(Keys(w, {VK_RETURN}, [&] { return ControlVisible(w, IDC_CHOSEN_LIST); }));
    EXPECT_EQ((Names{L"Item A", L"Item C"}), ListRowTexts(FindControl(w, IDC_CHOSEN_LIST)));
    ASSERT_TRUE(PressKeys(w, {VK_RETURN}));
    ASSERT_TRUE(wizard.Ended());
    EXPECT_EQ((Names{L"A", L"C"}), scenario.Installed());
}

TEST(KeyboardWalk, ConfigurationBuilderOnADisketteWithArrowsSpaceAndMnemonics)
{
    BuilderCD cd;
    ASSERT_TRUE(RemovableDriveA::Ready());
    RunningWizard wizard(cd.scenario);
    HWND w = wizard.window();
    ASSERT_TRUE(w) << "the wizard did not appear";

    // The arrow keys move the install-type choice down to the Configuration Builder.
    for (int press = 0; press < 3 && !IsChecked(w, IDC_TYPE_BUILDER); ++press) {
        HWND before = FocusedControl(w);
        ASSERT_TRUE(Keys(w, {VK_DOWN}, [&] { return FocusedControl(w) != before; }));
    }
    ASSERT_TRUE(IsChecked(w, IDC_TYPE_BUILDER));
    EXPECT_FALSE(IsChecked(w, IDC_TYPE_APPS));
    ASSERT_TRUE(Keys(w, {VK_RETURN}, [&] { return WindowText(w) == kBase + L" - Corvane Configuration Builder"; }));
    ASSERT_NO_FATAL_FAILURE(CheckOnlyByKeys(w, {L"Item A", L"Item C"}));
    ASSERT_TRUE(Keys(w, {VK_RETURN}, [&] { return ControlVisible(w, IDC_PART_ONE); }));

    // The catalogue's Partitions=2 preselected two partitions; Down moves the choice to one.
    ASSERT_TRUE(IsChecked(w, IDC_PART_TWO));
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl(w) == FindControl(w, IDC_PART_TWO); }))
        << "the page opens with the focus on its chosen radio";
    ASSERT_TRUE(Keys(w, {VK_DOWN}, [&] { return IsChecked(w, IDC_PART_ONE); }));
    EXPECT_FALSE(IsChecked(w, IDC_PART_TWO));
    EXPECT_FALSE(IsChecked(w, IDC_PART_EXISTING));
    ASSERT_TRUE(Keys(w, {VK_RETURN}, [&] { return ControlVisible(w, IDC_DISKETTE_HEADING); }));
    ASSERT_TRUE(PressKeys(w, {VK_RETURN}));

    HWND restart = WaitForRestartDialog();
    ASSERT_TRUE(restart) << "no restart dialog; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
    ExpectPartitionsOnDiskette(cd.diskette.path(), 1);
    std::wstring copy;
    EXPECT_TRUE(ReadUtf16File(cd.diskette / L"INSTALL.INI", copy));
    EXPECT_NE(std::wstring::npos, copy.find(L"Title=Item A\r\n"));
    EXPECT_NE(std::wstring::npos, copy.find(L"Title=Item C\r\n"));
    EXPECT_EQ(std::wstring::npos, copy.find(L"Item B"));

    // Alt+I installs from the diskette; Return answers the restart notice.
    ASSERT_TRUE(PressKeys(restart, {VK_MENU, 'I'}));
    MessageBoxView notice = WaitForMessageBox(L"Please leave the CD in the drive");
    ASSERT_TRUE(notice.window);
    ASSERT_TRUE(PressKeys(notice.window, {VK_RETURN}));
    ASSERT_TRUE(wizard.Ended());
}

class PartitionClicks : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PartitionClicks, ReachTheDisketteExactlyAsClicked)
{
    const int radio = GetParam().first, partitions = GetParam().second;
    BuilderCD cd;
    ASSERT_TRUE(RemovableDriveA::Ready());
    RunningWizard wizard(cd.scenario);
    HWND w = wizard.window();
    ASSERT_TRUE(w) << "the wizard did not appear";
    ASSERT_TRUE(wizard.Choose(IDC_TYPE_BUILDER));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Corvane Configuration Builder"));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(w, IDC_PART_ONE); }));
    // Every radio clicked, the chosen one last: each click leaves that radio alone checked.
    const int radios[] = {IDC_PART_TWO, IDC_PART_ONE, IDC_PART_EXISTING};
    std::vector<int> clicks;
    for (int other : radios)
        if (other != radio)
            clicks.push_back(other);
    clicks.push_back(radio);
    for (int clicked : clicks) {
        ASSERT_TRUE(wizard.Choose(clicked));
        for (int other : radios)
            EXPECT_EQ(other == clicked, IsChecked(w, other)) << other << " after a click on " << clicked;
    }
    ASSERT_TRUE(wizard.Next());
    // The page shows before the wizard offers its Finish button.
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(w, ID_WIZFINISH) && ControlEnabled(w, ID_WIZFINISH); }));
    ASSERT_TRUE(PressButton(w, ID_WIZFINISH));
    HWND restart = WaitForRestartDialog();
    ASSERT_TRUE(restart) << "no restart dialog; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
    ExpectPartitionsOnDiskette(cd.diskette.path(), partitions);
    ASSERT_TRUE(PressButton(restart, IDC_RESTART_EXIT));
    ASSERT_TRUE(wizard.Ended());
}

INSTANTIATE_TEST_SUITE_P(EachRadio, PartitionClicks,
                         testing::Values(std::make_pair(IDC_PART_TWO, 2), std::make_pair(IDC_PART_ONE, 1),
                                         std::make_pair(IDC_PART_EXISTING, 0)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return "Partitions" + std::to_string(info.param.second);
                         });

} // namespace
