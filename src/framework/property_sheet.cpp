/*
 * Runs a wizard-mode property sheet whose pages are dialog objects. DoModal builds a page handle
 * for each registered page and runs the modal sheet. The first page's WM_INITDIALOG attaches the
 * sheet object to the sheet window and subclasses it through SheetProc. Sheet notifications reach
 * each page through RouteNotify and OnSheetNotify, which turn the page's virtual answers into the
 * values the sheet reads; a Finish records its outcome in the sheet for DoModal to return. AddPage
 * and RemovePage keep m_pages in step with the open sheet while it runs.
 */
#include "framework/property_sheet.h"

#include "framework/common_controls.h"

#include <algorithm>

namespace {
// PSN codes count down from PSN_FIRST, so as unsigned values the range runs from PSN_FIRST down to
// PSN_LAST.
bool IsSheetNotification(UINT code) { return code <= PSN_FIRST && code >= PSN_LAST; }

// Centres `window` on the work area of the screen it is on.
void CentreOnWorkArea(HWND window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    RECT frame;
    if (!GetWindowRect(window, &frame) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    const RECT& area = monitor.rcWork;
    // Example: a work area 1920 wide starting at 0 and a frame 500 wide give x = 0 + (1920 - 500)
    // / 2 = 710.
    int x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    // A frame larger than the work area gives an offset before its edge; clamping to the area's
    // top-left keeps the title bar reachable.
    SetWindowPos(window, nullptr, x > area.left ? x : area.left, y > area.top ? y : area.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

HPROPSHEETPAGE CPropertyPage::CreatePageHandle()
{
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.hInstance = GetModuleHandleW(nullptr);
    page.pszTemplate = MAKEINTRESOURCEW(GetTemplateId());
    page.pfnDlgProc = PageProc;
    // PageProc reads this pointer back from the PROPSHEETPAGEW that WM_INITDIALOG carries.
    page.lParam = reinterpret_cast<LPARAM>(this);
    return CreatePropertySheetPageW(&page);
}

bool CPropertyPage::RouteNotify(NMHDR* header, LRESULT& result)
{
    // Only sheet codes sent by the page's parent, the sheet itself, are answered here; the same
    // codes from other windows and all other notifications go to OnNotify.
    if (IsSheetNotification(header->code) && header->hwndFrom == ::GetParent(m_hWnd))
        return OnSheetNotify(header->code, result);
    return OnNotify(header, result);
}

// Each answer as the sheet reads it: for the questions, TRUE keeps things as they are.
bool CPropertyPage::OnSheetNotify(UINT code, LRESULT& result)
{
    switch (code) {
    case PSN_SETACTIVE:
        // A refusal answers -1, which makes the sheet skip this page.
        result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        // The sheet reads TRUE as "keep this page", so a false from OnKillActive becomes TRUE.
        result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_WIZNEXT:
        result = OnWizardNext();
        return true;
    case PSN_WIZBACK:
        result = OnWizardBack();
        return true;
    case PSN_WIZFINISH: {
        bool finish = OnWizardFinish();
        // Recorded before the sheet closes, so DoModal can tell Finish from Cancel after
        // PropertySheetW returns.
        m_sheet->m_finished = finish;
        result = finish ? FALSE : TRUE;
        return true;
    }
    case PSN_QUERYCANCEL:
        result = OnQueryCancel() ? FALSE : TRUE;
        return true;
    }
    // Sheet codes not listed above are reported as unhandled.
    return false;
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CPropertyPage* starting = nullptr;
    if (message == WM_INITDIALOG) {
        // For WM_INITDIALOG, lParam points at the page's PROPSHEETPAGEW, whose own lParam holds
        // the page object set in CreatePageHandle.
        starting = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
        // Pages are the first of our code to see the running sheet: the first one tells it its window.
        if (!starting->m_sheet->GetHandle())
            starting->m_sheet->Started(::GetParent(window));
    }
    // For every message other than WM_INITDIALOG, starting is null.
    return HandleMessage(window, message, wParam, lParam, starting);
}

void CPropertySheet::Started(HWND window)
{
    Attach(window);
    // The sheet object travels as the subclass data, so SheetProc reaches it without a lookup.
    SetWindowSubclass(window, SheetProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK CPropertySheet::SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data)
{
    auto* sheet = reinterpret_cast<CPropertySheet*>(data);
    // Every title change, including those the pages make, is replaced with m_title while one is
    // set.
    if (message == WM_SETTEXT && !sheet->m_title.empty())
        lParam = reinterpret_cast<LPARAM>(sheet->m_title.c_str());
    // A sheet without an owner would open where the system puts new windows (under Wine the
    // screen's top-left corner); it opens centred, at its final size.
    else if (message == WM_SHOWWINDOW && wParam && !sheet->m_shown) {
        // DoModal resets m_shown, so each run centres the sheet once, on its first show.
        sheet->m_shown = true;
        CentreOnWorkArea(window);
    } else if (message == WM_SYSCOLORCHANGE) {
        // The sheet does not pass it on to its pages and buttons.
        sheet->SendToChildren(message, wParam, lParam);
    } else if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, SheetProc, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

void CPropertySheet::SetTitle(const std::wstring& title)
{
    m_title = title;
    SetText(title);
}

bool CPropertySheet::AddPage(CPropertyPage* page)
{
    // The page learns its sheet even before the wizard runs, so its first WM_INITDIALOG can find
    // the sheet.
    page->m_sheet = this;
    if (m_hWnd) {
        HPROPSHEETPAGE handle = page->CreatePageHandle();
        if (!handle)
            return false;
        // A zero answer means the sheet refused the page; the handle then still belongs to the
        // caller and is destroyed.
        if (!SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle))) {
            DestroyPropertySheetPage(handle);
            return false;
        }
    }
    // The page is recorded only after the open sheet accepted it, so m_pages and the sheet's pages
    // keep the same count and order.
    m_pages.push_back(page);
    return true;
}

bool CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (m_hWnd)
        SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(index), 0);
    m_pages.erase(m_pages.begin() + index);
    return true;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return -1;
    // The current page's window is turned into its index by a second message.
    return static_cast<int>(SendMessage(PSM_HWNDTOINDEX, static_cast<WPARAM>(SendMessage(PSM_GETCURRENTPAGEHWND)), 0));
}

INT_PTR CPropertySheet::DoModal(HWND parent)
{
    EnableControlContainer();
    std::vector<HPROPSHEETPAGE> handles;
    for (CPropertyPage* page : m_pages)
        handles.push_back(page->CreatePageHandle());
    // A sheet needs at least one page, and one failed handle cancels the run; the handles already
    // made are destroyed because no sheet took them.
    if (handles.empty() || std::count(handles.begin(), handles.end(), nullptr)) {
        for (HPROPSHEETPAGE handle : handles)
            if (handle)
                DestroyPropertySheetPage(handle);
        return -1;
    }
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_WIZARD | PSH_NOCONTEXTHELP;
    header.hwndParent = parent;
    header.hInstance = GetModuleHandleW(nullptr);
    // An empty caption; the shown title comes from the page templates, or from m_title through
    // SheetProc.
    header.pszCaption = L"";
    header.nPages = static_cast<UINT>(handles.size());
    header.phpage = handles.data();
    m_finished = false;
    m_shown = false;
    // Returns only when the wizard closes; during the run the first page's WM_INITDIALOG has
    // attached m_hWnd.
    INT_PTR outcome = PropertySheetW(&header);
    // The window is gone; clearing the handle makes AddPage, RemovePage and GetActiveIndex act as
    // when no wizard runs.
    m_hWnd = nullptr;
    if (outcome < 0)
        return -1;
    return m_finished ? ID_WIZFINISH : IDCANCEL;
}
