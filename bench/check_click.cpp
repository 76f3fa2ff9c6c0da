// How long a check takes on the item page of a large catalogue: from the space bar's release to
// the last row of a 200-deep dependency chain checked, and for a row without dependencies.
// Run by hand under Wine with a display; the last line holds the figures (medians, milliseconds).
#include "app/install_app.h"
#include "framework/common_controls.h"
#include "resources/select_ids.h"
#include "support/window_driver.h"
#include "ui/wizard_install.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kItems = 2000;
constexpr unsigned kChain = 200;
constexpr unsigned kSingleRow = 1000;
constexpr int kRounds = 7;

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

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int StateImage(HWND list, int row)
{
    return static_cast<int>(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12);
}

// Focuses `row`, then times the space bar's release (the key that toggles) until its handling has
// ended: the whole chain is checked within it. The key is sent rather than posted, so that polling
// the rows from this thread cannot hold the posted key back. -1 when `done` shows no check then.
double TimeToggle(HWND list, int row, int done)
{
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    LVITEMW focus = {};
    focus.state = focus.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&focus));
    SendMessageW(list, WM_KEYDOWN, VK_SPACE, 1);
    double start = Now();
    SendMessageW(list, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(1 | (1UL << 30) | (1UL << 31)));
    double elapsed = Now() - start;
    return StateImage(list, done) == 2 ? elapsed : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int wmain()
{
    EnableControlContainer();
    CInstallApp app;
    app.m_strTitle = L"Check Click Bench";
    FillCatalogue(app.m_catalogue);
    std::vector<double> chain, single;
    {
        CWizardInstall wizard;
        wizard.AddPage(&wizard.m_pageSelectApps);
        UserSession user([&] {
            HWND sheet = WaitForWindow(L"Check Click Bench - Automatic Applications Install", 30000);
            if (!sheet)
                return;
            HWND list = FindControl(sheet, IDC_ITEM_LIST);
            for (int round = 0; round < kRounds; ++round) {
                chain.push_back(TimeToggle(list, 0, kChain - 1));
                single.push_back(TimeToggle(list, kSingleRow, kSingleRow));
                PressButton(sheet, IDC_CLEAR_CHECKS);
                WaitUntil([&] { return StateImage(list, 0) == 1 && StateImage(list, kChain - 1) == 1; }, 30000);
            }
            PressButton(sheet, IDCANCEL);
            WaitForWindowGone(sheet);
        });
        wizard.DoModal();
    }
    if (chain.empty()) {
        std::printf("check-click: the item page did not appear\n");
        return 1;
    }
    std::printf("rounds=%d chain_ms_each=", kRounds);
    for (double ms : chain)
        std::printf("%.1f ", ms);
    std::printf("single_ms_each=");
    for (double ms : single)
        std::printf("%.2f ", ms);
    std::printf("\ncheck-click items=%u chain=%u chain_ms=%.1f single_ms=%.2f\n", kItems, kChain, Median(chain),
                Median(single));
    return 0;
}
