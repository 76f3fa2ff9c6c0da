// The headless demo's user: walks the wizard of the running INSTALL.EXE through the install-type
// page, the automatic-or-manual page and the item-choice page, saving a screenshot of each, then
// cancels. Prints the pages it reached; ends with 1 when the walk stopped early.
#include "framework/format.h"
#include "framework/property_sheet.h"
#include "support/window_driver.h"

#include <cstdio>
#include <string>

namespace {

const std::wstring kBase = L"Corvane Application and Driver Installer - Corvane X100";

struct Stop {
    const wchar_t* title;       // the page's title after the base title; empty for the first page
    const wchar_t* screenshot;
};

const Stop kWalk[] = {
    {L"", L"demo_1_install_type"},
    {L" - Applications Install", L"demo_2_automatic_or_manual"},
    {L" - Automatic Applications Install", L"demo_3_item_choice"},
};

bool ShowsTitle(HWND wizard, const std::wstring& title)
{
    return WaitUntil([&] { return WindowText(wizard) == title; }, 15000);
}

} // namespace

int wmain()
{
    HWND wizard = WaitForWindow(kBase, 60000);
    if (!wizard) {
        wprintf(L"The wizard did not appear.\n");
        return 1;
    }
    int reached = 0;
    for (const Stop& stop : kWalk) {
        if (!ShowsTitle(wizard, kBase + stop.title)) {
            wprintf(L"Stopped: no page titled \"%ls\" (the wizard shows \"%ls\").\n", (kBase + stop.title).c_str(),
                    WindowText(wizard).c_str());
            break;
        }
        Sleep(500);
        SaveScreenshotWhenPainted(wizard, stop.screenshot);
        wprintf(L"Page %d: %ls\n", ++reached, WindowText(wizard).c_str());
        if (reached < static_cast<int>(sizeof(kWalk) / sizeof(kWalk[0])))
            PressButton(wizard, ID_WIZNEXT);
    }
    PressButton(wizard, IDCANCEL);
    // The pages that ask before the wizard closes.
    AnswerMessageBox(L"Are you sure you want to exit?", IDOK, 3000);
    WaitForWindowGone(wizard, 10000);
    return reached == static_cast<int>(sizeof(kWalk) / sizeof(kWalk[0])) ? 0 : 1;
}
