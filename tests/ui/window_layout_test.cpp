// Every window of the program at the display scales its machines ship with (96, 120, 144 and
// 192 dots per inch): each control lies inside its parent's client area, clear of its siblings
// (group boxes aside), and its text fits its size as the control's own font measures it; no two
// controls of a window share an Alt key, and every control reached with Tab has an accessible name. Wine
// reads the scale from the prefix's LogPixels when a program starts, so each scale is looked at
// by a fresh copy of this program.
#include "support/test_program.h"
#include "support/saved_config_value.h"
#include "catalogue/mode_flags.h"
#include "ui/cancel_install_dialog.h"
#include "ui/install_progress_dialog.h"
#include "framework/controls.h"
#include "framework/property_sheet.h"
#include "resources/chooser_ids.h"
#include "resources/diskette_ids.h"
#include "resources/progress_ids.h"
#include "resources/select_ids.h"
#include "resources/string_ids.h"
#include "resources/wizard_ids.h"
#include "ui/diskette_dialogs.h"
#include "support/window_driver.h"
#include "ui/about_dialog.h"
#include "ui/os_chooser_dialog.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

const wchar_t kScaleVariable[] = L"CORVANE_LAYOUT_DPI";
const int kScales[] = {96, 120, 144, 192};

// A REG_DWORD value, put back as it was when the object goes.
class SavedDword {
public:
    SavedDword(HKEY root, const wchar_t* key, const wchar_t* name) : root_(root), key_(key), name_(name)
    {
        DWORD bytes = sizeof(previous_);
        existed_ = RegGetValueW(root_, key_, name_, RRF_RT_REG_DWORD, nullptr, &previous_, &bytes) == ERROR_SUCCESS;
    }
    ~SavedDword()
    {
        if (existed_)
            Set(previous_);
        else
            RegDeleteKeyValueW(root_, key_, name_);
    }
    void Set(DWORD value) const { RegSetKeyValueW(root_, key_, name_, REG_DWORD, &value, sizeof(value)); }

private:
    HKEY root_;
    const wchar_t* key_;
    const wchar_t* name_;
    DWORD previous_ = 0;
    bool existed_ = false;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::string Describe(HWND control)
{
    std::ostringstream text;
    text << Narrow(ClassOf(control)) << " " << GetDlgCtrlID(control) << " \"" << Narrow(WindowText(control)) << "\"";
    return text.str();
}

RECT RectInParent(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsGroupBox(HWND control)
{
    return ClassOf(control) == L"Button" && (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The size the control's text needs in its own font: what DrawText needs within the control's
// width (the returned width exceeds it when a word does not fit).
SIZE TextNeeds(HWND control, UINT format, int width)
{
    std::wstring text = WindowText(control);
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT rect = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The text's extent against the control's size, for the controls whose text the system draws.
void ExpectTextFits(HWND control)
{
    if (WindowText(control).empty())
        return;
    RECT client;
    GetClientRect(control, &client);
    LONG style = GetWindowLongW(control, GWL_STYLE);
    std::wstring kind = ClassOf(control);
    SIZE room = {client.right, client.bottom};
    SIZE needs = {};
    if (kind == L"Static") {
        LONG type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP)
            return;
        UINT format = (type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK) | (style & SS_NOPREFIX ? DT_NOPREFIX : 0);
        needs = TextNeeds(control, format, room.cx);
    } else if (kind == L"Button") {
        LONG type = style & BS_TYPEMASK;
        needs = TextNeeds(control, DT_SINGLELINE, 0);
        if (type == BS_GROUPBOX) {
            needs.cy = 0;
            needs.cx += 2 * GetSystemMetrics(SM_CXEDGE);
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            needs.cx += 2 * GetSystemMetrics(SM_CXEDGE);
        } else {
            // A radio or check box: its mark and the gap before the text.
            needs.cx += GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
        }
    } else {
        return;
    }
    EXPECT_LE(needs.cx, room.cx) << Describe(control) << ": text wider than the control";
    EXPECT_LE(needs.cy, room.cy) << Describe(control) << ": text taller than the control";
}

std::vector<HWND> VisibleChildren(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child))
            children.push_back(child);
    return children;
}

// Every visible control of `parent`, and of the pages and other containers inside it.
void ExpectLaidOut(HWND parent)
{
    RECT client;
    GetClientRect(parent, &client);
    std::vector<HWND> children = VisibleChildren(parent);
    for (size_t i = 0; i < children.size(); ++i) {
        HWND child = children[i];
        RECT rect = RectInParent(child);
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom)
            << Describe(child) << " reaches outside " << Describe(parent) << ": (" << rect.left << "," << rect.top
            << ")-(" << rect.right << "," << rect.bottom << ") in " << client.right << "x" << client.bottom;
        for (size_t j = i + 1; j < children.size(); ++j) {
            RECT other = RectInParent(children[j]), common;
            if (!IsGroupBox(child) && !IsGroupBox(children[j]))
                EXPECT_FALSE(IntersectRect(&common, &rect, &other))
                    << Describe(child) << " overlaps " << Describe(children[j]);
        }
        ExpectTextFits(child);
        if (ClassOf(child) == L"#32770")
            ExpectLaidOut(child);
    }
}

// The letter Alt goes with to reach the control: the one after a single "&" in its text,
// upper-cased; 0 for none, and for texts drawn without prefixes.
wchar_t Mnemonic(HWND control)
{
    std::wstring kind = ClassOf(control);
    if (kind != L"Button" && (kind != L"Static" || (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX)))
        return 0;
    std::wstring text = WindowText(control);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return towupper(text[i + 1]);
        ++i;
    }
    return 0;
}

// Alt with a letter reaches one control only among those the user sees in the window, its pages
// included.
void ExpectUniqueMnemonics(HWND parent, std::map<wchar_t, std::string>& taken)
{
    for (HWND child : VisibleChildren(parent)) {
        if (ClassOf(child) == L"#32770")
            ExpectUniqueMnemonics(child, taken);
        wchar_t key = Mnemonic(child);
        if (!key)
            continue;
        auto [holder, free] = taken.emplace(key, Describe(child));
        EXPECT_TRUE(free) << "Alt+" << static_cast<char>(key) << " is both " << holder->second << " and "
                          << Describe(child);
    }
}

// Every control the user can reach with Tab has a name a screen reader can say.
void ExpectNamed(HWND parent)
{
    for (HWND child : VisibleChildren(parent)) {
        if (ClassOf(child) == L"#32770")
            ExpectNamed(child);
        else if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
            EXPECT_FALSE(ReadAccessible(child).name.empty()) << Describe(child) << " has no accessible name";
    }
}

// Looks at the window: its layout, its mnemonics, its controls' names, and a screenshot at the
// scales people look at.
void LookAt(HWND window, const std::wstring& name)
{
    SCOPED_TRACE(Narrow(name));
    ExpectLaidOut(window);
    std::map<wchar_t, std::string> mnemonics;
    ExpectUniqueMnemonics(window, mnemonics);
    // The item list's own object comes from the wizard's thread through COM.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ExpectNamed(window);
    CoUninitialize();
    int dpi = ScreenDpi();
    if (dpi == 96 || dpi == 144) {
        EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"layout_" + std::to_wstring(dpi) + L"_" + name));
    }
}

int ScaleAsked()
{
    wchar_t value[16] = {};
    return GetEnvironmentVariableW(kScaleVariable, value, 16) ? _wtoi(value) : 0;
}

TEST(WindowLayout, EveryWindowAtEveryScale)
{
    SavedDword user(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
    SavedDword machine(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                       L"LogPixels");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (int dpi : kScales) {
        SCOPED_TRACE(dpi);
        user.Set(dpi);
        machine.Set(dpi);
        SetEnvironmentVariableW(kScaleVariable, std::to_wstring(dpi).c_str());
        StartedProgram scale(std::wstring(L"\"") + self +
                             L"\" --gtest_also_run_disabled_tests --gtest_filter=WindowLayoutAtThisScale.*");
        ASSERT_TRUE(scale.started());
        std::optional<DWORD> exitCode = scale.WaitForExit(300000);
        ASSERT_TRUE(exitCode) << "the windows at this scale were not all looked at in time";
        EXPECT_EQ(0u, *exitCode) << "a window is not laid out well at " << dpi << " dots per inch";
    }
    SetEnvironmentVariableW(kScaleVariable, nullptr);
}

// Run by the test above, one scale per run.
class WindowLayoutAtThisScale : public WizardTest {
protected:
    WindowLayoutAtThisScale()
    {
        for (const wchar_t* title : {L"Display Driver", L"Network Adapter Driver and Utilities", L"Office Suite"}) {
            auto item = std::make_unique<CInstallObject>();
            item->SectionName = item->Title = title;
            item->Version = L"12.4.0.1";
            item->Level = 1;
            item->AutoCommand = L"SETUP.EXE /s";
            item->Factory = item->Minimum = item->Selected = item->MinimumSelected = true;
            item->Visible = item->Applicable = true;
            item->ManualDisk = L"1";
            item->ManualPath = L"APP";
            item->ManualCommand = L"SETUP.EXE";
            app.m_catalogue.Add(std::move(item));
        }
        app.m_catalogue.GetAt(0).DependsOn.push_back(1);
        app.m_catalogue.GetAt(1).RequiredBy.push_back(0);
        app.m_catalogue.BuildIndexLists();
        app.m_catalogue.OperatingSystemType = L"Windows 98";
        app.m_catalogue.InstallStart = L"1";
    }

    // Opens the wizard at `page`, looks at it and cancels.
    void LookAtPage(const std::function<CWizardPage&(CWizardInstall&)>& page, const std::wstring& title,
                    const std::wstring& name, int control)
    {
        RunWizardFrom(page, [&](HWND sheet) {
            ASSERT_TRUE(ShowsControl(sheet, control));
            LookAt(sheet, name);
            ASSERT_TRUE(PressButton(sheet, IDCANCEL));
            AnswerMessageBox(L"Are you sure you want to exit?", IDOK, 1500);
        }, title);
    }

    // Runs a modal dialog, looks at it once it shows `control`, and closes it with `close`.
    template <typename Dialog>
    void LookAtDialog(Dialog& dialog, const std::wstring& name, int control, int close)
    {
        DWORD thread = GetCurrentThreadId();
        UserSession session([&] {
            HWND window = WaitForThreadWindowWith(thread, control);
            ASSERT_TRUE(window);
            LookAt(window, name);
            ASSERT_TRUE(PressButton(window, close));
        });
        dialog.DoModal();
    }
};

TEST_F(WindowLayoutAtThisScale, DISABLED_EveryPageAndDialog)
{
    ASSERT_EQ(ScaleAsked(), ScreenDpi()) << "Wine did not take the scale from the prefix";
    const std::wstring builder = TitleOf(IDS_TITLE_CONFIG_BUILDER);
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectType; }, kBaseTitle, L"install_type",
               IDC_TYPE_APPS);
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectAppsType; },
               TitleOf(IDS_TITLE_APPS_INSTALL), L"apps_type", IDC_AUTOMATIC_INSTALL);
    app.m_nInstallType = InstallApps;
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectApps; },
               TitleOf(IDS_TITLE_AUTO_APPS_INSTALL), L"item_choice", IDC_ITEM_LIST);
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageConfirmApps; },
               TitleOf(IDS_TITLE_AUTO_APPS_INSTALL), L"confirm_apps", IDC_CHOSEN_LIST);
    app.m_nInstallType = InstallBuilder;
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageSelectPartitions; }, builder, L"partitions",
               IDC_PART_EXISTING);
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageDiskette; }, builder, L"diskette",
               IDC_DISKETTE_HEADING);
    app.m_nInstallType = InstallRestore;
    LookAtPage([](CWizardInstall& w) -> CWizardPage& { return w.m_pageConfirm; },
               TitleOf(IDS_TITLE_RESTORE_DEFAULT), L"confirm", IDC_CONFIRM_BUTTON);

    CDlgAbout about(AboutFactsOf(app, app, app));
    LookAtDialog(about, L"about", IDC_ABOUT_PRODUCT, IDOK);
    CDlgCancelInstall stop;
    LookAtDialog(stop, L"stop_question", IDC_CANCEL_INSTALL_NO, IDCANCEL);
    app.m_nInstallType = InstallBuilder;
    CDlgCustomRestart restart(app, app);
    LookAtDialog(restart, L"diskette_restart", IDC_RESTART_EXIT, IDC_RESTART_EXIT);

    int disketteState = DisketteGoOn;
    CDlgDisketteProgress preparing(&disketteState);
    ASSERT_TRUE(preparing.Open());
    LookAt(preparing.GetHandle(), L"diskette_progress");
    preparing.Close();

    // A set of three systems, as start-up leaves it for the chooser.
    SavedConfigValue systems(L"OperatingSystems"), thisOS(L"ThisOS"), labels(L"CDLabels"), returned(L"ReturnedOS");
    WriteConfigValue(L"OperatingSystems", L"Windows XP, Windows 7 (32-bit), Windows 7 (64-bit)");
    WriteConfigValue(L"ThisOS", L"Windows 7 (32-bit)");
    WriteConfigValue(L"CDLabels", L"Corvane XP Applications CD, Corvane Windows 7 Applications CD, "
                                  L"Corvane Windows 7 64-bit Applications CD");
    COSChooserDialog chooser;
    chooser.m_strProductTitle = L"Corvane Application and Driver Installer";
    chooser.m_strInstalledOS = L"Windows XP";
    chooser.m_strCatalogueName = L"INSTALL.INI";
    LookAtDialog(chooser, L"chooser", IDC_OSSEL_GROUP, IDCANCEL);

    int stopRequest = StopNone;
    CDlgInstallProgress progress({&stopRequest}, true);
    progress.SetItemLine(L"Installing Network Adapter Driver and Utilities 12.4.0.1");
    progress.SetCounterLine(L"Item 2 of 3");
    progress.PumpMessages();
    LookAt(progress.GetHandle(), L"progress");
    // Maximised, it keeps every control centred across its width.
    HWND shown = progress.GetHandle();
    EXPECT_TRUE(IsZoomed(shown));
    RECT client;
    GetClientRect(shown, &client);
    for (int id : {IDC_PROGRESS_ITEM_LINE, IDC_PROGRESS_ANIMATION, IDC_PROGRESS_BAR, IDC_PROGRESS_COUNTER_LINE, IDCANCEL}) {
        RECT rect = RectInParent(GetDlgItem(shown, id));
        EXPECT_LE(std::abs(rect.left + rect.right - client.right), 2) << id << " is off the centre";
    }
    progress.Dismiss();
}

} // namespace
