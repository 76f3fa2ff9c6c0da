// What checking a row with a 200-deep dependency chain costs on the item page of a large
// catalogue, against the platform's floor for the same visible work: the same list view setting
// the same 200 rows' state images directly, with no page behind it, and repainting.
// Both are timed on the window's own thread, each from its first message until the repaint has
// ended, alternately in the same rounds, so that a busy machine slows both alike. Run by hand under
// Wine with a display; the last line holds the medians (milliseconds) and the median of the
// rounds' ratios.
#include "framework/common_controls.h"
#include "framework/win_app.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/start_record.h"
#include "resources/select_ids.h"
#include "support/window_driver.h"
#include "ui/wizard_install.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kItems = 2000;
constexpr unsigned kChain = 200;
constexpr int kRounds = 15;
constexpr int kChecked = 2, kUnchecked = 1;

// Messages the list answers on its own thread, with the microseconds the work took.
const UINT kTimeChainClick = WM_APP + 0x100;
const UINT kTimeFloor = WM_APP + 0x101;

WNDPROC g_listProc = nullptr;
WNDPROC g_pageProc = nullptr;
// While set, the page hears nothing of the list's changes: the floor has no page behind it.
bool g_pageDeaf = false;

void FillCatalogue(CInstallObjectArray& catalogue)
{
    for (unsigned index = 0; index < kItems; ++index) {
        auto item = std::make_unique<CInstallObject>();
        item->SectionName = L"Item" + std::to_wstring(index);
        item->Title = L"Application or driver number " + std::to_wstring(index);
        item->Version = L"1." + std::to_wstring(index);
        item->Level = 1;
        item->AutoCommand = L"SETUP.EXE /s";
        item->Visible = true;
        item->Applicable = true;
        item->ManualPath = L"APP";
        item->ManualCommand = L"SETUP.EXE";
        catalogue.Add(std::move(item));
    }
    // Item 0 needs item 1, which needs item 2, and so on down the chain.
    for (unsigned index = 0; index + 1 < kChain; ++index) {
        catalogue.GetAt(index).DependsOn.push_back(index + 1);
        catalogue.GetAt(index + 1).RequiredBy.push_back(index);
    }
    catalogue.InstallStart = L"1";
    catalogue.BuildIndexLists();
}

LONGLONG Microseconds()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart * 1000000 / frequency.QuadPart;
}

void RepaintNow(HWND list)
{
    RedrawWindow(GetAncestor(list, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void SetChainImages(HWND list, int image)
{
    LVITEMW item = {};
    item.state = INDEXTOSTATEIMAGEMASK(image);
    item.stateMask = LVIS_STATEIMAGEMASK;
    for (unsigned row = 0; row < kChain; ++row)
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The space bar on the focused first row, as the list receives it, until the repaint has ended.
LRESULT TimeChainClick(HWND list)
{
    RepaintNow(list);
    CallWindowProcW(g_listProc, list, WM_KEYDOWN, VK_SPACE, 1);
    LONGLONG start = Microseconds();
    CallWindowProcW(g_listProc, list, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(1 | (1UL << 30) | (1UL << 31)));
    RepaintNow(list);
    return static_cast<LRESULT>(Microseconds() - start);
}

// The same rows checked directly and repainted; then cleared again untimed, so that the page's
// view of its rows holds once it hears again.
LRESULT TimeFloor(HWND list)
{
    RepaintNow(list);
    g_pageDeaf = true;
    LONGLONG start = Microseconds();
    SetChainImages(list, kChecked);
    RepaintNow(list);
    LONGLONG elapsed = Microseconds() - start;
    SetChainImages(list, kUnchecked);
    RepaintNow(list);
    g_pageDeaf = false;
    return static_cast<LRESULT>(elapsed);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTimeChainClick)
        return TimeChainClick(list);
    if (message == kTimeFloor)
        return TimeFloor(list);
    return CallWindowProcW(g_listProc, list, message, wParam, lParam);
}

LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_pageDeaf && message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == IDC_ITEM_LIST)
        return 0;
    return CallWindowProcW(g_pageProc, page, message, wParam, lParam);
}

int StateImage(HWND list, int row)
{
    return static_cast<int>(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12);
}

void FocusFirstRow(HWND list)
{
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
    LVITEMW focus = {};
    focus.state = focus.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool ChainIs(HWND list, int image) { return StateImage(list, 0) == image && StateImage(list, kChain - 1) == image; }

// The wizard's captions carry the running application's title.
class BenchApp : public CWinApp {
public:
    bool InitInstance() override { return false; }
};

} // namespace

int wmain()
{
    EnableControlContainer();
    BenchApp app;
    app.m_strTitle = L"Check Click Bench";
    StartRecord start;
    MachineRecord machine;
    OfferRecord offer;
    FillCatalogue(offer.m_catalogue);
    std::vector<double> chain, floor, ratios;
    bool wrong = false;
    {
        CWizardInstall wizard(start, machine, offer);
        wizard.AddPage(&wizard.m_pageSelectApps);
        UserSession user([&] {
            HWND sheet = WaitForWindow(L"Check Click Bench - Automatic Applications Install", 30000);
            if (!sheet)
                return;
            HWND list = FindControl(sheet, IDC_ITEM_LIST);
            g_listProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
            g_pageProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(GetParent(list), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageProc)));
            FocusFirstRow(list);
            for (int round = 0; round < kRounds && !wrong; ++round) {
                double floorMs = SendMessageW(list, kTimeFloor, 0, 0) / 1000.0;
                wrong = !ChainIs(list, kUnchecked);
                double chainMs = SendMessageW(list, kTimeChainClick, 0, 0) / 1000.0;
                wrong = wrong || !ChainIs(list, kChecked);
                PressButton(sheet, IDC_CLEAR_CHECKS);
                WaitUntil([&] { return ChainIs(list, kUnchecked); }, 30000);
                chain.push_back(chainMs);
                floor.push_back(floorMs);
                ratios.push_back(chainMs / floorMs);
            }
            SetWindowLongPtrW(GetParent(list), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
            PressButton(sheet, IDCANCEL);
            WaitForWindowGone(sheet);
        });
        wizard.DoModal();
    }
    if (chain.empty() || wrong) {
        std::printf("check-click: %s\n", wrong ? "the chain was not checked as expected" : "the item page did not appear");
        return 1;
    }
    std::printf("rounds=%zu chain_ms_each=", chain.size());
    for (double ms : chain)
        std::printf("%.1f ", ms);
    std::printf("floor_ms_each=");
    for (double ms : floor)
        std::printf("%.1f ", ms);
    std::printf("\ncheck-click items=%u chain=%u chain_ms=%.1f floor_ms=%.1f ratio=%.2f\n", kItems, kChain,
                Median(chain), Median(floor), Median(ratios));
    return 0;
}
