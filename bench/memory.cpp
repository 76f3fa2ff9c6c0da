// How much memory INSTALL.EXE holds at its peak with a large catalogue: started from the CD, the
// automatic applications install chosen, the item page shown and every row checked by Default
// Configuration; against the bare dialog program. The peak working set counts Wine's own
// libraries in both. Run by hand through bench/memory, which prepares the sample CD.
//   memory_bench.exe <CD folder> <bare program>
// One line per catalogue size, then the growth per item between them; the last line compares the
// largest catalogue with the bare program.
#include "framework/property_sheet.h"
#include "resources/select_ids.h"
#include "resources/wizard_ids.h"
#include "support/window_driver.h"

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const wchar_t kWizardTitle[] = L"Corvane Application and Driver Installer - Corvane X100";
const wchar_t kBareTitle[] = L"Bare dialog";
const int kSizes[] = {200, 1100, 2000};

std::string ReadText(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The sample catalogue's own [System] section, then `items` items that apply to the sample
// machine, each depending on the one before and checked by Default Configuration.
std::string Catalogue(const std::string& sample, int items)
{
    std::string text = sample.substr(0, sample.find("\n[", sample.find("[System]")) + 1);
    for (int i = 0; i < items; ++i) {
        std::string name = "ITEM" + std::to_string(10000 + i);
        text += "\r\n[" + name + "]\r\nTitle=Corvane application or driver number " + std::to_string(i) +
                "\r\nVersion=1." + std::to_string(i % 10) + "\r\nPartNumber=PN-" + std::to_string(i) +
                "\r\nDescription=Installs item " + std::to_string(i) + ".%Second line of the description." +
                (i > 0 ? "\r\nDependencies=ITEM" + std::to_string(10000 + i - 1) : std::string()) +
                "\r\nLevel=" + std::to_string(1 + i % 30) +
                "\r\nLevelName=Device drivers\r\nCategory=Drivers\r\nFactory=yes\r\nMinimum=no\r\nReboot=no"
                "\r\nAutoDisk=1\r\nAutoPath=APPS\\CHIPSET\r\nAutoCommand=TESTINST.EXE /run=1 /name=" + name +
                "\r\nManualPath=BIN\r\nManualCommand=TESTINST.EXE /window\r\n";
    }
    return text;
}

bool WriteText(const std::wstring& path, const std::string& text)
{
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// The peak working set, in kilobytes, of the process that owns `window`; 0 when unreadable.
SIZE_T PeakKilobytes(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    bool read = process && GetProcessMemoryInfo(process, &counters, sizeof(counters));
    if (process)
        CloseHandle(process);
    return read ? counters.PeakWorkingSetSize / 1024 : 0;
}

// Ends the program that owns `window` and waits until it has gone.
void EndProgramOf(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process)
        return;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 30000);
    CloseHandle(process);
}

bool Choose(HWND wizard, int radio)
{
    return PressButton(wizard, radio) &&
           WaitUntil([&] { return SendMessageW(FindControl(wizard, radio), BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

bool Shows(HWND wizard, const std::wstring& titleAfterBase)
{
    return WaitUntil([&] { return WindowText(wizard) == kWizardTitle + titleAfterBase; }, 60000);
}

bool AllRowsChecked(HWND list, int rows)
{
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != rows)
        return false;
    for (int row = 0; row < rows; ++row)
        if (ListStateImage(list, row) != 2)
            return false;
    return true;
}

// INSTALL.EXE from the CD with a catalogue of `items` items, walked to the item page with every
// row checked by Default Configuration; its peak in kilobytes, 0 when the walk failed.
SIZE_T InstallerPeak(const std::wstring& cd, int items)
{
    StartedProgram fromCD(L"\"" + cd + L"\\INSTALL.EXE\"");
    HWND wizard = WaitForWindow(kWizardTitle, 120000);
    if (!wizard)
        return 0;
    bool walked = Choose(wizard, IDC_TYPE_APPS) && PressButton(wizard, ID_WIZNEXT) &&
                  Shows(wizard, L" - Applications Install") && Choose(wizard, IDC_AUTOMATIC_INSTALL) &&
                  PressButton(wizard, ID_WIZNEXT) && Shows(wizard, L" - Automatic Applications Install");
    HWND list = walked ? FindControl(wizard, IDC_ITEM_LIST) : nullptr;
    bool checked = list && PressButton(wizard, IDC_DEFAULT_CONFIGURATION) &&
                   WaitUntil([&] { return AllRowsChecked(list, items); }, 120000);
    // Whatever painting the checks started has ended once the wizard answers.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(wizard, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &answer);
    SIZE_T peak = checked ? PeakKilobytes(wizard) : 0;
    EndProgramOf(wizard);
    return peak;
}

SIZE_T BarePeak(const std::wstring& bare)
{
    StartedProgram program(L"\"" + bare + L"\"");
    HWND window = WaitForWindow(kBareTitle, 60000);
    SIZE_T peak = window ? PeakKilobytes(window) : 0;
    if (window)
        EndProgramOf(window);
    return peak;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fwprintf(stderr, L"usage: memory_bench <CD folder> <bare program>\n");
        return 2;
    }
    const std::wstring cd = argv[1];
    const std::wstring catalogue = cd + L"\\INSTALL.INI";
    const std::string sample = ReadText(catalogue);
    std::vector<SIZE_T> peaks;
    for (int items : kSizes) {
        SIZE_T peak = WriteText(catalogue, Catalogue(sample, items)) ? InstallerPeak(cd, items) : 0;
        if (!peak) {
            fwprintf(stderr, L"%d items: the item page with every row checked did not appear\n", items);
            WriteText(catalogue, sample);
            return 1;
        }
        wprintf(L"items=%d peak_kb=%lu\n", items, static_cast<unsigned long>(peak));
        peaks.push_back(peak);
    }
    WriteText(catalogue, sample);
    SIZE_T bare = BarePeak(argv[2]);
    if (!bare) {
        fwprintf(stderr, L"the bare dialog did not appear\n");
        return 1;
    }
    const int last = static_cast<int>(peaks.size()) - 1;
    wprintf(L"growth");
    for (int i = 1; i <= last; ++i)
        wprintf(L" kb_per_item_%d_%d=%.2f", kSizes[i - 1], kSizes[i],
                (double(peaks[i]) - double(peaks[i - 1])) / (kSizes[i] - kSizes[i - 1]));
    wprintf(L"\nmemory items=%d peak_kb=%lu bare_kb=%lu ratio=%.2f\n", kSizes[last],
            static_cast<unsigned long>(peaks[last]), static_cast<unsigned long>(bare), double(peaks[last]) / bare);
    return 0;
}
