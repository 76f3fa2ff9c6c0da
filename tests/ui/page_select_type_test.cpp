// The install-type page: which types it offers and how it introduces and describes them, the
// description that follows each click, and where Next goes.
#include "catalogue/mode_flags.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "support/scripted_message_box.h"
#include "support/window_driver.h"
#include "ui/page_select_type.h"
#include "wizard_fixture.h"

#include <functional>
#include <set>

namespace {

// Runs the install-type page inside a live wizard and checks the reinstall free-space check that
// sits behind it. Each case goes through the fixture: Offer copies four start-up flags into the
// shared test program, and each case sets its own global mode flags. OpenAndCancel then runs the
// wizard, takes one snapshot of the page with ReadPage and leaves with Cancel. The table tests
// compare that snapshot with expected control sets, resource strings and the page's stored
// selection index. The free-space tests pass hand-built drive lists to CheckReinstallFreeSpace
// with scripted message-box answers, then check the real list that QueryDriveSpaces returns.
const int kRadios[] = {IDC_TYPE_APPS, IDC_TYPE_RESTORE, IDC_TYPE_BUILDER, IDC_TYPE_REINSTALL};

// Which of the four install types start-up leaves available; Offer copies each flag into the
// matching field of the test program.
struct Offered {
    bool apps, restore, builder, reinstall;
};

// What the page shows when it opens.
struct PageView {
    // Control identifiers taken from kRadios that were visible, enabled or checked when read; the
    // tests expect exactly one in checked.
    std::set<int> visible, enabled, checked;
    // Window texts of the introduction, the description box's caption and the description,
    // compared with resource strings.
    std::wstring introduction, caption, description;
    // Positions in the page's client coordinates, compared to tell whether the reinstall radio
    // took the builder's place.
    RECT reinstallRect = {}, builderRect = {};
};

RECT RectInParent(HWND control)
{
    RECT rect = {};
    GetWindowRect(control, &rect);
    // MapWindowPoints treats the RECT as two POINTs, top-left and bottom-right, so both corners
    // are converted from screen to parent-client coordinates in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Reads the page once: the visibility, enabled state and check state of each radio in kRadios
// order, then the three texts and the two radio rectangles.
PageView ReadPage(HWND sheet)
{
    PageView view;
    for (int id : kRadios) {
        if (ControlVisible(sheet, id))
            view.visible.insert(id);
        if (ControlEnabled(sheet, id))
            view.enabled.insert(id);
        if (SendMessageW(FindControl(sheet, id), BM_GETCHECK, 0, 0) == BST_CHECKED)
            view.checked.insert(id);
    }
    view.introduction = ControlText(sheet, IDC_TYPE_INTRODUCTION);
    view.caption = ControlText(sheet, IDC_TYPE_DESCRIPTION_BOX);
    view.description = ControlText(sheet, IDC_TYPE_DESCRIPTION);
    // Hidden radios are found through their page.
    HWND page = GetParent(FindControl(sheet, IDC_TYPE_APPS));
    view.reinstallRect = RectInParent(GetDlgItem(page, IDC_TYPE_REINSTALL));
    view.builderRect = RectInParent(GetDlgItem(page, IDC_TYPE_BUILDER));
    return view;
}

class SelectTypePage : public WizardTest {
protected:
    // Writes into the fixture's shared app, so each case sets all four flags and none carry over
    // from the case before.
    void Offer(const Offered& offered)
    {
        app.m_bAppsEnabled = offered.apps;
        app.m_bRestoreEnabled = offered.restore;
        app.m_bBuilderEnabled = offered.builder;
        app.m_bReinstallEnabled = offered.reinstall;
    }

    // Waits for the page, reads it, optionally saves a screenshot once painted, and cancels; the
    // wizard must end with IDCANCEL. A failed ASSERT inside the lambda only leaves the lambda, so
    // view keeps whatever was read up to that point.
    PageView OpenAndCancel(const std::wstring& screenshot = L"")
    {
        PageView view;
        INT_PTR result = RunWizard([&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, IDC_TYPE_APPS));
            ASSERT_TRUE(ShowsButtons(sheet, PSWIZB_NEXT));
            view = ReadPage(sheet);
            // An empty name means no screenshot is taken.
            if (!screenshot.empty()) {
                EXPECT_TRUE(SaveScreenshotWhenPainted(sheet, screenshot));
            }
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        });
        EXPECT_EQ(IDCANCEL, result);
        return view;
    }
};

// Each case sets the offered types and an optional mode, then checks the radios that show, the
// ones enabled, the one checked, the three texts and the stored selection index. The mode cases
// show that the mode, not start-up, decides: with CBCD only restore is offered, yet apps and
// builder show and restore does not.
TEST_F(SelectTypePage, OpensWithTheTypesStartUpAndTheModeAllow)
{
    // visible and enabled hold raw control numbers, checked is one of them, and a null screenshot
    // means no picture is taken.
    struct Case {
        const char* name;
        Offered offered;
        std::function<void(TestProgram&)> mode;
        std::set<int> visible, enabled;
        UINT introduction, caption, description;
        int checked;
        const wchar_t* screenshot;
    } cases[] = {
        {"all four types", {true, true, true, true}, nullptr,
         {1000, 1001, 1003, 1067}, {1000, 1001, 1003, 1067}, IDS_INTRO_FOUR_WAYS, IDS_TYPE_APPS, IDS_DESC_APPS, 1000,
         L"page_select_type_four"},
        {"builder without reinstall", {true, true, true, false}, nullptr,
         {1000, 1001, 1003}, {1000, 1001, 1003}, IDS_INTRO_CD_THREE_WAYS, IDS_TYPE_APPS, IDS_DESC_APPS, 1000,
         L"page_select_type_three"},
        {"reinstall without builder", {true, true, false, true}, nullptr,
         {1000, 1001, 1067}, {1000, 1001, 1067}, IDS_INTRO_THREE_WAYS_REINSTALL, IDS_TYPE_APPS, IDS_DESC_APPS, 1000,
         L"page_select_type_reinstall"},
        {"neither builder nor reinstall", {true, true, false, false}, nullptr,
         {1000, 1001}, {1000, 1001}, IDS_INTRO_CD_TWO_WAYS, IDS_TYPE_APPS, IDS_DESC_APPS, 1000, nullptr},
        {"a machine the CD is not for", {false, false, true, false}, nullptr,
         {1000, 1001, 1003}, {1003}, IDS_INTRO_CD_THREE_WAYS, IDS_TYPE_BUILDER, IDS_DESC_BUILDER, 1003,
         L"page_select_type_foreign"},
        {"another system of a CD set", {false, true, true, false}, [](TestProgram& a) { a.m_bOSSetDeclared = true; },
         {1000, 1001, 1003}, {1001, 1003}, IDS_INTRO_CD_THREE_WAYS, IDS_TYPE_RESTORE, IDS_DESC_RESTORE, 1001, nullptr},
        {"CBCD mode overrides start-up", {false, true, false, false}, [](TestProgram&) { Modes().CBCDMode = true; },
         {1000, 1003}, {1000, 1003}, IDS_INTRO_TWO_WAYS_BUILDER, IDS_TYPE_APPS, IDS_DESC_APPS, 1000,
         L"page_select_type_cbcd"},
        {"CTO mode with reinstall", {true, true, true, true}, [](TestProgram&) { Modes().CTOMode = true; },
         {1000, 1003, 1067}, {1000, 1003, 1067}, IDS_INTRO_FOUR_WAYS, IDS_TYPE_APPS, IDS_DESC_APPS, 1000, nullptr},
        {"drive-C mode", {false, true, true, true}, [](TestProgram&) { Modes().DriveCMode = true; },
         {1000}, {1000}, IDS_INTRO_DRIVE_C, IDS_TYPE_APPS, IDS_DESC_APPS_DRIVE_C, 1000, L"page_select_type_drive_c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Modes() and app persist across iterations, so the mode flags and the OS-set flag are
        // reset before each case.
        Modes() = ModeFlags();
        app.m_bOSSetDeclared = false;
        Offer(c.offered);
        if (c.mode)
            c.mode(app);
        // A null screenshot becomes the empty string, which OpenAndCancel treats as none.
        PageView view = OpenAndCancel(c.screenshot ? c.screenshot : L"");
        EXPECT_EQ(c.visible, view.visible);
        EXPECT_EQ(c.enabled, view.enabled);
        EXPECT_EQ(std::set<int>{c.checked}, view.checked);
        EXPECT_EQ(ResourceString(c.introduction), view.introduction);
        EXPECT_EQ(ResourceString(c.caption), view.caption);
        EXPECT_EQ(ResourceString(c.description), view.description);
        // Turns the checked number into the page's selection index: 1000 gives 0, 1001 gives 1,
        // 1003 gives 2 and any other number gives 3. For example, the foreign-machine case checks
        // 1003 and expects 2.
        EXPECT_EQ(c.checked == 1000 ? 0 : c.checked == 1001 ? 1 : c.checked == 1003 ? 2 : 3,
                  wizard->m_pageSelectType.m_nSelection);
        // Without the builder, the reinstall takes its place.
        bool moved = EqualRect(&view.reinstallRect, &view.builderRect) != FALSE;
        // Only the reinstall-without-builder case expects the two rectangles to be equal; in the
        // four-type case both radios show in their own places, so equal rectangles there would
        // fail.
        EXPECT_EQ(c.name == std::string("reinstall without builder"), moved);
    }
}

// For each radio, in plain, CBCD and CTO mode, a click must replace the description and caption
// with that type's texts and uncheck the radio clicked before it; in CBCD and CTO mode the builder
// has its own description.
TEST_F(SelectTypePage, EachClickDescribesItsType)
{
    struct Case {
        std::function<void()> mode;
        int radio;
        UINT caption, description;
    } cases[] = {
        {nullptr, IDC_TYPE_RESTORE, IDS_TYPE_RESTORE, IDS_DESC_RESTORE},
        {nullptr, IDC_TYPE_BUILDER, IDS_TYPE_BUILDER, IDS_DESC_BUILDER},
        {nullptr, IDC_TYPE_REINSTALL, IDS_TYPE_REINSTALL, IDS_DESC_REINSTALL},
        {nullptr, IDC_TYPE_APPS, IDS_TYPE_APPS, IDS_DESC_APPS},
        {[] { Modes().CBCDMode = true; }, IDC_TYPE_BUILDER, IDS_TYPE_BUILDER, IDS_DESC_BUILDER_CTO_CBCD},
        {[] { Modes().CTOMode = true; }, IDC_TYPE_BUILDER, IDS_TYPE_BUILDER, IDS_DESC_BUILDER_CTO_CBCD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        Modes() = ModeFlags();
        if (c.mode)
            c.mode();
        RunWizard([&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, IDC_TYPE_APPS));
            // Start from another type's text, so the click must change it.
            int other = c.radio == IDC_TYPE_APPS ? IDC_TYPE_BUILDER : IDC_TYPE_APPS;
            ASSERT_TRUE(PressButton(sheet, other));
            // Waits until the first click has taken effect, so the second click is not measured
            // against a page that is still updating.
            ASSERT_TRUE(WaitUntil([&] { return SendMessageW(FindControl(sheet, other), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
            ASSERT_TRUE(PressButton(sheet, c.radio));
            // The description is polled because it may change after the click returns; the caption
            // and check states are then read once.
            EXPECT_TRUE(WaitUntil([&] { return ControlText(sheet, IDC_TYPE_DESCRIPTION) == ResourceString(c.description); }));
            EXPECT_EQ(ResourceString(c.caption), ControlText(sheet, IDC_TYPE_DESCRIPTION_BOX));
            EXPECT_EQ(BST_CHECKED, SendMessageW(FindControl(sheet, c.radio), BM_GETCHECK, 0, 0));
            EXPECT_EQ(BST_UNCHECKED, SendMessageW(FindControl(sheet, other), BM_GETCHECK, 0, 0));
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
        });
    }
}

// The reinstall's free-space check on drives as the system reports them.
TEST(ReinstallFreeSpace, FirstFixedDiskWithRoomAsksTheUser)
{
    // The threshold: the cases show that exactly this many free bytes passes and one byte fewer
    // fails.
    const ULONGLONG enough = 200000000;
    // Builds a fixed-disk entry; queried false marks a drive whose free-space query failed, and
    // the "failed query is skipped" case expects such a drive to be passed over.
    auto fixed = [](const wchar_t* root, ULONGLONG free, bool queried = true) {
        return DriveSpace{root, DRIVE_FIXED, queried, free};
    };
    struct Case {
        const char* name;
        std::vector<DriveSpace> drives;
        int answer;
        UINT message;
        bool passes;
    } cases[] = {
        {"exactly 200,000,000 free bytes qualify", {fixed(L"C:\\", enough)}, IDOK, IDS_REINSTALL_DISK_SPACE_NOTICE, true},
        {"the user cancels the notice", {fixed(L"C:\\", enough)}, IDCANCEL, IDS_REINSTALL_DISK_SPACE_NOTICE, false},
        {"one byte fewer does not", {fixed(L"C:\\", enough - 1)}, IDOK, IDS_REINSTALL_NO_DISK_SPACE, false},
        {"all 64 bits count", {fixed(L"C:\\", 0x100000000ULL + 5)}, IDOK, IDS_REINSTALL_DISK_SPACE_NOTICE, true},
        {"a failed query is skipped", {fixed(L"C:\\", 0, false), fixed(L"D:\\", enough)}, IDOK,
         IDS_REINSTALL_DISK_SPACE_NOTICE, true},
        {"removable and network drives do not count",
         {DriveSpace{L"A:\\", DRIVE_REMOVABLE, true, enough * 10}, DriveSpace{L"N:\\", DRIVE_REMOTE, true, enough * 10},
          DriveSpace{L"E:\\", DRIVE_CDROM, true, enough * 10}},
         IDOK, IDS_REINSTALL_NO_DISK_SPACE, false},
        {"no fixed disk at all", {}, IDOK, IDS_REINSTALL_NO_DISK_SPACE, false},
        {"a later disk with room", {fixed(L"C:\\", 1000), fixed(L"D:\\", enough * 3)}, IDOK,
         IDS_REINSTALL_DISK_SPACE_NOTICE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts one answer per case; the box it answers is recorded in shown().
        ScriptedMessageBox boxes({c.answer});
        // Every case shows exactly one box. A fixed, queried disk with enough room gives the
        // notice (OK/Cancel, warning icon), and its answer decides the result; otherwise the
        // no-space message (OK, stop icon) shows and the result is false. The 64-bit case holds
        // 4,294,967,301 bytes, whose low 32 bits are only 5, so it passes only if the full value
        // is compared.
        EXPECT_EQ(c.passes, CheckReinstallFreeSpace(c.drives));
        ASSERT_EQ(1u, boxes.shown().size());
        const ShownMessage& shown = boxes.shown()[0];
        EXPECT_EQ(ResourceString(c.message), shown.text);
        bool notice = c.message == IDS_REINSTALL_DISK_SPACE_NOTICE;
        EXPECT_EQ(notice ? UINT(MB_OKCANCEL) : UINT(MB_OK), shown.buttons());
        EXPECT_EQ(notice ? UINT(MB_ICONWARNING) : UINT(MB_ICONSTOP), shown.icon());
    }
}

// Runs against the real machine: every root is a letter followed by a colon and backslash, its
// type matches GetDriveTypeW, only fixed drives may be queried, and at least one queried drive
// reports free space.
TEST(ReinstallFreeSpace, DrivesAreListedAsRootsWithTheirType)
{
    std::vector<DriveSpace> drives = QueryDriveSpaces();
    ASSERT_FALSE(drives.empty());
    bool fixedWithSpace = false;
    for (const DriveSpace& drive : drives) {
        ASSERT_EQ(3u, drive.root.size());
        // substr(1) drops the drive letter, leaving the colon and backslash.
        EXPECT_EQ(L":\\", drive.root.substr(1));
        EXPECT_EQ(GetDriveTypeW(drive.root.c_str()), drive.type);
        if (drive.type != DRIVE_FIXED) {
            EXPECT_FALSE(drive.queried) << drive.root.c_str();
        }
        fixedWithSpace = fixedWithSpace || (drive.queried && drive.freeBytes > 0);
    }
    EXPECT_TRUE(fixedWithSpace) << "drive C: of the prefix is a fixed disk with room";
}

} // namespace
