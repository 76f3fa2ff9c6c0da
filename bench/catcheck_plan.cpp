// How long CATCHECK.EXE takes to load the 2,000-item catalogue of catalogue_load and print its
// report and install plan, as a CD author runs it: the whole process, start to exit.
// Run by hand: scripts/wine-run build/catcheck_plan.exe
#include "bench_catalogue.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Five processes are started, and the printed median is index 2 of the sorted times.
const int kRuns = 5;

// CATCHECK.EXE is looked for in this folder: the module path up to its last backslash.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// Runs CATCHECK with its output in `outputPath`; the milliseconds from start to exit, or -1.
double RunCatcheck(const std::wstring& arguments, const std::wstring& outputPath, DWORD& exitCode)
{
    // The output handle is inheritable and CreateProcessW passes inherited handles, so the child's
    // stdout and stderr both go to the file.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + ProgramFolder() + L"\\CATCHECK.EXE\" " + arguments;
    LARGE_INTEGER start, end, frequency;
    // The clock starts before CreateProcessW, so process creation, the work and the exit all count
    // in the time.
    QueryPerformanceCounter(&start);
    BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process);
    // The parent closes its copy straight away, whether or not the process started; a started
    // child keeps its own inherited copy.
    CloseHandle(output);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    // Each run overwrites exitCode, so main sees only the last run's exit code.
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

// The item sections and plan steps the text report lists (a step's line starts with its number).
void CountReport(const std::wstring& path, int& items, int& steps)
{
    items = steps = 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    // Reads in 64 KiB chunks until ReadFile returns no bytes; if the file cannot be opened, the
    // text stays empty and both counts stay zero.
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
        text.append(buffer, read);
    if (file == INVALID_HANDLE_VALUE)
        fprintf(stderr, "cannot read the report: error %lu\n", GetLastError());
    CloseHandle(file);
    // Counts item lines indented by two spaces; stepping one character past each hit lets the next
    // find carry on.
    for (size_t at = 0; (at = text.find("\n  [ITEM", at)) != std::string::npos; ++at)
        ++items;
    for (size_t at = 0; (at = text.find(" (item ", at)) != std::string::npos; ++at)
        ++steps;
}

} // namespace

int main()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"corvane_catcheck_plan";
    MakeCD(folder);
    WriteBytes(folder + L"\\INSTALL.INI", EncodedText(CatalogueText(), CP_ACP));

    MachineIdentity machine;
    BenchMachine(machine);
    // Only the model is quoted here, because it contains a space.
    const std::wstring arguments = L"\"" + folder + L"\\INSTALL.INI\" --model \"" + machine.productName +
                                   L"\" --baseboard " + machine.baseboardProduct + L" --version " + machine.version +
                                   L" --destination " + machine.versionTag + L" --os winxp";
    const std::wstring output = folder + L"\\report.txt";
    std::vector<double> times;
    DWORD exitCode = 0;
    for (int run = 0; run < kRuns; ++run)
        times.push_back(RunCatcheck(arguments, output, exitCode));
    // Sorted so the runs print in ascending order and the middle one is the median.
    std::sort(times.begin(), times.end());
    int items = 0, steps = 0;
    // The counts come from the last run's report.
    CountReport(output, items, steps);
    DeleteFileW(output.c_str());
    RemoveCD(folder);
    printf("CATCHECK exit code %lu, %d item sections reported, %d plan steps; runs (ms):", exitCode, items, steps);
    for (double t : times)
        printf(" %.0f", t);
    printf("\ncatcheck items=%d ms=%.0f\n", items, times[times.size() / 2]);
    // Passes only on exit code 0, all 2,000 item sections reported and at least one plan step.
    return exitCode == 0 && items == kItems && steps > 0 ? 0 : 1;
}
