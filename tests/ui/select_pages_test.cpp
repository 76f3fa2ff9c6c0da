// The item pages on real windows, driven as a user would: rows toggled with the mouse on their
// check box and with the space bar, buttons pressed, questions answered; read back are the rows'
// check boxes, the texts, the wizard's buttons and title, and the items' stored choices.
#include "support/test_program.h"
#include "engine/startup_shortcut.h"
#include "catalogue/mode_flags.h"
#include "framework/common_controls.h"
#include "framework/format.h"
#include "framework/property_sheet.h"
#include "framework/string_table.h"
#include "framework/text.h"
#include "resources/select_ids.h"
#include "scripts/catalogue_writer.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/test_installer.h"
#include "support/window_driver.h"
#include "ui/wizard_install.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// Builds a twelve-item test catalogue with dependency, exclusion and level rules, runs the install
// wizard modally, and lets a UserSession function act as the user on the real windows. RunWizard
// chooses the first page and points itemPage at the item page, so the user code can read that
// page's state while the wizard runs; OnAutomaticItemPage wraps the common open, act and cancel
// pattern. Helpers turn user actions into posted mouse and key messages and read back state
// images, button states, fonts, pixels and accessibility data. ScriptedMessageBox answers each
// question in order and records what was shown, for the tests to compare after the wizard ends.
// kBase joins the fixture's title and model, and each page title adds a suffix to it.
const std::wstring kBase = L"Corvane Test - Aero 5100";
const std::wstring kAutomaticTitle = kBase + L" - Automatic Applications Install";
const std::wstring kManualTitle = kBase + L" - Manual Applications Install";
const std::wstring kBuilderTitle = kBase + L" - Corvane Configuration Builder";

// The test catalogue; every item is visible, applicable and installable by hand, so that its
// index is also its row.
enum Item : unsigned {
    Base, ChainOne, ChainTwo, ChainThree, NeedsManual, ManualOnly, FactoryImage, Early, ExclusiveA, ExclusiveB,
    // ItemCount sizes kItems and is also the index of the first item a test appends after these
    // twelve.
    RequiredUser, SharedRuntime, ItemCount
};

// One catalogue entry. level is compared with the catalogue's InstallStart threshold, automatic
// decides whether the item gets an automatic command, and factory and minimum set the flags that
// the Default and Minimum Configuration buttons work from.
struct ItemRow {
    const wchar_t* title;
    int level;
    bool automatic;
    bool factory;
    bool minimum;
};

// With the default threshold of 1 these rows give the list's starting images: Manual Only shows 3
// (no automatic command), Factory Image shows 4 (factory but not automatic), Early Item shows 3
// (level 0), and every other row shows 1. ExpectedRowState reads 2 as checked, 3 as unavailable
// and 4 as both.
const ItemRow kItems[ItemCount] = {
    {L"Base Driver", 1, true, true, true},       {L"Chain One", 1, true, false, false},
    {L"Chain Two", 1, true, false, false},       {L"Chain Three", 1, true, false, true},
    {L"Needs Manual", 1, true, false, false},    {L"Manual Only", 1, false, false, false},
    {L"Factory Image", 1, false, true, false},   {L"Early Item", 0, true, true, false},
    {L"Exclusive A", 1, true, false, false},     {L"Exclusive B", 1, true, false, false},
    {L"Required User", 1, true, true, false},    {L"Shared Runtime", 1, true, false, false},
};

// Appends one item whose section name and title are both the row's title. Every item is visible
// and applicable and has the same manual disk, path and command, so the folders of the
// manual-install test serve any row.
void AddItem(CInstallObjectArray& catalogue, const ItemRow& row)
{
    auto item = std::make_unique<CInstallObject>();
    item->SectionName = row.title;
    item->Title = row.title;
    item->Version = L"1.0";
    item->Level = row.level;
    item->AutoCommand = row.automatic ? L"SETUP.EXE /s" : L"";
    item->Factory = row.factory;
    item->Minimum = row.minimum;
    item->Visible = true;
    item->Applicable = true;
    item->ManualDisk = L"1";
    item->ManualPath = L"APP";
    item->ManualCommand = L"SETUP.EXE";
    catalogue.Add(std::move(item));
}

// Records a dependency in both directions: item's DependsOn gains required, and required's
// RequiredBy gains item. Tests call BuildIndexLists after their last link.
void Requires(CInstallObjectArray& catalogue, unsigned item, unsigned required)
{
    catalogue.GetAt(item).DependsOn.push_back(required);
    catalogue.GetAt(required).RequiredBy.push_back(item);
}

// Exclusion is symmetric, so each side lists the other.
void Excludes(CInstallObjectArray& catalogue, unsigned a, unsigned b)
{
    catalogue.GetAt(a).ExcludedWith.push_back(b);
    catalogue.GetAt(b).ExcludedWith.push_back(a);
}

// What the user sees of the wizard's buttons.
std::wstring ButtonStates(HWND sheet)
{
    // A control that is not visible reads hidden even if it is enabled. For example, the item page
    // with nothing checked gives "back on, next off, finish hidden, cancel on".
    auto state = [&](int id) -> std::wstring {
        return !ControlVisible(sheet, id) ? L"hidden" : ControlEnabled(sheet, id) ? L"on" : L"off";
    };
    return L"back " + state(ID_WIZBACK) + L", next " + state(ID_WIZNEXT) + L", finish " + state(ID_WIZFINISH) +
           L", cancel " + state(IDCANCEL);
}

// One state-image index per row, in row order; rows of the manual page show 0.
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
    // lParam 1 is a repeat count of one. The key-up also sets bit 30 (the key was down) and bit 31
    // (the key is being released), as a real key release does.
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (1UL << 30) | (1UL << 31)));
}

// Moves the list's selection to `row` with the keyboard, without toggling it.
void SelectWithKeys(HWND list, int row)
{
    // Pressing Home first makes the number of Down presses count from the top, whatever row was
    // current before.
    PostKey(list, VK_HOME);
    for (int i = 0; i < row; ++i)
        PostKey(list, VK_DOWN);
}

// A click of the left button on the row's check box.
void ClickCheckBox(HWND list, int row)
{
    RECT bounds = {};
    // LVM_GETITEMRECT reads which part of the row to measure from the rectangle's left field, so
    // LVIR_BOUNDS is written there before the call.
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    LVHITTESTINFO hit = {};
    // A point eight pixels in from the row's left edge, at mid height, is expected to land on the
    // check box; the hit test below confirms this before any click is sent.
    hit.pt = {bounds.left + 8, (bounds.top + bounds.bottom) / 2};
    SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    ASSERT_EQ(row, hit.iItem);
    ASSERT_TRUE(hit.flags & LVHT_ONITEMSTATEICON) << "the point misses the check box";
    LPARAM at = MAKELPARAM(hit.pt.x, hit.pt.y);
    // Posted, so the call returns at once and the list handles the click in its own message order;
    // callers wait for the result.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
}

template <typename... Args>
std::wstring Text(UINT id, const Args&... args)
{
    // Loads the resource string and formats the arguments into it.
    return Format(ResourceString(id), args...);
}

class SelectPagesTest : public ::testing::Test {
protected:
    // Resets the global mode flags, sets the program and model that make up the titles, and builds
    // the catalogue. ChainOne needs ChainTwo, which needs ChainThree; NeedsManual needs
    // ManualOnly; RequiredUser needs SharedRuntime; ExclusiveA and ExclusiveB exclude each other.
    SelectPagesTest()
    {
        EnableControlContainer();
        Modes() = ModeFlags();
        app.m_strTitle = L"Corvane Test";
        app.m_strModel = L"Aero 5100";
        app.m_nOSType = 6;
        for (const ItemRow& row : kItems)
            AddItem(catalogue(), row);
        Requires(catalogue(), ChainOne, ChainTwo);
        Requires(catalogue(), ChainTwo, ChainThree);
        Requires(catalogue(), NeedsManual, ManualOnly);
        Excludes(catalogue(), ExclusiveA, ExclusiveB);
        Requires(catalogue(), RequiredUser, SharedRuntime);
        // Threshold 1 is the one most CheckLogic cases start from; BuildIndexLists runs after the
        // last link is added.
        catalogue().InstallStart = L"1";
        catalogue().BuildIndexLists();
    }
    // Modes() is process-wide, so resetting it here keeps a test's mode from carrying into the
    // next test.
    ~SelectPagesTest() override { Modes() = ModeFlags(); }

    CInstallObjectArray& catalogue() { return app.m_catalogue; }

    // An apps install with the wizard's own-install flag off is the combination whose item page
    // carries the automatic title; with the flag on the manual title shows.
    void UseAutomaticInstall()
    {
        app.m_nInstallType = InstallApps;
        app.m_bAppsInstalledInWizard = false;
    }

    // Runs a wizard that starts with the page `first` picks, while `user` drives it.
    INT_PTR RunWizard(const std::function<CWizardPage&(CWizardInstall&)>& first, const std::function<void()>& user)
    {
        CWizardInstall wizard(app, app, app);
        // Set before DoModal so the user code can read the item page, for example its help
        // context, while the wizard runs.
        itemPage = &wizard.m_pageSelectApps;
        wizard.AddPage(&first(wizard));
        INT_PTR result = 0;
        {
            UserSession session(user);
            result = wizard.DoModal();
        }
        return result;
    }

    // Shows the automatic install's item page to `user`, with its sheet and item list; the user
    // then cancels, which ends the wizard.
    void OnAutomaticItemPage(const std::function<void(HWND sheet, HWND list)>& user)
    {
        UseAutomaticInstall();
        INT_PTR result = RunWizard(ItemPage, [&] {
            HWND sheet = WaitForWindow(kAutomaticTitle);
            ASSERT_TRUE(sheet);
            user(sheet, FindControl(sheet, IDC_ITEM_LIST));
            // After the user code, Cancel closes the wizard; the item page asks nothing at Cancel,
            // so no answer needs to be scripted.
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            EXPECT_TRUE(WaitForWindowGone(sheet));
        });
        EXPECT_EQ(IDCANCEL, result);
    }

    // Picks the item page itself as the first page.
    static CWizardPage& ItemPage(CWizardInstall& wizard) { return wizard.m_pageSelectApps; }
    // Starts one page earlier, at the choice between automatic and manual install.
    static CWizardPage& AppsTypePage(CWizardInstall& wizard) { return wizard.m_pageSelectAppsType; }

    TestProgram app;
    const CPageSelectApps* itemPage = nullptr;  // of the wizard running
};

// The question `text` was asked twice, with OK and Cancel, and nothing else was shown.
void ExpectAskedTwice(const ScriptedMessageBox& boxes, UINT text)
{
    ASSERT_EQ(2u, boxes.shown().size());
    for (const ShownMessage& message : boxes.shown()) {
        EXPECT_EQ(Text(text), message.text);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), message.type);
    }
}

void ExpectButtons(HWND sheet, const std::wstring& expected)
{
    // The buttons may settle after the last action. The wait's result is ignored, and on a timeout
    // the expectation after it reports the actual states.
    WaitUntil([&] { return ButtonStates(sheet) == expected; }, 3000);
    EXPECT_EQ(expected, ButtonStates(sheet));
}

// One user action on the item page, with the sheet and its item list.
using Action = std::function<void(HWND sheet, HWND list)>;
// Space toggles a row through ToggleListRow, Click makes a real click on the check box,
// DoubleClick double-clicks the row's text, and Press presses a sheet or page button.
Action Space(int row) { return [row](HWND, HWND list) { ToggleListRow(list, row); }; }
Action Click(int row) { return [row](HWND, HWND list) { ClickCheckBox(list, row); }; }
Action DoubleClick(int row)
{
    return [row](HWND, HWND list) {
        RECT label = {};
        label.left = LVIR_LABEL;
        SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
        // A point ten pixels into the label, at mid height, is clear of the check box.
        LPARAM at = MAKELPARAM(label.left + 10, (label.top + label.bottom) / 2);
        // The full sequence a real double click produces is down, up, double-click, up; the
        // matching case expects the row to toggle only once.
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
    };
}
Action Press(int id) { return [id](HWND sheet, HWND) { ASSERT_TRUE(PressButton(sheet, id)); }; }

// One row of CheckLogic: the starting checks, the scripted answers, one action, the images before
// and after, the message texts in order and the final button states.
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

// Each case sets the install type, threshold and starting checks and runs the item page. It
// compares the images before and after one action, then checks the questions asked, their caption
// and their box type.
TEST_F(SelectPagesTest, CheckLogic)
{
    const std::wstring nextOn = L"back on, next on, finish hidden, cancel on";
    const std::wstring nextOff = L"back on, next off, finish hidden, cancel on";
    // The starting images with nothing checked and threshold 1; kItems explains why rows 5 to 7
    // differ.
    const std::vector<int> clear = {1, 1, 1, 1, 1, 3, 4, 3, 1, 1, 1, 1};
    // For example, Default Configuration starting from ChainThree alone ends with Base and
    // Required User checked as factory items, Shared Runtime checked as Required User's
    // dependency, and ChainThree unchecked; Factory Image stays 4 and Early Item stays 3.
    const CheckCase cases[] = {
        {"a dependency chain is checked along", InstallApps, L"1", {}, {}, Space(ChainOne),
         clear, {1, 2, 2, 2, 1, 3, 4, 3, 1, 1, 1, 1}, {}, nextOn},
        {"a dependency without automatic install stays grey", InstallApps, L"1", {}, {}, Click(NeedsManual),
         clear, {1, 1, 1, 1, 2, 3, 4, 3, 1, 1, 1, 1}, {}, nextOn},
        {"a double click on a row's text toggles it once", InstallApps, L"1", {}, {}, DoubleClick(ExclusiveA),
         clear, {1, 1, 1, 1, 1, 3, 4, 3, 2, 1, 1, 1}, {}, nextOn},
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
            // Starting checks go into Selected for the apps install and into MinimumSelected for
            // the builder, and the other flag is cleared. In the builder case, Minimum
            // Configuration replaces ChainOne's check with Base and ChainThree, the two minimum
            // rows; Early Item shows 1 there rather than grey.
            catalogue().GetAt(item).Selected = c.installType == InstallApps && checked;
            catalogue().GetAt(item).MinimumSelected = c.installType == InstallBuilder && checked;
        }
        // Answers are given in order, and the callback records how many questions have been
        // answered so far.
        ScriptedMessageBox boxes(c.answers, IDOK);
        // Atomic because the answer callback writes it while the user code polls it.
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
            // Waits for both the final images and the expected number of answered questions, so a
            // pending question is not missed. On a timeout the expectations below report the
            // difference.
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
            // Every question carries the program title as its caption.
            EXPECT_EQ(L"Corvane Test", message.caption);
        }
        EXPECT_EQ(c.messages, shown);
        // The box type is chosen by the text: required-by questions are OK/Cancel with a warning
        // icon and Cancel as the default, exclusion notices are OK with a warning icon, and the
        // not-selectable and factory-installed notes are plain OK.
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

// The font a control draws with.
LOGFONTW ControlFont(HWND top, int id)
{
    LOGFONTW font = {};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(FindControl(top, id), WM_GETFONT, 0, 0));
    // If the control returns no font handle, GetObjectW fails and the zeroed structure is
    // returned.
    GetObjectW(handle, sizeof(font), &font);
    return font;
}

bool HasVerticalScrollBar(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }

// Appends 80 linked items after the fixture's twelve. Link i requires link i+1, so checking link 0
// must check all 80, and None must clear all 80 without asking a single question.
TEST_F(SelectPagesTest, ALongDependencyChainIsCheckedToItsEndAndNoneClearsIt)
{
    // Longer than the nesting of window messages a platform allows.
    constexpr unsigned kLength = 80;
    for (unsigned link = 0; link < kLength; ++link) {
        std::wstring title = L"Link " + std::to_wstring(link);
        AddItem(catalogue(), {title.c_str(), 1, true, false, false});
        // Item ItemCount + link - 1 is the previous link, which now requires this one.
        if (link > 0)
            Requires(catalogue(), ItemCount + link - 1, ItemCount + link);
    }
    catalogue().BuildIndexLists();
    ScriptedMessageBox boxes;
    auto chainImages = [](HWND list) {
        std::vector<int> images = StateImages(list);
        // Keeps only the chain's rows; the min keeps the slice in range while the list may still
        // hold fewer rows than ItemCount.
        return std::vector<int>(images.begin() + std::min<size_t>(ItemCount, images.size()), images.end());
    };
    OnAutomaticItemPage([&](HWND sheet, HWND list) {
        // Row ItemCount is link 0, the head of the chain.
        ToggleListRow(list, ItemCount);
        WaitUntil([&] { return chainImages(list) == std::vector<int>(kLength, 2); });
        EXPECT_EQ(std::vector<int>(kLength, 2), chainImages(list));
        ExpectButtons(sheet, L"back on, next on, finish hidden, cancel on");
        ASSERT_TRUE(PressButton(sheet, IDC_CLEAR_CHECKS));
        WaitUntil([&] { return chainImages(list) == std::vector<int>(kLength, 1); });
        EXPECT_EQ(std::vector<int>(kLength, 1), chainImages(list));
        ExpectButtons(sheet, L"back on, next off, finish hidden, cancel on");
    });
    EXPECT_TRUE(boxes.shown().empty());
}

// Goes automatic, then manual, back, and automatic again from the apps-type page. The manual item
// page has no state images, hides the configuration buttons, shows the install button, turns
// Finish into Exit and hides Cancel; back on the type page, Finish reads Finish again.
TEST_F(SelectPagesTest, ManualChoiceChangesTheFinishButtonAndBackRestoresIt)
{
    ScriptedMessageBox boxes;
    const std::wstring typeTitle = kBase + L" - Applications Install";
    bool manualAfterFirstNext = false;
    INT_PTR result = RunWizard(AppsTypePage, [&] {
        HWND sheet = WaitForWindow(typeTitle);
        ASSERT_TRUE(sheet);
        ExpectButtons(sheet, L"back on, next on, finish hidden, cancel on");
        EXPECT_EQ(16, ControlFont(sheet, IDC_AUTOMATIC_HEADING).lfHeight);
        EXPECT_EQ(16, ControlFont(sheet, IDC_MANUAL_HEADING).lfHeight);
        EXPECT_EQ(BST_CHECKED, SendMessageW(FindControl(sheet, IDC_AUTOMATIC_INSTALL), BM_GETCHECK, 0, 0));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_type"));
        ASSERT_TRUE(PressButton(sheet, IDC_MANUAL_INSTALL));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));

        ASSERT_TRUE(WaitUntil([&] { return WindowText(sheet) == kManualTitle; }));
        // Read while the manual page shows, because cancelling later from the automatic page
        // leaves the flag false, as the end of the test checks.
        manualAfterFirstNext = app.m_bAppsInstalledInWizard;
        EXPECT_EQ(153u, itemPage->m_nHelpContext);
        ExpectButtons(sheet, L"back on, next hidden, finish on, cancel hidden");
        EXPECT_EQ(L"Exit", ControlText(sheet, ID_WIZFINISH));
        EXPECT_EQ(Text(IDS_CHOOSE_ITEM_TO_INSTALL), ControlText(sheet, IDC_ITEM_HEADING));
        HWND list = FindControl(sheet, IDC_ITEM_LIST);
        std::vector<std::wstring> titles;
        for (const ItemRow& row : kItems)
            titles.push_back(row.title);
        EXPECT_EQ(titles, ListRowTexts(list));
        // Zero for every row: the manual page's rows carry no state image at all.
        EXPECT_EQ(std::vector<int>(ItemCount, 0), StateImages(list));
        EXPECT_TRUE(ControlVisible(sheet, IDC_INSTALL_ITEM));
        for (int hidden : {IDC_DEFAULT_CONFIGURATION, IDC_MINIMUM_CONFIGURATION, IDC_CLEAR_CHECKS, IDC_WRITE_INI_FILE})
            EXPECT_FALSE(ControlVisible(sheet, hidden)) << hidden;
        // The space bar has nothing to toggle here.
        ToggleListRow(list, 2);
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_manual"));
        EXPECT_EQ(std::vector<int>(ItemCount, 0), StateImages(list));
        ASSERT_TRUE(PressButton(sheet, ID_WIZBACK));

        ASSERT_TRUE(WaitUntil([&] { return WindowText(sheet) == typeTitle; }));
        ExpectButtons(sheet, L"back on, next on, finish hidden, cancel on");
        EXPECT_EQ(L"Finish", ControlText(sheet, ID_WIZFINISH));
        EXPECT_EQ(BST_CHECKED, SendMessageW(FindControl(sheet, IDC_MANUAL_INSTALL), BM_GETCHECK, 0, 0));
        ASSERT_TRUE(PressButton(sheet, IDC_AUTOMATIC_INSTALL));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));

        ASSERT_TRUE(WaitUntil([&] { return WindowText(sheet) == kAutomaticTitle; }));
        ExpectButtons(sheet, L"back on, next off, finish hidden, cancel on");
        EXPECT_EQ(102u, itemPage->m_nHelpContext);
        EXPECT_EQ(Text(IDS_CHOOSE_ITEMS), ControlText(sheet, IDC_ITEM_HEADING));
        EXPECT_TRUE(ControlVisible(sheet, IDC_DEFAULT_CONFIGURATION));
        EXPECT_TRUE(ControlVisible(sheet, IDC_CLEAR_CHECKS));
        EXPECT_FALSE(ControlVisible(sheet, IDC_INSTALL_ITEM));
        EXPECT_FALSE(ControlVisible(sheet, IDC_MINIMUM_CONFIGURATION));
        // The item page closes at Cancel without asking.
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(manualAfterFirstNext);
    EXPECT_FALSE(app.m_bAppsInstalledInWizard);
    EXPECT_TRUE(boxes.shown().empty());
}

// The first confirmation is answered Cancel and keeps the wizard open for at least 500 ms; the
// second, answered OK, closes it.
TEST_F(SelectPagesTest, CancelOnTheAppsTypePageAsksFirst)
{
    ScriptedMessageBox boxes({IDCANCEL, IDOK});
    INT_PTR result = RunWizard(AppsTypePage, [&] {
        HWND sheet = WaitForWindow(kBase + L" - Applications Install");
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
    ExpectAskedTwice(boxes, IDS_CONFIRM_EXIT);
}

TEST_F(SelectPagesTest, AutomaticChoiceIsConfirmedAndStored)
{
    UseAutomaticInstall();
    catalogue().GetAt(Base).Selected = true;
    // Checked, but not for this machine: stored as it is, never confirmed.
    AddItem(catalogue(), {L"Other Model Tool", 1, true, false, false});
    // Index ItemCount is the appended item. With Applicable false it stays off the confirmation
    // list, yet its Selected stays true to the end.
    catalogue().GetAt(ItemCount).Selected = true;
    catalogue().GetAt(ItemCount).Applicable = false;
    catalogue().BuildIndexLists();
    ScriptedMessageBox boxes({IDCANCEL});
    INT_PTR result = RunWizard(ItemPage, [&] {
        HWND sheet = WaitForWindow(kAutomaticTitle);
        ASSERT_TRUE(sheet);
        HWND list = FindControl(sheet, IDC_ITEM_LIST);
        ExpectButtons(sheet, L"back on, next on, finish hidden, cancel on");
        // Toggling ChainOne checks its whole chain; waiting for ChainThree's image confirms that
        // the chain has been checked.
        ToggleListRow(list, ChainOne);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, ChainThree) == 2; }));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_automatic"));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));

        ASSERT_TRUE(WaitUntil([&] { return ControlVisible(sheet, IDC_CHOSEN_LIST); }));
        EXPECT_EQ(kAutomaticTitle, WindowText(sheet));
        ExpectButtons(sheet, L"back on, next hidden, finish on, cancel on");
        HWND chosen = FindControl(sheet, IDC_CHOSEN_LIST);
        // The confirmation lists only checked, applicable items in catalogue order, here Base plus
        // the three chain items, all shown checked.
        EXPECT_EQ((std::vector<std::wstring>{L"Base Driver", L"Chain One", L"Chain Two", L"Chain Three"}),
                  ListRowTexts(chosen));
        EXPECT_EQ(std::vector<int>(4, 2), StateImages(chosen));
        EXPECT_EQ(L"4 item(s) chosen for installation", ControlText(sheet, IDC_CHOSEN_COUNT));
        LOGFONTW heading = ControlFont(sheet, IDC_CONFIRM_APPS_HEADING);
        EXPECT_EQ(std::wstring(L"Arial"), heading.lfFaceName);
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"confirm_apps"));
        // Cancel asks first here; the answer Cancel keeps the wizard.
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        // Cancel is answered with the single scripted Cancel, so the sheet stays open.
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));
        ASSERT_TRUE(PressButton(sheet, ID_WIZBACK));

        // Rebuilt from the stored choice.
        ASSERT_TRUE(WaitUntil([&] { return ControlVisible(sheet, IDC_ITEM_LIST); }));
        list = FindControl(sheet, IDC_ITEM_LIST);
        // The images are rebuilt from Selected: Base and the chain show 2, and the other rows keep
        // their starting images.
        EXPECT_EQ((std::vector<int>{2, 2, 2, 2, 1, 3, 4, 3, 1, 1, 1, 1}), StateImages(list));
        ClickCheckBox(list, Base);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, Base) == 1; }));
        // Unchecking Base leaves three items, so the count drops from 4 to 3.
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));
        ASSERT_TRUE(WaitUntil([&] { return ControlText(sheet, IDC_CHOSEN_COUNT) == L"3 item(s) chosen for installation"; }));
        ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(ID_WIZFINISH, result);
    std::vector<unsigned> selected;
    for (unsigned item = 0; item < catalogue().GetSize(); ++item)
        if (catalogue().GetAt(item).Selected)
            selected.push_back(item);
    // Base was unchecked, the chain stayed checked, and the inapplicable extra item kept its
    // check.
    EXPECT_EQ((std::vector<unsigned>{ChainOne, ChainTwo, ChainThree, ItemCount}), selected);
    // Only the one exit question was asked; Finish on the confirmation page asks nothing.
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(Text(IDS_CONFIRM_EXIT), boxes.shown()[0].text);
}

// A high-contrast scheme, white on black, in the system's colours while the object lives.
class HighContrastColours {
public:
    HighContrastColours()
    {
        // Saves the current colours first. SetSysColors changes them for every window on the
        // desktop, so the destructor puts them back.
        for (size_t i = 0; i < kCount; ++i)
            saved_[i] = GetSysColor(kElements[i]);
        // In kElements order: window black, window text white, menu black, menu text white, button
        // face black, button text white, highlight blue, highlight text white, grey text green.
        const COLORREF scheme[kCount] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255),
                                         RGB(0, 0, 0),       RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 255, 255),
                                         RGB(0, 255, 0)};
        SetSysColors(kCount, kElements, scheme);
    }
    ~HighContrastColours() { SetSysColors(kCount, kElements, saved_); }

private:
    static constexpr size_t kCount = 9;
    static constexpr INT kElements[kCount] = {COLOR_WINDOW,    COLOR_WINDOWTEXT, COLOR_MENU,
                                              COLOR_MENUTEXT,  COLOR_BTNFACE,    COLOR_BTNTEXT,
                                              COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT};
    COLORREF saved_[kCount] = {};
};

// How many pixels of the row's state image, as the screen shows it, differ from the list's
// background: none when the mark has vanished into it.
int MarkPixels(HWND list, int row)
{
    RECT bounds = {}, label = {};
    bounds.left = LVIR_BOUNDS;
    label.left = LVIR_LABEL;
    // Both rectangles are requested by writing the part code into left; the state image lies
    // between the row's left edge and the start of its label.
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    COLORREF background = static_cast<COLORREF>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0));
    // A COLORREF keeps red in the low byte, so the bytes are reordered to put red in the high
    // byte, as in the pixel values compared below. For example, blue is 0x00FF0000 as a COLORREF
    // and becomes 0x000000FF.
    DWORD shownBackground = (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    RECT client = {};
    GetClientRect(list, &client);
    std::vector<DWORD> pixels = WindowPixels(list);
    int differing = 0;
    // Clipped to the client area because a row may extend past it; pixels are indexed with the
    // client width as the row stride.
    for (int y = std::max(0L, bounds.top); y < std::min(client.bottom, bounds.bottom); ++y)
        for (int x = std::max(0L, bounds.left); x < std::min(client.right, label.left); ++x)
            differing += pixels[static_cast<size_t>(y * client.right + x)] != shownBackground;
    return differing;
}

// The scheme is switched on while the wizard shows, as a user switches it with its shortcut.
TEST_F(SelectPagesTest, MarksStayVisibleUnderAHighContrastScheme)
{
    ScriptedMessageBox boxes;
    OnAutomaticItemPage([&](HWND sheet, HWND list) {
        HWND requirements = FindControl(sheet, IDC_REQUIREMENTS_LIST);
        // Selecting RequiredUser with the keys fills the requirements list with its one
        // dependency, and toggling the row then checks that entry.
        SelectWithKeys(list, RequiredUser);
        ASSERT_TRUE(WaitUntil([&] { return ListRowTexts(requirements).size() == 1; }));
        ToggleListRow(list, RequiredUser);
        ASSERT_TRUE(WaitUntil([&] { return StateImages(requirements) == std::vector<int>{2}; }));
        // The scheme is switched on only after the marks exist, and it stays on until the end of
        // this function.
        HighContrastColours scheme;
        // The requirements list is expected to take the new scheme's menu colours, white text on
        // black.
        EXPECT_TRUE(WaitUntil([&] {
            return static_cast<COLORREF>(SendMessageW(requirements, LVM_GETBKCOLOR, 0, 0)) == GetSysColor(COLOR_MENU);
        })) << "the requirements list kept its colours";
        EXPECT_EQ(GetSysColor(COLOR_MENUTEXT), static_cast<COLORREF>(SendMessageW(requirements, LVM_GETTEXTCOLOR, 0, 0)));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_high_contrast"));
        // More than ten pixels that differ from the background means a mark still shows.
        EXPECT_GT(MarkPixels(requirements, 0), 10) << "the requirement's check mark vanished into the background";
        for (int row : {Base, RequiredUser, ChainOne})
            EXPECT_GT(MarkPixels(list, row), 10) << "row " << row << ": its box vanished into the background";
        // The item list itself follows the scheme: its empty part shows the window colour.
        std::vector<DWORD> pixels = WindowPixels(list);
        ASSERT_FALSE(pixels.empty());
        // The last pixel, at the bottom right of the client area, lies below the rows; 0 is black,
        // the scheme's window colour.
        EXPECT_EQ(0u, pixels.back()) << "the item list is not black on the white-on-black scheme";
    });
}

// A screen reader on a thread of its own: the item list's object comes to it through COM.
class ScreenReader {
public:
    // Joins the multithreaded apartment for as long as the object lives, so the accessibility
    // reads below go through COM on this thread; the destructor's CoUninitialize pairs with this
    // call.
    ScreenReader() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~ScreenReader() { CoUninitialize(); }
};

// What a screen reader must hear of a row with the state image.
long ExpectedRowState(int image)
{
    switch (image) {
    case 2:
        return STATE_SYSTEM_CHECKED;
    case 3:
        return STATE_SYSTEM_UNAVAILABLE;
    case 4:
        return STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE;
    }
    // Image 1, or any image other than 2, 3 or 4, means neither state bit is set.
    return 0;
}

// Every listed control must have an accessible name, and the list's name must be the heading text.
// Each row must report its title, the list-item role, and the checked and unavailable bits that
// its image implies.
TEST_F(SelectPagesTest, ScreenReaderHearsEveryControlsNameAndEachRowsState)
{
    ScriptedMessageBox boxes;
    OnAutomaticItemPage([&](HWND sheet, HWND list) {
        ScreenReader reader;
        for (int id : {IDC_ITEM_LIST, IDC_VERSION_TEXT, IDC_REQUIREMENTS_LIST, IDC_DEFAULT_CONFIGURATION,
                       IDC_CLEAR_CHECKS, ID_WIZBACK, ID_WIZNEXT, IDCANCEL}) {
            AccessibleReading control = ReadAccessible(FindControl(sheet, id));
            EXPECT_EQ(S_OK, control.found) << id;
            EXPECT_FALSE(control.name.empty()) << "control " << id << " has no accessible name";
        }
        EXPECT_EQ(Text(IDS_CHOOSE_ITEMS), ReadAccessible(list).name) << "the heading names the list";
        EXPECT_EQ(L"Requirements", ReadAccessible(FindControl(sheet, IDC_REQUIREMENTS_LIST)).name);

        // A row checked from the keyboard is heard as checked at once, as every other row as it shows.
        ToggleListRow(list, ChainThree);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, ChainThree) == 2; }));
        std::vector<int> images = StateImages(list);
        // The test only goes on if all four images appear, so the per-row loop covers every state.
        for (int image : {1, 2, 3, 4})
            ASSERT_TRUE(std::count(images.begin(), images.end(), image)) << "no row shows image " << image;
        // One accessible child per row.
        ASSERT_EQ(static_cast<long>(images.size()), ReadAccessible(list).children);
        // Only these two bits are compared; other state bits are masked off.
        const long told = STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE;
        for (size_t row = 0; row < images.size(); ++row) {
            // Accessible child ids start at 1, so row r is read as child r + 1.
            AccessibleReading reading = ReadAccessible(list, static_cast<long>(row + 1));
            EXPECT_EQ(kItems[row].title, reading.name);
            EXPECT_EQ(ROLE_SYSTEM_LISTITEM, reading.role) << row;
            EXPECT_EQ(ExpectedRowState(images[row]), reading.state & told) << "row " << row << ", image " << images[row];
            // The toggled row is expected to be the only selected one.
            EXPECT_EQ(row == ChainThree, (reading.state & STATE_SYSTEM_SELECTED) != 0) << row;
        }
    });
}

// The version pane shows the current row's version, with a scroll bar when it overflows. The
// requirements list shows the current row's dependencies as title and version, with their check
// state.
TEST_F(SelectPagesTest, VersionPaneAndRequirementsFollowTheCurrentRow)
{
    std::wstring longVersion;
    // Twelve lines are expected to overflow the pane and bring up its vertical scroll bar.
    for (int line = 1; line <= 12; ++line)
        longVersion += Format(L"Line %d of the version notes\r\n", line);
    catalogue().GetAt(Base).Version = longVersion;
    catalogue().GetAt(SharedRuntime).Version = L"2.5";
    ScriptedMessageBox boxes;
    OnAutomaticItemPage([&](HWND sheet, HWND list) {
        HWND version = FindControl(sheet, IDC_VERSION_TEXT);
        HWND requirements = FindControl(sheet, IDC_REQUIREMENTS_LIST);
        // Base, row 0, is current when the page opens, so its long version shows first and the
        // requirements list is empty.
        ASSERT_TRUE(WaitUntil([&] { return WindowText(version) == longVersion; }));
        EXPECT_TRUE(HasVerticalScrollBar(version));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_long_version"));
        EXPECT_TRUE(ListRowTexts(requirements).empty());

        SelectWithKeys(list, RequiredUser);
        ASSERT_TRUE(WaitUntil([&] { return ListRowTexts(requirements) == std::vector<std::wstring>{L"Shared Runtime 2.5"}; }));
        // RequiredUser's own version is the 1.0 that AddItem gives every item; the short text
        // needs no scroll bar.
        EXPECT_EQ(L"1.0", WindowText(version));
        EXPECT_FALSE(HasVerticalScrollBar(version));
        EXPECT_EQ(std::vector<int>{1}, StateImages(requirements));
        ToggleListRow(list, RequiredUser);
        ASSERT_TRUE(WaitUntil([&] { return StateImages(requirements) == std::vector<int>{2}; }));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_requirements"));

        // An entry chosen in the requirements list lets go of its selection with the focus.
        RECT entry = {};
        entry.left = LVIR_LABEL;
        SendMessageW(requirements, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry));
        // A point five pixels into the entry's label.
        LPARAM at = MAKELPARAM(entry.left + 5, (entry.top + entry.bottom) / 2);
        PostMessageW(requirements, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(requirements, WM_LBUTTONUP, 0, at);
        auto entrySelected = [&] { return SendMessageW(requirements, LVM_GETITEMSTATE, 0, LVIS_SELECTED) != 0; };
        ASSERT_TRUE(WaitUntil(entrySelected));
        // Tab moves the focus off the list, and the entry's selection is expected to go with it.
        PostKey(requirements, VK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return !entrySelected(); }));
    });
}

// In the builder under WinPE with CTO mode, the item page ends the wizard: Next reads Finish there
// and goes back to its old caption after Back. Finish asks for confirmation, where Cancel keeps
// the page and OK ends it, and the choice is stored in MinimumSelected only.
TEST_F(SelectPagesTest, BuilderUnderWinPEAsksBeforeFinishingAndStoresTheMinimumChoice)
{
    app.m_nInstallType = InstallBuilder;
    app.m_bCustom = true;
    catalogue().WINPE = true;
    Modes().CTOMode = true;
    catalogue().GetAt(Base).MinimumSelected = true;
    ScriptedMessageBox boxes({IDCANCEL, IDOK});
    // A page before the item choice, to go back to.
    INT_PTR result = RunWizard(AppsTypePage, [&] {
        HWND sheet = WaitForWindow(kBase + L" - Applications Install");
        ASSERT_TRUE(sheet);
        // Remembered so that the caption after Back can be checked without knowing its text.
        std::wstring nextCaption = ControlText(sheet, ID_WIZNEXT);
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));
        ASSERT_TRUE(WaitUntil([&] { return WindowText(sheet) == kBuilderTitle; }));
        // Here the item choice ends the wizard, and the forward button says so until Back.
        EXPECT_EQ(L"Finish", ControlText(sheet, ID_WIZNEXT));
        EXPECT_EQ(154u, itemPage->m_nHelpContext);
        ASSERT_TRUE(PressButton(sheet, ID_WIZBACK));
        ASSERT_TRUE(WaitUntil([&] { return ControlText(sheet, ID_WIZNEXT) == nextCaption; }));
        ASSERT_TRUE(PressButton(sheet, ID_WIZNEXT));
        ASSERT_TRUE(WaitUntil([&] { return WindowText(sheet) == kBuilderTitle; }));
        HWND list = FindControl(sheet, IDC_ITEM_LIST);
        ExpectButtons(sheet, L"back on, next hidden, finish on, cancel on");
        for (int shown : {IDC_DEFAULT_CONFIGURATION, IDC_MINIMUM_CONFIGURATION, IDC_WRITE_INI_FILE})
            EXPECT_TRUE(ControlVisible(sheet, shown)) << shown;
        for (int hidden : {IDC_CLEAR_CHECKS, IDC_INSTALL_ITEM})
            EXPECT_FALSE(ControlVisible(sheet, hidden)) << hidden;
        // Base shows 2 from its MinimumSelected; Early Item shows 1 here, not grey as in the apps
        // install.
        EXPECT_EQ((std::vector<int>{2, 1, 1, 1, 1, 3, 4, 1, 1, 1, 1, 1}), StateImages(list));
        EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, L"select_apps_builder"));
        ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        // The first Finish is answered Cancel, so the sheet stays open and the choice can still
        // change.
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));
        ToggleListRow(list, ExclusiveA);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, ExclusiveA) == 2; }));
        ToggleListRow(list, Base);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, Base) == 1; }));
        ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(ID_WIZFINISH, result);
    ExpectAskedTwice(boxes, IDS_CONFIRM_FINISH);
    for (unsigned item = 0; item < ItemCount; ++item) {
        // Only ExclusiveA is left: Base was unchecked, and nothing reaches Selected.
        EXPECT_EQ(item == ExclusiveA, catalogue().GetAt(item).MinimumSelected) << item;
        EXPECT_FALSE(catalogue().GetAt(item).Selected) << item;
    }
}

// The file dialog's OK button: its list view bears the same identifier.
HWND DialogButton(HWND dialog, int id)
{
    HWND button = nullptr;
    // Walks the dialog's Button-class children until one has the identifier, and returns null if
    // none has it; the class filter skips the list view that has the same identifier.
    while ((button = FindWindowExW(dialog, button, L"Button", nullptr)) && GetDlgCtrlID(button) != id)
        ;
    return button;
}

// In the builder, Write INI File stores the checks in MinimumSelected at once and writes the
// catalogue to the path typed in the save dialog, without setting m_bWriteCatalogue.
TEST_F(SelectPagesTest, WriteIniFileStoresTheChecksAndWritesTheCatalogueWhereTheUserSays)
{
    app.m_nInstallType = InstallBuilder;
    Modes().CTOMode = true;
    TempFolder folder(L"ini");
    std::wstring target = folder / L"CHOSEN.INI";
    ScriptedMessageBox boxes;
    bool minimumStoredBeforeExit = false;
    INT_PTR result = RunWizard(ItemPage, [&] {
        HWND sheet = WaitForWindow(kBuilderTitle);
        ASSERT_TRUE(sheet);
        HWND list = FindControl(sheet, IDC_ITEM_LIST);
        ClickCheckBox(list, ExclusiveB);
        ASSERT_TRUE(WaitUntil([&] { return ListStateImage(list, ExclusiveB) == 2; }));
        ASSERT_TRUE(PressButton(sheet, IDC_WRITE_INI_FILE));
        HWND save = WaitForWindow(L"Save As");
        ASSERT_TRUE(save);
        // The file name box of the save dialog.
        SetWindowTextW(FindControl(save, 0x47c), target.c_str());
        HWND saveButton = DialogButton(save, IDOK);
        ASSERT_TRUE(saveButton);
        // Posted, so the save dialog handles the click in its own loop while this code waits for
        // the dialog to close.
        PostMessageW(saveButton, BM_CLICK, 0, 0);
        EXPECT_TRUE(WaitForWindowGone(save));
        ASSERT_TRUE(WaitForFile(target, 5000));
        // Read after the file exists and before Cancel, which shows the checks are stored when the
        // button is pressed, not when the wizard ends.
        minimumStoredBeforeExit = catalogue().GetAt(ExclusiveB).MinimumSelected;
        ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(minimumStoredBeforeExit);
    // The file must begin with the section header in UTF-16; find returning 0 means the header is
    // at the very start.
    EXPECT_EQ(0u, ReadFileBytes(target).find(Utf16Bytes(L"[System]\r\n")));
    EXPECT_FALSE(app.m_bWriteCatalogue);
}

// In drive-C mode the manual item page carries the bare base title and an Exit button; closing the
// window from the system menu ends the wizard with IDCANCEL.
TEST_F(SelectPagesTest, ManualInstallFromDriveCIsTitledWithTheBaseTitle)
{
    app.m_nInstallType = InstallApps;
    app.m_bAppsInstalledInWizard = true;
    Modes().DriveCMode = true;
    ScriptedMessageBox boxes;
    INT_PTR result = RunWizard(ItemPage, [&] {
        HWND sheet = WaitForWindow(kBase);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(L"Exit", ControlText(sheet, ID_WIZFINISH));
        ASSERT_TRUE(PostMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(IDCANCEL, result);
}

// Builds a CD folder with the APP folder and a test installer, starts ChainTwo's manual setup with
// the install button, then exits through two questions.
TEST_F(SelectPagesTest, InstallButtonStartsTheItemsOwnSetupAndExitAsks)
{
    TempFolder cd(L"cd");
    ASSERT_TRUE(CreateDirectoryW((cd / L"DISK.1").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((cd / L"APP").c_str(), nullptr));
    ASSERT_TRUE(CopyTestInstaller(cd / L"APP\\SETUP.EXE"));
    app.m_strCDRoot = cd.path();
    app.m_nInstallType = InstallApps;
    app.m_bAppsInstalledInWizard = true;
    std::wstring marker = cd / L"marker.txt";
    // The marker argument is passed to the installer, and the marker file it leaves is read back
    // for the command line and folder.
    catalogue().GetAt(ChainTwo).ManualArguments = L"/marker=" + marker;
    std::wstring shortcut = StartupShortcutPath(app.m_nOSType);
    // A file at the start-up shortcut path; the test expects it to be gone after the wizard
    // finishes.
    ASSERT_TRUE(WriteFileBytes(shortcut, "not a real shortcut"));
    ScriptedMessageBox boxes({IDCANCEL, IDOK});
    INT_PTR result = RunWizard(ItemPage, [&] {
        HWND sheet = WaitForWindow(kManualTitle);
        ASSERT_TRUE(sheet);
        // Selecting ChainTwo with the keys makes it the current row; its version text shows once
        // the page has caught up.
        SelectWithKeys(FindControl(sheet, IDC_ITEM_LIST), ChainTwo);
        ASSERT_TRUE(WaitUntil([&] { return ControlText(sheet, IDC_VERSION_TEXT) == L"1.0"; }));
        Sleep(200);
        ASSERT_TRUE(PressButton(sheet, IDC_INSTALL_ITEM));
        EXPECT_TRUE(WaitForFile(marker));
        ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        // The first Finish is answered Cancel and keeps the sheet open for at least 500 ms; the
        // second, answered OK, ends the wizard.
        EXPECT_FALSE(WaitForWindowGone(sheet, 500));
        ASSERT_TRUE(PressButton(sheet, ID_WIZFINISH));
        EXPECT_TRUE(WaitForWindowGone(sheet));
    });
    EXPECT_EQ(ID_WIZFINISH, result);
    InstallerMarker started = ReadInstallerMarker(marker);
    ASSERT_TRUE(started.written);
    // The manual command is quoted and followed by the item's manual arguments, and the working
    // folder is the CD's APP folder.
    EXPECT_EQ(L"\"SETUP.EXE\" /marker=" + marker, started.commandLine);
    EXPECT_TRUE(EqualNoCase(cd / L"APP", started.folder)) << started.folder;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(shortcut.c_str()));
    ASSERT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(Text(IDS_CONFIRM_EXIT), boxes.shown()[0].text);
}

} // namespace
