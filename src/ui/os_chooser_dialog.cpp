/*
 * Shows a CD set's operating systems as radio buttons built at run time, says which CD the
 * highlighted system needs, and on OK writes the choice to the config value "ReturnedOS". The free
 * functions do the parts that need no window: splitting comma lists, building the sorted list with
 * its labels, working out the status text and OK state, laying out the radios and turning a unit
 * mask into a drive letter. OnInitDialog reads the set, creates and places the radios and the
 * current-system mark, then shows the status for the first declared system. Device-change messages
 * later disable the choices when the CD leaves and enable them again when a CD whose ThisOS
 * matches comes back. m_strThisOS and m_strChosen are shared by the status line, the radio clicks
 * and the device handling.
 */
#include "ui/os_chooser_dialog.h"

#include "platform/config_registry.h"
#include "catalogue/profile_reader.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "resources/chooser_ids.h"
#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "ui/about_dialog.h"

#include <algorithm>
#include <cwctype>

namespace {

// An inserted CD counts as one of the set only when this file is in its AppPath folder.
const wchar_t kChooserProgram[] = L"ossel.exe";

// Radio placement in pixels at 96 dots per inch.
const int kReferenceDpi = 96;
const int kRadioLeft = 40;
const int kRadioRight = 60;
const int kRadioHeight = 20;
const int kRadioPitch = 30;
const int kGroupInset = 16;
// The mark sits this far right of its radio.
const int kMarkGap = 2;

// Scales a 96-dpi length to the screen's vertical dpi, for example 30 at 144 dpi gives MulDiv(30,
// 144, 96) = 45. The screen DC is fetched and released on every call.
int ScaledToScreen(int pixels)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi, kReferenceDpi);
}

} // namespace

// Each comma ends a piece, and empty pieces are kept so that positions still line up. "A, B,,C"
// gives "A", "B", "", "C", because only the one blank after a comma is dropped. An empty text
// gives a single empty entry, and blanks before a comma stay in the piece.
std::vector<std::wstring> SplitChooserList(const std::wstring& text)
{
    std::vector<std::wstring> entries;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(L',', start);
        entries.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos)
            return entries;
        start = comma + 1;
        if (start < text.size() && text[start] == L' ')
            ++start;
    }
}

// A missing label and an empty label both fall back to the system's own name.
std::wstring OSChoiceList::LabelOf(const std::wstring& system) const
{
    auto found = labels.find(system);
    return found == labels.end() || found->second.empty() ? system : found->second;
}

// first is taken before the sort, so the initial choice is the first declared system and not the
// first in alphabetical order. "WinXP, Win2000" sorts to {Win2000, WinXP} and first is WinXP.
// Labels are stored for every declared system, including those past the radio cap.
OSChoiceList BuildOSChoiceList(const std::wstring& operatingSystems, const std::wstring& cdLabels)
{
    OSChoiceList list;
    std::vector<std::wstring> systems = SplitChooserList(operatingSystems);
    std::vector<std::wstring> labels = SplitChooserList(cdLabels);
    for (size_t i = 0; i < systems.size(); ++i) {
        // A trailing or doubled comma names no system.
        if (systems[i].empty())
            continue;
        if (list.systems.size() < OSSEL_MAX_RADIOS)
            list.systems.push_back(systems[i]);
        // i counts the empty pieces too, so labels pair with raw positions: with "A,,B" and
        // "x,y,z", B gets z.
        list.labels[systems[i]] = i < labels.size() && !labels[i].empty() ? labels[i] : systems[i];
    }
    if (!list.systems.empty())
        list.first = list.systems.front();
    // The sort is an ordinal comparison of wchar_t values, so it is case-sensitive and follows the
    // radio order used by PlaceRadiosAndMark.
    std::sort(list.systems.begin(), list.systems.end());
    return list;
}

// OK is enabled only on an exact, case-sensitive match with the CD in the drive. Either resource
// string is formatted with the label of the chosen system's CD.
ChooserStatus StatusForChoice(const OSChoiceList& list, const std::wstring& thisOS, const std::wstring& chosen)
{
    ChooserStatus status;
    status.okEnabled = thisOS == chosen;
    status.text = Format(ResourceString(status.okEnabled ? IDS_OSSEL_CD_IN_DRIVE : IDS_OSSEL_INSERT_CD),
                         list.LabelOf(chosen));
    return status;
}

// Codes from OSWin31 to OSWinXP index the name table directly. Any other code is looked up by
// QueryOSDisplayName, which also takes the bitness.
std::wstring InstalledSystemName(int osCode, const std::wstring& bitness)
{
    if (osCode >= OSWin31 && osCode <= OSWinXP)
        return OSNameTable()[osCode];
    return QueryOSDisplayName(osCode, bitness);
}

// Example: a group 300 high with inset 16 leaves room = 268. Ten radios need 9 × 30 + 20 = 290, so
// pitch becomes (268 − 20) / 9 = 27 and height stays min(20, 27) = 20. The block is then 263, and
// it starts (300 − 263) / 2 = 18 below the group's top, centred in the whole group rather than in
// the room. std::max keeps the pitch at least 1 when the room is smaller than one radio, and
// capping height at pitch stops the radios overlapping.
std::vector<RECT> LayoutRadios(const RECT& group, size_t count, const RadioMetrics& metrics)
{
    std::vector<RECT> rects;
    if (count == 0)
        return rects;
    int height = metrics.height;
    int pitch = metrics.pitch;
    int room = (group.bottom - group.top) - 2 * metrics.inset;
    int gaps = static_cast<int>(count) - 1;
    // Ten radios at the full pitch would run out of the group: they move closer together.
    if (gaps > 0 && gaps * pitch + height > room) {
        pitch = std::max(1, (room - height) / gaps);
        height = std::min(height, pitch);
    }
    int block = gaps * pitch + height;
    int top = group.top + ((group.bottom - group.top) - block) / 2;
    for (size_t i = 0; i < count; ++i) {
        int y = top + static_cast<int>(i) * pitch;
        rects.push_back({group.left + metrics.left, y, group.right - metrics.right, y + height});
    }
    return rects;
}

// Only bits 0 to 25 are tested, and the lowest set bit wins: bit 0 is A, so a mask of 0x14 gives
// C.
wchar_t DriveLetterOfUnitMask(DWORD unitMask)
{
    for (int bit = 0; bit < 26; ++bit)
        if (unitMask & (1u << bit))
            return static_cast<wchar_t>(L'A' + bit);
    return 0;
}

// The icon is loaded with LR_SHARED, so the destructor leaves it alone and frees only the mark
// bitmaps.
COSChooserDialog::COSChooserDialog() : CDialog(IDD_OS_CHOOSER)
{
    m_hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APPLICATION_ICON),
                                            IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// The two bitmaps were loaded by SetImages and belong to this dialog.
COSChooserDialog::~COSChooserDialog()
{
    for (HBITMAP bitmap : m_markBitmaps)
        if (bitmap)
            DeleteObject(bitmap);
}

// A handler that returns false leaves the message unhandled, so the dialog's default processing
// still runs, for example for system commands other than About.
INT_PTR COSChooserDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam);
    case WM_PAINT:
        return OnPaintMinimised();
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_DEVICECHANGE:
        OnDeviceChange(wParam, reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam));
        // The default answer grants removal requests.
        return FALSE;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

// The order matters. The set is read before radios are created, because their count comes from it.
// Radios exist before PlaceRadiosAndMark moves, labels and checks them. The mark bitmaps are set
// before placement, which reads the mark's size. The status line comes last, once m_strChosen is
// known.
bool COSChooserDialog::OnInitDialog()
{
    AddAboutToSystemMenu();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ReadOperatingSystemSet();
    CreateRadios();
    SetText(Format(ResourceString(IDS_OSSEL_CAPTION), m_strProductTitle));
    SetImages();
    PlaceRadiosAndMark();
    SetItemText(IDC_OSSEL_INTRO, Format(ResourceString(IDS_OSSEL_INTRO), m_strProductTitle));
    SetItemText(IDC_OSSEL_LEGEND, ResourceString(IDS_OSSEL_CURRENT_OS_LEGEND));
    ShowStatusFor(m_strChosen);
    return true;
}

// A separator and the About item are added only when both the menu and the string exist.
// OnSysCommand recognises the item by IDM_OSSEL_ABOUT.
void COSChooserDialog::AddAboutToSystemMenu()
{
    std::wstring about = ResourceString(IDS_OSSEL_ABOUT_MENU);
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (!menu || about.empty())
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_OSSEL_ABOUT, about.c_str());
}

// The choice starts at the first declared system, which is empty when the set names none.
void COSChooserDialog::ReadOperatingSystemSet()
{
    std::wstring operatingSystems, cdLabels;
    ReadConfigValue(L"OperatingSystems", operatingSystems);
    ReadConfigValue(L"ThisOS", m_strThisOS);
    ReadConfigValue(L"CDLabels", cdLabels);
    m_list = BuildOSChoiceList(operatingSystems, cdLabels);
    m_strChosen = m_list.first;
}

// The radios follow the group box in the tab order, the first one starting their group.
void COSChooserDialog::CreateRadios()
{
    HWND previous = GetItem(IDC_OSSEL_GROUP);
    HFONT font = GetFont();
    for (size_t i = 0; i < m_list.systems.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        HWND radio = CreateWindowExW(0, L"BUTTON", L"", style, 0, 0, 0, 0, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_OSSEL_FIRST_RADIO + i)),
                                     GetModuleHandleW(nullptr), nullptr);
        CWindow(radio).SetFont(font, false);
        SetWindowPos(radio, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_radios.push_back(radio);
        previous = radio;
    }
}

// The bitmap is drawn on the dialog's own face colour.
void COSChooserDialog::SetImages()
{
    // Each static gets its own loaded copy of the bitmap, so each handle in m_markBitmaps is
    // deleted exactly once. An earlier image handed back by STM_SETIMAGE is freed when it differs
    // from the new one.
    const int marks[] = {IDC_OSSEL_CURRENT_MARK, IDC_OSSEL_LEGEND_MARK};
    for (int i = 0; i < 2; ++i) {
        m_markBitmaps[i] = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                           MAKEINTRESOURCEW(IDB_CURRENT_OS_MARK), IMAGE_BITMAP, 0,
                                                           0, LR_LOADMAP3DCOLORS));
        auto previous = reinterpret_cast<HBITMAP>(GetItem(marks[i]).SendMessage(
            STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_markBitmaps[i])));
        if (previous && previous != m_markBitmaps[i])
            DeleteObject(previous);
    }
}

// Radio i shows and stands for systems[i], in sorted order. The mark goes beside the first radio
// whose name contains the installed system's name, centred on it vertically: for a radio spanning
// 100 to 120 and a mark 16 high, top = (220 − 16) / 2 = 102.
void COSChooserDialog::PlaceRadiosAndMark()
{
    RadioMetrics metrics = {ScaledToScreen(kRadioLeft), ScaledToScreen(kRadioRight), ScaledToScreen(kRadioHeight),
                            ScaledToScreen(kRadioPitch), ScaledToScreen(kGroupInset)};
    const int markGap = ScaledToScreen(kMarkGap);
    std::vector<RECT> rects = LayoutRadios(GetItem(IDC_OSSEL_GROUP).GetRectInParent(), m_radios.size(), metrics);

    CWindow mark = GetItem(IDC_OSSEL_CURRENT_MARK);
    RECT markRect = mark.GetRectInParent();
    int markWidth = markRect.right - markRect.left, markHeight = markRect.bottom - markRect.top;
    bool marked = false;
    for (size_t i = 0; i < m_radios.size(); ++i) {
        CWindow radio(m_radios[i]);
        const std::wstring& name = m_list.systems[i];
        radio.Move(rects[i]);
        radio.SetText(name);
        // The choice is one system: a name that merely contains another's is not checked with it.
        CheckItem(GetDlgCtrlID(radio), name == m_strChosen);
        if (!marked && !m_strInstalledOS.empty() && name.find(m_strInstalledOS) != std::wstring::npos) {
            int top = (rects[i].top + rects[i].bottom - markHeight) / 2;
            mark.Move({rects[i].right + markGap, top, rects[i].right + markGap + markWidth, top + markHeight});
            marked = true;
        }
    }
    // No system of the set is the installed one: nothing to mark.
    mark.Show(marked ? SW_SHOW : SW_HIDE);
}

// Both the status text and the OK button's state come from StatusForChoice.
void COSChooserDialog::ShowStatusFor(const std::wstring& name)
{
    ChooserStatus status = StatusForChoice(m_list, m_strThisOS, name);
    SetItemText(IDC_OSSEL_STATUS, status.text);
    GetItem(IDOK).Enable(status.okEnabled);
}

// Enabling does not turn OK back on; callers follow with ShowStatusFor, which decides it.
void COSChooserDialog::EnableChoices(bool enable)
{
    for (HWND radio : m_radios)
        EnableWindow(radio, enable);
    if (!enable)
        GetItem(IDOK).Enable(false);
}

// The chosen name is read from the button's text, which PlaceRadiosAndMark set to systems[i].
// Other IDs and notification codes go on to CDialog.
bool COSChooserDialog::OnCommand(int id, int code, HWND control)
{
    int radio = id - IDC_OSSEL_FIRST_RADIO;
    if (code == BN_CLICKED && radio >= 0 && static_cast<size_t>(radio) < m_radios.size()) {
        std::wstring name = CWindow(m_radios[radio]).GetText();
        ShowStatusFor(name);
        m_strChosen = name;
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

// Enter reaches here even while OK is disabled: the choice needs its CD in the drive.
void COSChooserDialog::OnOK()
{
    if (!GetItem(IDOK).IsEnabled())
        return;
    WriteConfigValue(L"ReturnedOS", m_strChosen);
    CDialog::OnOK();
}

// Cancelling deletes the value, so no earlier choice is left behind for start-up to read.
void COSChooserDialog::OnCancel()
{
    DeleteConfigValue(L"ReturnedOS");
    CDialog::OnCancel();
}

// The low four bits of a system command are masked off before the About ID is compared.
bool COSChooserDialog::OnSysCommand(WPARAM command)
{
    if ((command & 0xFFF0) != IDM_OSSEL_ABOUT)
        return false;
    CDlgAbout(m_about).DoModal(m_hWnd);
    return true;
}

// Draws the icon centred only while the window is minimised; the + 1 rounds an odd leftover up.
bool COSChooserDialog::OnPaintMinimised()
{
    if (!IsIconic(m_hWnd))
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
    RECT client = GetClientRect();
    int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

// Only volume events for removable media are handled. An arrival is checked whatever its drive
// letter, but a removal counts only when its letter matches the first character of AppPath.
void COSChooserDialog::OnDeviceChange(WPARAM event, const DEV_BROADCAST_HDR* header)
{
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return;
    auto volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header);
    if (!(volume->dbcv_flags & DBTF_MEDIA))
        return;
    std::wstring appPath;
    ReadConfigValue(L"AppPath", appPath);
    if (event == DBT_DEVICEARRIVAL) {
        OnMediaArrived(appPath);
        return;
    }
    wchar_t letter = DriveLetterOfUnitMask(volume->dbcv_unitmask);
    // The program's own path may be in lower case; drive letters are not case-sensitive.
    if (event == DBT_DEVICEREMOVECOMPLETE && letter && !appPath.empty() &&
        std::towupper(appPath[0]) == letter) {
        SetItemText(IDC_OSSEL_STATUS, Format(ResourceString(IDS_OSSEL_CD_REMOVED), m_list.LabelOf(m_strThisOS)));
        EnableChoices(false);
    }
}

// A CD without the chooser program disables the choices and asks for the chosen system's CD. When
// the inserted CD's ThisOS differs from m_strThisOS, the method returns with the choices still
// disabled and the status unchanged. m_bFollowCDChange lets any non-empty ThisOS replace it first.
void COSChooserDialog::OnMediaArrived(const std::wstring& appPath)
{
    if (!FileExists(appPath + L"\\" + kChooserProgram)) {
        std::wstring text = ResourceString(IDS_OSSEL_WRONG_CD) + L" " + ResourceString(IDS_OSSEL_INSERT_CD);
        SetItemText(IDC_OSSEL_STATUS, Format(text, m_list.LabelOf(m_strChosen)));
        EnableChoices(false);
        return;
    }
    // A CD of the set: the same one back, or, where allowed, another one to go on with.
    std::wstring inserted = ThisOSOfCDIn(appPath);
    if (m_bFollowCDChange && !inserted.empty())
        m_strThisOS = inserted;
    if (inserted != m_strThisOS)
        return;
    EnableChoices(true);
    ShowStatusFor(m_strChosen);
}

// Returns empty when no catalogue name was set or the catalogue file does not load.
std::wstring COSChooserDialog::ThisOSOfCDIn(const std::wstring& appPath) const
{
    ProfileReader catalogue;
    if (m_strCatalogueName.empty() || !catalogue.Load(appPath + L"\\" + m_strCatalogueName))
        return L"";
    return catalogue.GetString(L"System", L"ThisOS", L"");
}
