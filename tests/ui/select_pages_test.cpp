// The item pages on real windows, driven as a user would: rows toggled with the mouse on their
// check box and with the space bar, buttons pressed, questions answered; read back are the rows'
// check boxes, the texts, the wizard's buttons and title, and the items' stored choices.
#include "app/install_app.h"
#include "app/startup_shortcut.h"
#include "catalogue/mode_flags.h"
#include "framework/common_controls.h"
#include "framework/format.h"
#include "framework/property_sheet.h"
#include "framework/string_table.h"
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/test_installer.h"
#include "support/window_driver.h"
#include "ui/wizard_install.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

const std::wstring kBase = L"Corvane Test - Aero 5100";
const std::wstring kAutomaticTitle = kBase + L" - Automatic Applications Install";
const std::wstring kManualTitle = kBase + L" - Manual Applications Install";
const std::wstring kBuilderTitle = kBase + L" - Corvane Configuration Builder";

// The test catalogue; every item is visible, applicable and installable by hand, so that its
// index is also its row.
enum Item : unsigned {
    Base, ChainOne, ChainTwo, ChainThree, NeedsManual, ManualOnly, FactoryImage, Early, ExclusiveA, ExclusiveB,
    RequiredUser, SharedRuntime, ItemCount
};

struct ItemSpec {
    const wchar_t* title;
    int level;
    bool automatic;
    bool factory;
    bool minimum;
};

const ItemSpec kItems[ItemCount] = {
    {L"Base Driver", 1, true, true, true},       {L"Chain One", 1, true, false, false},
    {L"Chain Two", 1, true, false, false},       {L"Chain Three", 1, true, false, true},
    {L"Needs Manual", 1, true, false, false},    {L"Manual Only", 1, false, false, false},
    {L"Factory Image", 1, false, true, false},   {L"Early Item", 0, true, true, false},
    {L"Exclusive A", 1, true, false, false},     {L"Exclusive B", 1, true, false, false},
    {L"Required User", 1, true, true, false},    {L"Shared Runtime", 1, true, false, false},
};

void AddItem(CInstallObjectArray& catalogue, const ItemSpec& spec)
{
    auto item = std::make_unique<CInstallObject>();
    item->SectionName = spec.title;
    item->Title = spec.title;
    item->Version = L"1.0";
    item->Level = spec.level;
    item->AutoCommand = spec.automatic ? L"SETUP.EXE /s" : L"";
    item->Factory = spec.factory;
    item->Minimum = spec.minimum;
    item->Visible = true;
    item->Applicable = true;
    item->ManualDisk = L"1";
    item->ManualPath = L"APP";
    item->ManualCommand = L"SETUP.EXE";
    catalogue.Add(std::move(item));
}

void Requires(CInstallObjectArray& catalogue, unsigned item, unsigned required)
{
    catalogue.GetAt(item).DependsOn.push_back(required);
    catalogue.GetAt(required).RequiredBy.push_back(item);
}

void Excludes(CInstallObjectArray& catalogue, unsigned a, unsigned b)
{
    catalogue.GetAt(a).ExcludedWith.push_back(b);
    catalogue.GetAt(b).ExcludedWith.push_back(a);
}

// What the user sees of the wizard's buttons.
std::wstring ButtonStates(HWND sheet)
{
    auto state = [&](int id) -> std::wstring {
        return !ControlVisible(sheet, id) ? L"hidden" : ControlEnabled(sheet, id) ? L"on" : L"off";
    };
    return L"back " + state(ID_WIZBACK) + L", next " + state(ID_WIZNEXT) + L", finish " + state(ID_WIZFINISH) +
           L", cancel " + state(IDCANCEL);
}

std::vector<int> StateImages(HWND list)
{
    std::vector<int> images;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        images.push_back(ListStateImage(list, row));
    return images;
}

void PostKey(HWND window, UINT key)
{
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (1UL << 30) | (1UL << 31)));
}

// Moves the list's selection to `row` with the keyboard, without toggling it.
void SelectWithKeys(HWND list, int row)
{
    PostKey(list, VK_HOME);
    for (int i = 0; i < row; ++i)
        PostKey(list, VK_DOWN);
}

// A click of the left button on the row's check box.
void ClickCheckBox(HWND list, int row)
{
    RECT bounds = {};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    LVHITTESTINFO hit = {};
    hit.pt = {bounds.left + 8, (bounds.top + bounds.bottom) / 2};
    SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    ASSERT_EQ(row, hit.iItem);
    ASSERT_TRUE(hit.flags & LVHT_ONITEMSTATEICON) << "the point misses the check box";
    LPARAM at = MAKELPARAM(hit.pt.x, hit.pt.y);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
}

template <typename... Args>
std::wstring Text(UINT id, const Args&... args)
{
    return Format(ResourceString(id), args...);
}

class SelectPagesTest : public ::testing::Test {
protected:
    SelectPagesTest()
    {
        EnableControlContainer();
        Modes() = ModeFlags();
        app.m_strTitle = L"Corvane Test";
        app.m_strModel = L"Aero 5100";
        app.m_nOSType = 6;
        for (const ItemSpec& spec : kItems)
            AddItem(catalogue(), spec);
        Requires(catalogue(), ChainOne, ChainTwo);
        Requires(catalogue(), ChainTwo, ChainThree);
        Requires(catalogue(), NeedsManual, ManualOnly);
        Excludes(catalogue(), ExclusiveA, ExclusiveB);
        Requires(catalogue(), RequiredUser, SharedRuntime);
        catalogue().InstallStart = L"1";
        catalogue().BuildIndexLists();
    }
    ~SelectPagesTest() override { Modes() = ModeFlags(); }

    CInstallObjectArray& catalogue() { return app.m_catalogue; }

    void UseAutomaticInstall()
    {
        app.m_nInstallType = InstallApps;
        app.m_bAppsInstalledInWizard = false;
    }

    // Runs a wizard that starts with the page `first` picks, while `user` drives it.
    INT_PTR RunWizard(const std::function<CWizardPage&(CWizardInstall&)>& first, const std::function<void()>& user)
    {
        CWizardInstall wizard;
        wizard.AddPage(&first(wizard));
        INT_PTR result = 0;
        {
            UserSession session(user);
            result = wizard.DoModal();
        }
        return result;
    }

    static CWizardPage& ItemPage(CWizardInstall& wizard) { return wizard.m_pageSelectApps; }
    static CWizardPage& AppsTypePage(CWizardInstall& wizard) { return wizard.m_pageSelectAppsType; }

    CInstallApp app;
};

void ExpectButtons(HWND sheet, const std::wstring& expected)
{
    WaitUntil([&] { return ButtonStates(sheet) == expected; }, 3000);
    EXPECT_EQ(expected, ButtonStates(sheet));
}

// One user action on the item page, with the sheet and its item list.
using Action = std::function<void(HWND sheet, HWND list)>;
Action Space(int row) { return [row](HWND, HWND list) { ToggleListRow(list, row); }; }
Action Click(int row) { return [row](HWND, HWND list) { ClickCheckBox(list, row); }; }
Action Press(int id) { return [id](HWND sheet, HWND) { ASSERT_TRUE(PressButton(sheet, id)); }; }

struct CheckCase {
    const char* name;
    int installType;
    const wchar_t* installStart;
    std::vector<unsigned> checkedBefore;  // Selected, or MinimumSelected for the Configuration Builder
    std::vector<int> answers;
    Action act;
    std::vector<int> imagesBefore;
    std::vector<int> imagesAfter;
    std::vector<std::wstring> messages;
    std::wstring buttons;
};

TEST_F(SelectPagesTest, CheckLogic)
{
    const std::wstring nextOn = L"back on, next on, finish hidden, cancel on";
    const std::wstring nextOff = L"back on, next off, finish hidden, cancel on";
    const std::vector<int> clear = {1, 1, 1, 1, 1, 3, 4, 3, 1, 1, 1, 1};
    const CheckCase cases[] = {
        {"a dependency chain is checked along", InstallApps, L"1", {}, {}, Space(ChainOne),
         clear, {1, 2, 2, 2, 1, 3, 4, 3, 1, 1, 1, 1}, {}, nextOn},
        {"a dependency without automatic install stays grey", InstallApps, L"1", {}, {}, Click(NeedsManual),
         clear, {1, 1, 1, 1, 2, 3, 4, 3, 1, 1, 1, 1}, {}, nextOn},
        {"an excluded item refuses the new check", InstallApps, L"1", {ExclusiveB}, {IDOK}, Click(ExclusiveA),
         {1, 1, 1, 1, 1, 3, 4, 3, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 3, 4, 3, 1, 2, 1, 1},
         {Text(IDS_ITEM_EXCLUDED_WITH, L"Exclusive A", L"     Exclusive B\n")}, nextOn},
        {"Cancel at the required-by question keeps the check", InstallApps, L"1", {RequiredUser, SharedRuntime},
         {IDCANCEL}, Space(SharedRuntime), {1, 1, 1, 1, 1, 3, 4, 3, 1, 1, 2, 2}, {1, 1, 1, 1, 1, 3, 4, 3, 1, 1, 2, 2},
         {Text(IDS_ITEM_REQUIRED_BY, L"Shared Runtime", L"     Required User\n")}, nextOn},
        {"OK at the required-by question removes only that check", InstallApps, L"1", {RequiredUser, SharedRuntime},
         {IDOK}, Click(SharedRuntime), {1, 1, 1, 1, 1, 3, 4, 3, 1, 1, 2, 2}, {1, 1, 1, 1, 1, 3, 4, 3, 1, 1, 2, 1},
         {Text(IDS_ITEM_REQUIRED_BY, L"Shared Runtime", L"     Required User\n")}, nextOn},
        {"the required-by question lists the whole chain", InstallApps, L"1", {ChainOne, ChainTwo, ChainThree},
         {IDCANCEL}, Space(ChainThree), {1, 2, 2, 2, 1, 3, 4, 3, 1, 1, 1, 1}, {1, 2, 2, 2, 1, 3, 4, 3, 1, 1, 1, 1},
         {Text(IDS_ITEM_REQUIRED_BY, L"Chain Three", L"     Chain Two\n     Chain One\n")}, nextOn},
        {"None clears without questions and leaves grey rows", InstallApps, L"1",
         {Base, ChainOne, ChainTwo, ChainThree, Early, FactoryImage}, {}, Press(IDC_CLEAR_CHECKS),
         {2, 2, 2, 2, 1, 3, 4, 3, 1, 1, 1, 1}, clear, {}, nextOff},
        {"Default Configuration checks factory items and their dependencies", InstallApps, L"1", {ChainThree}, {},
         Press(IDC_DEFAULT_CONFIGURATION), {1, 1, 1, 2, 1, 3, 4, 3, 1, 1, 1, 1},
         {2, 1, 1, 1, 1, 3, 4, 3, 1, 1, 2, 2}, {}, nextOn},
        {"Minimum Configuration in the Configuration Builder", InstallBuilder, L"1", {ChainOne}, {},
         Press(IDC_MINIMUM_CONFIGURATION), {1, 2, 1, 1, 1, 3, 4, 1, 1, 1, 1, 1},
         {2, 1, 1, 2, 1, 3, 4, 1, 1, 1, 1, 1}, {}, nextOn},
        {"a threshold that is no number is 1: a level-0 row is grey", InstallApps, L"abc", {}, {}, Click(Early),
         clear, clear, {Text(IDS_ITEM_NOT_SELECTABLE)}, nextOff},
        {"threshold 0 lets a level-0 row be chosen", InstallApps, L"0", {}, {}, Space(Early),
         {1, 1, 1, 1, 1, 3, 4, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 3, 4, 2, 1, 1, 1, 1}, {}, nextOn},
        {"a grey row without automatic install explains itself", InstallApps, L"1", {}, {}, Space(ManualOnly),
         clear, clear, {Text(IDS_ITEM_NOT_SELECTABLE)}, nextOff},
        {"a row installed with the factory image explains itself", InstallApps, L"1", {}, {}, Click(FactoryImage),
         clear, clear, {Text(IDS_ITEM_FACTORY_INSTALLED)}, nextOff},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_nInstallType = c.installType;
        app.m_bAppsInstalledInWizard = false;
        catalogue().InstallStart = c.installStart;
        for (unsigned item = 0; item < ItemCount; ++item) {
            bool checked = std::find(c.checkedBefore.begin(), c.checkedBefore.end(), item) != c.checkedBefore.end();
            catalogue().GetAt(item).Selected = c.installType == InstallApps && checked;
            catalogue().GetAt(item).MinimumSelected = c.installType == InstallBuilder && checked;
        }
        ScriptedMessageBox boxes(c.answers, IDOK);
        std::atomic<size_t> answered{0};
        boxes.BeforeAnswer([&](size_t index) { answered = index + 1; });
        const std::wstring& title = c.installType == InstallBuilder ? kBuilderTitle : kAutomaticTitle;
        INT_PTR result = RunWizard(ItemPage, [&] {
            HWND sheet = WaitForWindow(title);
            ASSERT_TRUE(sheet);
            HWND list = FindControl(sheet, IDC_ITEM_LIST);
            ASSERT_TRUE(WaitUntil([&] { return StateImages(list).size() == ItemCount; }));
            EXPECT_EQ(c.imagesBefore, StateImages(list));
            c.act(sheet, list);
            WaitUntil([&] { return StateImages(list) == c.imagesAfter && answered == c.messages.size(); }, 5000);
            EXPECT_EQ(c.imagesAfter, StateImages(list));
            ExpectButtons(sheet, c.buttons);
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            EXPECT_TRUE(WaitForWindowGone(sheet));
        });
        EXPECT_EQ(IDCANCEL, result);
        std::vector<std::wstring> shown;
        for (const ShownMessage& message : boxes.shown()) {
            shown.push_back(message.text);
            EXPECT_EQ(L"Corvane Test", message.caption);
        }
        EXPECT_EQ(c.messages, shown);
        for (const ShownMessage& message : boxes.shown()) {
            if (message.text.find(L"is required by") != std::wstring::npos)
                EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2), message.type);
            else if (message.text.find(L"cannot be installed with") != std::wstring::npos)
                EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), message.type);
            else
                EXPECT_EQ(static_cast<UINT>(MB_OK), message.type);
        }
    }
}

} // namespace
