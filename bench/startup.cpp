// How long INSTALL.EXE takes from its start on the CD (the relaunch from the temporary folder
// included) until the wizard is visible, against a bare program of ours that shows one dialog.
// Run by hand through bench/startup, which prepares the sample CD.
//   startup_bench.exe <CD folder> <bare program> [runs]
#include "support/window_driver.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const wchar_t kWizardTitle[] = L"Corvane Application and Driver Installer - Corvane X100";
const wchar_t kBareTitle[] = L"Bare dialog";

// Starts `program`, waits until a window titled `title` is visible and returns the milliseconds
// that took (0 when it did not appear); then closes that window with its button `closeButton`
// and waits for it to go.
DWORD TimeUntilVisible(const std::wstring& program, const wchar_t* title, int closeButton)
{
    LARGE_INTEGER frequency, start, shown;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    StartedProgram started(L"\"" + program + L"\"");
    if (!started.started())
        return 0;
    HWND window = nullptr;
    WaitUntil([&] { return (window = FindWindowW(nullptr, title)) != nullptr && IsWindowVisible(window); }, 60000);
    QueryPerformanceCounter(&shown);
    if (!window)
        return 0;
    PressButton(window, closeButton);
    WaitForWindowGone(window, 30000);
    // The wizard's process is the copy in the temporary folder: let it finish its clean-up.
    Sleep(500);
    return static_cast<DWORD>((shown.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
}

DWORD Median(std::vector<DWORD> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fwprintf(stderr, L"usage: startup_bench <CD folder> <bare program> [runs]\n");
        return 2;
    }
    const std::wstring installer = std::wstring(argv[1]) + L"\\INSTALL.EXE";
    const int runs = argc > 3 ? _wtoi(argv[3]) : 5;
    std::vector<DWORD> wizard, bare;
    for (int run = 0; run < runs; ++run) {
        DWORD w = TimeUntilVisible(installer, kWizardTitle, IDCANCEL);
        DWORD b = TimeUntilVisible(argv[2], kBareTitle, IDOK);
        if (!w || !b) {
            fwprintf(stderr, L"run %d: a window did not appear (wizard %lu ms, bare %lu ms)\n", run + 1, w, b);
            return 1;
        }
        wprintf(L"run %d: wizard %lu ms, bare %lu ms\n", run + 1, w, b);
        wizard.push_back(w);
        bare.push_back(b);
    }
    DWORD wizardMs = Median(wizard), bareMs = Median(bare);
    wprintf(L"startup wizard_ms=%lu bare_ms=%lu ratio=%.2f\n", wizardMs, bareMs, double(wizardMs) / bareMs);
    return 0;
}
