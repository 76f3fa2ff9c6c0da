// The operating-system chooser: its rules, the dialog driven as a user would, the start-up step
// with and without WinPE, and the chooser program as a process of its own.
#include "platform/config_registry.h"
#include "support/saved_config_value.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "framework/text.h"
#include "platform/os_version.h"
#include "resources/chooser_ids.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "ui/os_chooser.h"
#include "ui/os_chooser_dialog.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <functional>

namespace {

// The product title handed to the dialog; the caption is this title followed by "  - Operating
// Systems".
const wchar_t kProduct[] = L"Corvane Application and Driver Installer";
const wchar_t kCaption[] = L"Corvane Application and Driver Installer  - Operating Systems";
const wchar_t kAboutCaption[] = L"About Corvane Application and Driver Installer";
const wchar_t kXP[] = L"Windows XP";
const wchar_t kSeven[] = L"Windows 7 (32-bit)";
const wchar_t kXPLabel[] = L"Corvane XP Applications CD";
// Radio controls take consecutive IDs from this one, in the order the systems are sorted.
const int kFirstRadio = IDC_OSSEL_FIRST_RADIO;

// Only for trace and failure messages.
std::string Narrow(const std::wstring& text) { return TextToCodePage(CP_ACP, text); }

std::wstring ConfigValue(const wchar_t* name)
{
    std::wstring value;
    return ReadConfigValue(name, value) ? value : L"(none)";
}

// A CD of the set as the chooser sees it: its chooser program and a catalogue naming its system.
void MakeSetCD(const std::wstring& root, const std::wstring& thisOS)
{
    CreateDirectoryW(root.c_str(), nullptr);
    // In the removal test an empty folder counts as a disc outside the set, so these two files are
    // what let a folder pass as a CD of the set there.
    WriteFileBytes(root + L"\\ossel.exe", "MZ");
    WriteFileBytes(root + L"\\INSTALL.INI", "[System]\r\nThisOS=" + Narrow(thisOS) + "\r\n");
}

// What the system sends when a CD goes or comes.
LRESULT SendVolumeChange(HWND window, WPARAM event, wchar_t drive, WORD flags = DBTF_MEDIA)
{
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // Drive C gives bit 2, mask 0x4; the letter is upper-cased first, so a lower-case path gives
    // the same bit.
    volume.dbcv_unitmask = 1u << (towupper(drive) - L'A');
    // DBTF_MEDIA by default; passing 0 sends a change without the media flag.
    volume.dbcv_flags = flags;
    // SendMessage returns after the dialog has handled the change, so tests read its controls
    // straight after.
    return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

RECT ScreenRect(HWND control)
{
    // Screen coordinates, so rectangles of different controls compare directly; if the call fails
    // the zeroed rectangle is returned.
    RECT rect = {};
    GetWindowRect(control, &rect);
    return rect;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    // Edges may touch: a control flush with the group's border counts as inside.
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool IsChecked(HWND window, int id) { return SendMessageW(FindControl(window, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Clicks a radio and waits until the status line says `status`.
bool Choose(HWND window, int radio, const std::wstring& status)
{
    // Both are awaited because the status and the check mark can update after the click returns;
    // false if either is still missing when WaitUntil gives up.
    return PressButton(window, radio) &&
           WaitUntil([&] { return ControlText(window, IDC_OSSEL_STATUS) == status && IsChecked(window, radio); });
}

// Expected texts are built from the same string resources the dialog formats, so they follow any
// change to those resources.
std::wstring InDrive(const std::wstring& label) { return Format(ResourceString(IDS_OSSEL_CD_IN_DRIVE), label); }
std::wstring Insert(const std::wstring& label) { return Format(ResourceString(IDS_OSSEL_INSERT_CD), label); }

// The values start-up leaves for the chooser, put back as they were when the test ends.
class Chooser : public ::testing::Test {
protected:
    // ReturnedOS is removed so a test sees only the choice its own dialog leaves; a test that
    // wants a left-over writes it after this call.
    void Declare(const std::wstring& systems, const std::wstring& thisOS, const std::wstring& labels)
    {
        WriteConfigValue(L"OperatingSystems", systems);
        WriteConfigValue(L"ThisOS", thisOS);
        WriteConfigValue(L"CDLabels", labels);
        DeleteConfigValue(L"ReturnedOS");
    }

    // The dialog as the installer opens it, on the running system `installed`.
    static void Prepare(COSChooserDialog& dialog, const std::wstring& installed)
    {
        // The catalogue name the dialog reads from a CD of the set.
        dialog.m_strProductTitle = kProduct;
        dialog.m_strInstalledOS = installed;
        dialog.m_strCatalogueName = L"INSTALL.INI";
    }

    // Runs the dialog modally while `user` works it from a second thread.
    static INT_PTR Run(COSChooserDialog& dialog, const std::function<void(HWND)>& user)
    {
        // DoModal blocks this thread in the dialog's loop, so the window is driven from the
        // session; the session ends with the block, before the result is returned.
        INT_PTR result = 0;
        {
            UserSession session([&] {
                HWND window = WaitForWindow(kCaption);
                ASSERT_TRUE(window) << "no chooser window";
                user(window);
            });
            result = dialog.DoModal();
        }
        return result;
    }

    // Restored when each test ends, so the machine keeps its own values.
    SavedConfigValue appPath_{L"AppPath"}, thisOS_{L"ThisOS"}, systems_{L"OperatingSystems"},
        labels_{L"CDLabels"}, returned_{L"ReturnedOS"};
};

} // namespace

// Each comma splits; exactly one blank right after a comma is dropped and a second stays ("A,  B"
// gives " B"), blanks before a comma stay, and empty text gives one empty entry.
TEST(ChooserLists, SplitAtCommasSkippingOneBlank)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> entries;
    } cases[] = {
        {L"Windows XP, Windows 7", {L"Windows XP", L"Windows 7"}},
        {L"A,B", {L"A", L"B"}},
        {L"A,  B", {L"A", L" B"}},
        {L" A ,B", {L" A ", L"B"}},
        {L"A,", {L"A", L""}},
        {L"A,,B", {L"A", L"", L"B"}},
        {L"", {L""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entries, SplitChooserList(c.text)) << c.text;
}

// Labels pair with systems by declared position, before sorting; a system with no label, or an
// empty one, is its own label; first is the first non-empty name declared.
TEST(ChooserLists, SystemsSortedWithTheirLabelsByDeclaredPosition)
{
    struct Case {
        const wchar_t* systems;
        const wchar_t* labels;
        std::vector<std::wstring> sorted;
        std::wstring first;
        std::vector<std::pair<std::wstring, std::wstring>> labelOf;
    } cases[] = {
        // B before A with a single label: A then B; B keeps the label, A is its own label.
        {L"Windows XP, Windows 7 (32-bit)", L"Corvane XP Applications CD", {kSeven, kXP}, kXP,
         {{kXP, kXPLabel}, {kSeven, kSeven}}},
        {L"B, A, C", L"CD B, CD A, CD C, CD D", {L"A", L"B", L"C"}, L"B", {{L"A", L"CD A"}, {L"C", L"CD C"}}},
        // Ordinal order: capitals before small letters, digits before both.
        {L"b,B,1", L"", {L"1", L"B", L"b"}, L"b", {{L"b", L"b"}, {L"1", L"1"}}},
        // An empty label or an empty name does not leave a blank.
        {L"A,,B,", L"CD A,,", {L"A", L"B"}, L"A", {{L"B", L"B"}, {L"A", L"CD A"}}},
        {L"", L"CD", {}, L"", {{L"X", L"X"}}},
    };
    for (const Case& c : cases) {
        // In "A,,B," with labels "CD A,,", B sits at position 2 and label 2 is empty, so B labels
        // itself; the empty names are dropped from the sorted list.
        OSChoiceList list = BuildOSChoiceList(c.systems, c.labels);
        EXPECT_EQ(c.sorted, list.systems) << c.systems;
        EXPECT_EQ(c.first, list.first) << c.systems;
        // LabelOf also answers for a name not in the list, with the name itself: the empty list
        // gives "X" for "X".
        for (const auto& [system, label] : c.labelOf)
            EXPECT_EQ(label, list.LabelOf(system)) << c.systems << " / " << system;
    }
}

TEST(ChooserLists, AtMostTenSystemsAndTheFirstDeclaredAmongThem)
{
    // Twelve declared; the ten kept, Z down to C, are both the first ten declared and the last ten
    // in sort order, so A and B go.
    OSChoiceList list = BuildOSChoiceList(L"Z, K, J, I, H, G, F, E, D, C, B, A", L"");
    EXPECT_EQ((std::vector<std::wstring>{L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"Z"}), list.systems);
    // first stays the declared first, Z, though it sorts last.
    EXPECT_EQ(L"Z", list.first);
}

TEST(ChooserLists, OKOnlyForTheSystemOfTheCDInTheDrive)
{
    OSChoiceList list = BuildOSChoiceList(L"Windows XP, Windows 7 (32-bit)", kXPLabel);
    // The CD's system and the choice agree, so OK is enabled and the CD's label is named.
    ChooserStatus same = StatusForChoice(list, kXP, kXP);
    EXPECT_TRUE(same.okEnabled);
    EXPECT_EQ(L"Corvane XP Applications CD is in the drive. Click OK to continue.", same.text);
    // Only one label is declared, so Windows 7 has none and the insert text names the system
    // itself.
    ChooserStatus other = StatusForChoice(list, kXP, kSeven);
    EXPECT_FALSE(other.okEnabled);
    EXPECT_EQ(L"Please insert Windows 7 (32-bit) to continue.", other.text);
    EXPECT_FALSE(StatusForChoice(list, L"windows xp", kXP).okEnabled) << "names compare exactly";
}

TEST(ChooserLists, InstalledSystemInTheListsVocabulary)
{
    struct Case {
        int code;
        const wchar_t* bitness;
        const wchar_t* name;
    } cases[] = {
        {OSWin31, L"32", L"Windows 31"},          {OSWin98, L"", L"Windows 98"},
        {OSWin2000, L"32", L"Windows 2000"},      {OSWinME, L"32", L"Windows ME"},
        {OSWinXP, L"64", L"Windows XP"},          {OSVista32, L"32", L"Windows Vista 32"},
        {OSVista64, L"64", L"Windows Vista 64"},  {OSVista64, L"", L"Windows Vista"},
        {OSWin7_32, L"32", L"Windows 7 (32-bit)"}, {OSWin7_64, L"64", L"Windows 7 (64-bit)"},
        {OSWin7_64, L"", L"Windows 7"},
    };
    // Bitness is added only for Vista and Windows 7, and only when given: Vista 64 with no bitness
    // gives "Windows Vista", XP with "64" stays "Windows XP", and OSWin31 gives "Windows 31".
    for (const Case& c : cases)
        EXPECT_EQ(c.name, InstalledSystemName(c.code, c.bitness)) << c.code << " " << c.bitness;
}

TEST(ChooserLayout, RadiosCentredInTheGroupAndCloserWhenMany)
{
    const RadioMetrics metrics = {40, 60, 20, 30, 16};
    const RECT group = {100, 10, 400, 230};  // 220 high
    std::vector<RECT> two = LayoutRadios(group, 2, metrics);
    ASSERT_EQ(2u, two.size());
    // A block of 50 in 220: 85 above and below.
    EXPECT_EQ(95, two[0].top);
    // Left is the group's 100 plus 40, right its 400 less 60.
    EXPECT_EQ(140, two[0].left);
    EXPECT_EQ(340, two[0].right);
    EXPECT_EQ(115, two[0].bottom);
    EXPECT_EQ(125, two[1].top);
    EXPECT_EQ(145, two[1].bottom);

    // At 30 apart ten radios would take 9 × 30 + 20 = 290, more than the 220 − 2 × 16 = 188 inside
    // the insets, so only the fit and the order are checked.
    std::vector<RECT> ten = LayoutRadios(group, 10, metrics);
    ASSERT_EQ(10u, ten.size());
    EXPECT_GE(ten.front().top, group.top + metrics.inset);
    EXPECT_LE(ten.back().bottom, group.bottom - metrics.inset);
    for (size_t i = 1; i < ten.size(); ++i)
        EXPECT_GE(ten[i].top, ten[i - 1].bottom) << "radio " << i << " overlaps the one above";
    // No radios, no rectangles.
    EXPECT_TRUE(LayoutRadios(group, 0, metrics).empty());
}

TEST(ChooserDeviceChange, LowestUnitNamesTheDrive)
{
    // The lowest set bit gives the letter: 0x0C has bits 2 and 3 and names C; a zero mask, or bit
    // 26 past Z, gives 0.
    EXPECT_EQ(0, DriveLetterOfUnitMask(0));
    EXPECT_EQ(L'A', DriveLetterOfUnitMask(1));
    EXPECT_EQ(L'C', DriveLetterOfUnitMask(0x0C));
    EXPECT_EQ(L'Z', DriveLetterOfUnitMask(1u << 25));
    EXPECT_EQ(0, DriveLetterOfUnitMask(1u << 26));
}

TEST_F(Chooser, ShowsTheSystemsSortedWithTheirCDsAndReturnsTheChoice)
{
    // Two systems, XP declared first and the only one with a label; the running system is XP.
    Declare(L"Windows XP, Windows 7 (32-bit)", kXP, kXPLabel);
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    INT_PTR result = Run(dialog, [](HWND window) {
        // Sorted, Windows 7 comes before XP and takes the first radio.
        EXPECT_EQ(kSeven, ControlText(window, kFirstRadio));
        EXPECT_EQ(kXP, ControlText(window, kFirstRadio + 1));
        EXPECT_EQ(nullptr, GetDlgItem(window, kFirstRadio + 2));
        EXPECT_TRUE(IsChecked(window, kFirstRadio + 1)) << "the first system declared is the first choice";
        EXPECT_FALSE(IsChecked(window, kFirstRadio));
        EXPECT_EQ(InDrive(kXPLabel), ControlText(window, IDC_OSSEL_STATUS));
        EXPECT_TRUE(ControlEnabled(window, IDOK));
        EXPECT_EQ(Format(ResourceString(IDS_OSSEL_INTRO), kProduct), ControlText(window, IDC_OSSEL_INTRO));
        EXPECT_EQ(L"Currently installed OS", ControlText(window, IDC_OSSEL_LEGEND));
        EXPECT_EQ(L"Operating Systems", ControlText(window, IDC_OSSEL_GROUP));

        LONG first = GetWindowLongW(FindControl(window, kFirstRadio), GWL_STYLE);
        LONG second = GetWindowLongW(FindControl(window, kFirstRadio + 1), GWL_STYLE);
        // One group; the tab stops at the checked radio.
        EXPECT_EQ(WS_GROUP, first & WS_GROUP);
        EXPECT_EQ(0, second & WS_GROUP);
        EXPECT_EQ(WS_TABSTOP, second & WS_TABSTOP);
        RECT group = ScreenRect(FindControl(window, IDC_OSSEL_GROUP));
        RECT seven = ScreenRect(FindControl(window, kFirstRadio));
        RECT xp = ScreenRect(FindControl(window, kFirstRadio + 1));
        EXPECT_TRUE(Inside(seven, group) && Inside(xp, group));
        EXPECT_LT(seven.bottom, xp.top);
        // The mark stands just right of the installed system's radio.
        RECT mark = ScreenRect(FindControl(window, IDC_OSSEL_CURRENT_MARK));
        EXPECT_TRUE(ControlVisible(window, IDC_OSSEL_CURRENT_MARK));
        // Within 10 pixels to the right of the XP radio, and overlapping it from top to bottom.
        EXPECT_GE(mark.left, xp.right);
        EXPECT_LE(mark.left, xp.right + 10);
        EXPECT_TRUE(mark.top < xp.bottom && mark.bottom > xp.top);
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"os_chooser"));

        // Windows 7 has no label, so the insert text names the system.
        EXPECT_TRUE(Choose(window, kFirstRadio, Insert(kSeven)));
        EXPECT_FALSE(ControlEnabled(window, IDOK));
        EXPECT_FALSE(IsChecked(window, kFirstRadio + 1));
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"os_chooser_insert_cd"));
        EXPECT_TRUE(Choose(window, kFirstRadio + 1, InDrive(kXPLabel)));
        EXPECT_TRUE(ControlEnabled(window, IDOK));
        EXPECT_TRUE(PressButton(window, IDOK));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
    EXPECT_EQ(IDOK, result);
    // OK writes the chosen system for the installer that starts next.
    EXPECT_EQ(kXP, ConfigValue(L"ReturnedOS"));
}

TEST_F(Chooser, EnterCannotAcceptAChoiceWithoutItsCDAndCancelLeavesNoChoice)
{
    Declare(L"Windows XP, Windows 7 (32-bit)", kXP, kXPLabel);
    WriteConfigValue(L"ReturnedOS", kSeven);  // left over
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    INT_PTR result = Run(dialog, [](HWND window) {
        ASSERT_TRUE(Choose(window, kFirstRadio, Insert(kSeven)));
        // What Enter does with a default button that is disabled.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The command is sent straight to the dialog, past the disabled button, and the dialog
        // must stay open.
        EXPECT_TRUE(IsWindow(window) && IsWindowVisible(window));
        EXPECT_TRUE(PressButton(window, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
    EXPECT_EQ(IDCANCEL, result);
    // Cancel deletes the left-over choice too.
    EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
}

TEST_F(Chooser, OneChoiceAmongNamesThatContainEachOtherAndTheMarkOnlyWhereItBelongs)
{
    struct Case {
        const wchar_t* systems;
        const wchar_t* installed;
        int markedRadio;  // -1: no mark
    } cases[] = {
        {L"Windows XP, Windows XP Professional", L"Windows XP", 0},
        {L"Windows 7 (64-bit), Windows XP", L"Windows 7", 0},
        {L"Windows XP, Windows Vista 64", L"Windows Vista 64", 0},
        {L"Windows XP, Windows Vista 64", L"Windows 7 (64-bit)", -1},
    };
    // "Windows XP" is the start of "Windows XP Professional"; installed "Windows 7" is marked on
    // "Windows 7 (64-bit)", which sorts first; Vista 64 sorts before XP; and an installed system
    // not in the list gets no mark.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.systems) + " on " + Narrow(c.installed));
        // ThisOS is XP and no labels are given, in every case.
        Declare(c.systems, kXP, L"");
        COSChooserDialog dialog;
        Prepare(dialog, c.installed);
        Run(dialog, [&](HWND window) {
            int checked = 0;
            // Counting stops at the first radio ID with no control.
            for (int id = kFirstRadio; GetDlgItem(window, id); ++id)
                checked += IsChecked(window, id);
            EXPECT_EQ(1, checked);
            EXPECT_EQ(c.markedRadio >= 0, ControlVisible(window, IDC_OSSEL_CURRENT_MARK));
            if (c.markedRadio >= 0) {
                RECT radio = ScreenRect(FindControl(window, kFirstRadio + c.markedRadio));
                RECT mark = ScreenRect(FindControl(window, IDC_OSSEL_CURRENT_MARK));
                EXPECT_TRUE(mark.top < radio.bottom && mark.bottom > radio.top && mark.left >= radio.right);
            }
            EXPECT_TRUE(PressButton(window, IDCANCEL));
            EXPECT_TRUE(WaitForWindowGone(window));
        });
    }
}

TEST_F(Chooser, TenRadiosAtMostAllInsideTheGroup)
{
    // Twelve systems declared from OS 12 down to OS 01.
    Declare(L"OS 12, OS 11, OS 10, OS 09, OS 08, OS 07, OS 06, OS 05, OS 04, OS 03, OS 02, OS 01", L"OS 12", L"");
    COSChooserDialog dialog;
    // The installed system, OS 05, is among the ten kept.
    Prepare(dialog, L"OS 05");
    Run(dialog, [](HWND window) {
        RECT group = ScreenRect(FindControl(window, IDC_OSSEL_GROUP));
        // Starts zeroed, so the first radio's top is only checked against 0.
        RECT previous = {};
        for (int i = 0; i < OSSEL_MAX_RADIOS; ++i) {
            HWND radio = FindControl(window, kFirstRadio + i);
            ASSERT_TRUE(radio) << i;
            RECT rect = ScreenRect(radio);
            EXPECT_TRUE(Inside(rect, group)) << i;
            EXPECT_GE(rect.top, previous.bottom) << i;
            previous = rect;
        }
        EXPECT_EQ(nullptr, GetDlgItem(window, kFirstRadio + OSSEL_MAX_RADIOS));
        // Kept are OS 12 down to OS 03; sorted, OS 03 comes first.
        EXPECT_EQ(L"OS 03", ControlText(window, kFirstRadio));
        EXPECT_TRUE(IsChecked(window, kFirstRadio + 9)) << "OS 12, declared first";
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"os_chooser_ten"));
        EXPECT_TRUE(PressButton(window, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
}

TEST_F(Chooser, RemovingTheCDStopsEveryChoiceUntilItComesBack)
{
    TempFolder set;
    const std::wstring cd = set / L"cd";
    MakeSetCD(cd, kXP);
    // The program's path is lower case (it comes from the help path); the system names drives in capitals.
    WriteConfigValue(L"AppPath", ToLowerCase(cd));
    Declare(L"Windows XP, Windows 7 (32-bit)", kXP, kXPLabel);
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    INT_PTR result = Run(dialog, [&](HWND window) {
        const std::wstring ready = InDrive(kXPLabel);
        const std::wstring removed = L"Removed Corvane XP Applications CD ...";
        auto choicesEnabled = [&] {
            return ControlEnabled(window, kFirstRadio) && ControlEnabled(window, kFirstRadio + 1) &&
                   ControlEnabled(window, IDOK);
        };
        auto choicesDisabled = [&] {
            return !ControlEnabled(window, kFirstRadio) && !ControlEnabled(window, kFirstRadio + 1) &&
                   !ControlEnabled(window, IDOK);
        };
        // Another drive, or no media: nothing changes.
        SendVolumeChange(window, DBT_DEVICEREMOVECOMPLETE, L'Q');
        // The CD's own drive, but without the media flag.
        SendVolumeChange(window, DBT_DEVICEREMOVECOMPLETE, cd[0], 0);
        EXPECT_EQ(ready, ControlText(window, IDC_OSSEL_STATUS));
        EXPECT_TRUE(choicesEnabled());

        // The CD leaves: the folder is moved out, then the removal is reported.
        MoveFileW(cd.c_str(), (set / L"out").c_str());
        SendVolumeChange(window, DBT_DEVICEREMOVECOMPLETE, cd[0]);
        EXPECT_EQ(removed, ControlText(window, IDC_OSSEL_STATUS));
        EXPECT_TRUE(choicesDisabled());
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"os_chooser_removed"));

        // A disc that is not of the set.
        CreateDirectoryW(cd.c_str(), nullptr);
        // An empty folder arrives on the drive.
        SendVolumeChange(window, DBT_DEVICEARRIVAL, cd[0]);
        EXPECT_EQ(L"The CD you have inserted is incorrect. Please insert Corvane XP Applications CD to continue.",
                  ControlText(window, IDC_OSSEL_STATUS));
        EXPECT_TRUE(choicesDisabled());

        // Another CD of the set: the installer has loaded this CD's catalogue and cannot go on with it.
        RemoveDirectoryW(cd.c_str());
        // It holds the Windows 7 catalogue; the status text is not checked here, only that nothing
        // can be chosen.
        MakeSetCD(cd, kSeven);
        SendVolumeChange(window, DBT_DEVICEARRIVAL, cd[0]);
        EXPECT_TRUE(choicesDisabled());

        // The same CD back.
        MakeSetCD(cd, kXP);
        SendVolumeChange(window, DBT_DEVICEARRIVAL, cd[0]);
        EXPECT_EQ(ready, ControlText(window, IDC_OSSEL_STATUS));
        EXPECT_TRUE(choicesEnabled());
        EXPECT_TRUE(PressButton(window, IDOK));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
    EXPECT_EQ(IDOK, result);
    // The choice made with the CD back is returned.
    EXPECT_EQ(kXP, ConfigValue(L"ReturnedOS"));
}

TEST_F(Chooser, TheChooserProgramFollowsTheCDChangedToTheChoice)
{
    TempFolder set;
    const std::wstring cd = set / L"cd";
    MakeSetCD(cd, kXP);
    WriteConfigValue(L"AppPath", cd);
    Declare(L"Windows XP, Windows 7 (32-bit)", kXP, kXPLabel);
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    // With this flag the dialog takes the Windows 7 CD as the one in the drive, where the removal
    // test keeps everything disabled for another CD of the set.
    dialog.m_bFollowCDChange = true;
    INT_PTR result = Run(dialog, [&](HWND window) {
        // Windows 7 is chosen first; its CD then goes in.
        ASSERT_TRUE(Choose(window, kFirstRadio, Insert(kSeven)));
        MoveFileW(cd.c_str(), (set / L"xp").c_str());
        SendVolumeChange(window, DBT_DEVICEREMOVECOMPLETE, cd[0]);
        MakeSetCD(cd, kSeven);
        SendVolumeChange(window, DBT_DEVICEARRIVAL, cd[0]);
        // Windows 7 has no label, so its name is shown as the CD in the drive.
        EXPECT_EQ(InDrive(kSeven), ControlText(window, IDC_OSSEL_STATUS));
        EXPECT_TRUE(ControlEnabled(window, kFirstRadio + 1));
        // Back to the system of the CD that has gone: its CD is needed again.
        EXPECT_TRUE(Choose(window, kFirstRadio + 1, Insert(kXPLabel)));
        EXPECT_FALSE(ControlEnabled(window, IDOK));
        EXPECT_TRUE(Choose(window, kFirstRadio, InDrive(kSeven)));
        EXPECT_TRUE(PressButton(window, IDOK));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(kSeven, ConfigValue(L"ReturnedOS"));
}

TEST_F(Chooser, SystemMenuOffersTheAboutBoxAndTheIconIsTheProgramsOwn)
{
    Declare(L"Windows XP", kXP, kXPLabel);
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    dialog.m_about = {L"Corvane X100", L"2.10", {1, 7, 0, 3}};
    Run(dialog, [](HWND window) {
        HMENU menu = GetSystemMenu(window, FALSE);
        // The About item is last, with a separator just before it.
        int count = GetMenuItemCount(menu);
        ASSERT_GE(count, 2);
        EXPECT_EQ(static_cast<UINT>(IDM_OSSEL_ABOUT), GetMenuItemID(menu, count - 1));
        wchar_t text[64] = {};
        GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(L"&About...", text);
        MENUITEMINFOW separator = {};
        separator.cbSize = sizeof(separator);
        separator.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, count - 2, TRUE, &separator);
        EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

        HICON big = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
        EXPECT_NE(nullptr, big);
        // The icon given for dragging is the window's big icon.
        EXPECT_EQ(big, reinterpret_cast<HICON>(SendMessageW(window, WM_QUERYDRAGICON, 0, 0)));

        // Posted, not sent: the About box is modal and a sent message would not return until it
        // closed.
        PostMessageW(window, WM_SYSCOMMAND, IDM_OSSEL_ABOUT, 0);
        HWND about = WaitForWindow(kAboutCaption);
        ASSERT_TRUE(about) << "no About box";
        EXPECT_EQ(L"Corvane X100 - v2.10", ControlText(about, IDC_ABOUT_MODEL));
        EXPECT_EQ(L"Version 1.7.0.3", ControlText(about, IDC_ABOUT_VERSION));
        EXPECT_TRUE(SaveScreenshotWhenPainted(about, L"os_chooser_about"));
        EXPECT_TRUE(PressButton(about, IDOK));
        EXPECT_TRUE(WaitForWindowGone(about));
        // The chooser stays open after the About box closes.
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(PressButton(window, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
}

TEST_F(Chooser, SystemCommandsFromSixteenToThirtyOneShowTheAboutBoxAndOthersKeepTheirMeaning)
{
    Declare(L"Windows XP", kXP, kXPLabel);
    WriteConfigValue(L"ReturnedOS", kXP);  // left over
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    INT_PTR result = Run(dialog, [](HWND window) {
        // 16, 17 and 31 all give 16 once their low four bits are cleared; 32 does not.
        for (WPARAM command : {WPARAM{16}, WPARAM{17}, WPARAM{31}}) {
            SCOPED_TRACE(command);
            PostMessageW(window, WM_SYSCOMMAND, command, 0);
            HWND about = WaitForWindow(kAboutCaption);
            ASSERT_TRUE(about) << "no About box";
            EXPECT_TRUE(PressButton(about, IDOK));
            EXPECT_TRUE(WaitForWindowGone(about));
        }
        // Just past the About item: nothing of ours, and no box that would hold the call.
        DWORD_PTR answer = 0;
        // A nonzero return means the dialog answered within 2 s, so no modal box was opened in its
        // handler.
        EXPECT_NE(0, SendMessageTimeoutW(window, WM_SYSCOMMAND, 32, 0, SMTO_NORMAL, 2000, &answer));
        EXPECT_EQ(nullptr, FindWindowW(nullptr, kAboutCaption));
        // The close item still closes, as Cancel does.
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(WaitForWindowGone(window));
    });
    // Closing gives IDCANCEL and removes the left-over choice.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
}

TEST_F(Chooser, TheTemplateHoldsItsControlsAtItsSize)
{
    Declare(L"Windows XP, Windows 7 (32-bit)", kXP, kXPLabel);
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    Run(dialog, [](HWND window) {
        // The client area measured in dialog units, so the check holds at any font size.
        ExpectClientSizeInDialogUnits(window, 292, 169);
        EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU);
        // OK is the default button, the one Enter presses.
        EXPECT_EQ(IDOK, LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)));
        EXPECT_EQ(L"OK", ControlText(window, IDOK));
        EXPECT_EQ(L"Cancel", ControlText(window, IDCANCEL));
        const struct {
            int id;
            const wchar_t* className;
            LONG kind;  // of the static's or button's low style bits
        } controls[] = {
            {IDC_OSSEL_INTRO, L"Static", SS_LEFT},          {IDC_OSSEL_GROUP, L"Button", BS_GROUPBOX},
            {IDC_OSSEL_STATUS, L"Static", SS_LEFT},         {IDC_OSSEL_CURRENT_MARK, L"Static", SS_BITMAP},
            {IDC_OSSEL_LEGEND_MARK, L"Static", SS_BITMAP}, {IDC_OSSEL_LEGEND, L"Static", SS_LEFT},
        };
        for (const auto& control : controls) {
            SCOPED_TRACE(control.id);
            HWND child = FindControl(window, control.id);
            ASSERT_TRUE(child);
            wchar_t className[32] = {};
            GetClassNameW(child, className, 32);
            EXPECT_EQ(0, _wcsicmp(control.className, className)) << Narrow(className);
            LONG style = GetWindowLongW(child, GWL_STYLE);
            // Static kinds are read with SS_TYPEMASK and button kinds with BS_TYPEMASK, picked by
            // the class name's first letter.
            EXPECT_EQ(control.kind, style & (control.className[0] == L'S' ? SS_TYPEMASK : BS_TYPEMASK));
            if (control.kind == SS_BITMAP) {
                // Both bitmap statics must hold an image.
                EXPECT_TRUE(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0)) << "no check mark";
            }
        }
        EXPECT_TRUE(PressButton(window, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
}

// The arrow keys move the choice from radio to radio, round the group, and nowhere else.
TEST_F(Chooser, ArrowKeysMoveTheChoiceRoundTheRadios)
{
    // Sorted, the three are Windows 7, Vista 32 and XP; XP starts checked as the first declared.
    Declare(L"Windows XP, Windows 7 (32-bit), Windows Vista 32", kXP, kXPLabel);
    COSChooserDialog dialog;
    Prepare(dialog, kXP);
    Run(dialog, [](HWND window) {
        const int vista = kFirstRadio + 1, xp = kFirstRadio + 2;
        const struct {
            int from;
            WPARAM key;
            int to;
            std::wstring status;
        } moves[] = {
            {xp, VK_DOWN, kFirstRadio, Insert(kSeven)},
            {kFirstRadio, VK_DOWN, vista, Insert(L"Windows Vista 32")},
            {vista, VK_UP, kFirstRadio, Insert(kSeven)},
            {kFirstRadio, VK_UP, xp, InDrive(kXPLabel)},
        };
        // Down from the last radio wraps to the first and Up from the first wraps to the last;
        // each move also updates the status.
        for (const auto& move : moves) {
            SCOPED_TRACE(testing::Message() << move.from << " -> " << move.to);
            HWND from = FindControl(window, move.from);
            // The window is brought to the foreground before each key, since focus can have moved
            // between moves.
            SetForegroundWindow(window);
            // Posted to the radio so the keys pass through the dialog's message loop, as real key
            // presses do.
            PostMessageW(from, WM_KEYDOWN, move.key, 0);
            PostMessageW(from, WM_KEYUP, move.key, 0);
            EXPECT_TRUE(WaitUntil([&] {
                return IsChecked(window, move.to) && ControlText(window, IDC_OSSEL_STATUS) == move.status;
            })) << "focus went to control " << GetDlgCtrlID(FocusedControl(window));
        }
        EXPECT_TRUE(PressButton(window, IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(window));
    });
}
