// What the applications install run adds to its installers: 50 items whose installer ends at
// once, the whole run timed against the same installers started and waited for one by one.
// Each is measured three times and the fastest counts, as the machine is shared.
// Run by hand: scripts/wine-run build/install_overhead.exe
// Last line: install-overhead items=50 per_item_ms=<n>
#include "engine/applications_install_run.h"
#include "engine/process_runner.h"
#include "framework/overrides.h"
#include "ui/install_progress_dialog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const int kItems = 50;
const int kRuns = 3;

// Logs the message to stderr and answers IDCANCEL.
int CountMessage(const std::wstring& text, const std::wstring&, UINT)
{
    fwprintf(stderr, L"message: %ls\n", text.c_str());
    return IDCANCEL;
}

// Answers every restart request with FALSE.
BOOL RefuseRestart(LPWSTR, LPWSTR, DWORD, BOOL, BOOL) { return FALSE; }

// Creates the folder under the temp path; because a failed CreateDirectoryW is ignored, a folder
// left by an earlier run is reused.
std::wstring Folder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring InstallerPath()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    // TESTINST.EXE must sit beside this program.
    return path.substr(0, path.rfind(L'\\')) + L"\\TESTINST.EXE";
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The installers alone: each started hidden in the same folder and waited for.
double InstallersAlone(const std::wstring& command, const std::wstring& folder)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    // Starts the installers one after another and waits for each before the next; the first failed
    // start returns -1.
    for (int i = 0; i < kItems; ++i) {
        PROCESS_INFORMATION process;
        if (StartProcess(command, folder, SW_HIDE, process) != ERROR_SUCCESS)
            return -1;
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

} // namespace

int wmain()
{
    Overrides().messageBox = CountMessage;
    Overrides().initiateSystemShutdown = RefuseRestart;
    StartRecord start;
    MachineRecord machine;
    OfferRecord offer;
    RestartPlan plan;
    QueueRecord queue;
    start.m_strCDRoot = Folder(L"overhead-cd");
    // The temp path keeps a trailing backslash.
    start.m_strTempPath = Folder(L"overhead-tmp") + L"\\";
    start.m_strCDExePath = start.m_strCDRoot + L"\\INSTALL.EXE";
    const std::wstring itemFolder = start.m_strCDRoot + L"\\APP";
    CreateDirectoryW(itemFolder.c_str(), nullptr);
    CreateDirectoryW((start.m_strCDRoot + L"\\DISK.1").c_str(), nullptr);
    // Quoted so that a path with spaces stays one command.
    const std::wstring command = L"\"" + InstallerPath() + L"\"";
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_unique<CInstallObject>();
        item->Title = L"Item " + std::to_wstring(i);
        item->Level = 1;
        // Every item is applicable and selected, and points at disk 1 and folder APP, the folder
        // where InstallersAlone also starts its installers.
        item->Applicable = item->Selected = true;
        item->AutoDisk = L"1";
        item->AutoPath = L"APP";
        item->AutoCommand = command;
        offer.m_catalogue.Add(std::move(item));
    }

    double alone = 0, whole = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Both times are taken in every round, back to back.
        double installers = InstallersAlone(command, itemFolder);
        LARGE_INTEGER began, end;
        QueryPerformanceCounter(&began);
        bool completed = RunApplicationsInstall({start, machine, plan, queue}, offer, InstallProgressWindows(start));
        QueryPerformanceCounter(&end);
        // Puts the working directory back to the temp folder so that every round starts from the
        // same one.
        SetCurrentDirectoryW(start.m_strTempPath.c_str());
        // A failed installer start or an incomplete run ends the benchmark with exit code 1.
        if (installers < 0 || !completed) {
            fwprintf(stderr, L"the installers did not run\n");
            return 1;
        }
        // The first round seeds each minimum, and later rounds keep the faster time.
        alone = run == 0 ? installers : std::min(alone, installers);
        whole = run == 0 ? Milliseconds(began, end) : std::min(whole, Milliseconds(began, end));
    }
    // Rounds to the nearest millisecond: a 3,020 ms run against 2,500 ms for the installers alone
    // gives 520 / 50 = 10.4, printed as 10.
    long perItem = static_cast<long>((whole - alone) / kItems + 0.5);
    wprintf(L"run %.0f ms, installers alone %.0f ms\n", whole, alone);
    wprintf(L"install-overhead items=%d per_item_ms=%ld\n", kItems, perItem);
    return 0;
}
