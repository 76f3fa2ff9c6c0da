// How long CATCHECK's whole check (load, every error and warning, items and plan) takes on the
// 2,000-item catalogue when every item carries a warning, against the program's plain load of
// the same file. Goal: ratio at most 3.
// Run by hand: scripts/wine-run build/catcheck_lint.exe
#include "bench_catalogue.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catcheck/catalogue_check.h"
#include "framework/overrides.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// With seven rounds, each median is the fourth of the sorted times.
const int kRuns = 7;

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (to.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
}

// Takes any callable, so the lambdas below are called directly rather than through std::function.
template <typename Work>
double TimedMs(Work work)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Each item misspells a key it does not otherwise use: one unknown-key warning an item.
std::string CatalogueWithAWarningPerItem()
{
    std::wstring text = CatalogueText();
    std::wstring marked;
    // Splits the text on CRLF and keeps each terminator; a last line without one runs to the end
    // of the text.
    for (size_t at = 0; at < text.size();) {
        size_t line = text.find(L"\r\n", at);
        line = line == std::wstring::npos ? text.size() : line + 2;
        std::wstring current = text.substr(at, line - at);
        marked += current;
        // Matches every item header but not [System], so the misspelt key becomes the first key of
        // each of the 2,000 item sections.
        if (current.compare(0, 5, L"[ITEM") == 0)
            marked += L"Descripton=spelt wrong\r\n";
        at = line;
    }
    // Encoded in CP_ACP without a mark, as EncodedText does for the plain ANSI file.
    int length = WideCharToMultiByte(CP_ACP, 0, marked.data(), static_cast<int>(marked.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(CP_ACP, 0, marked.data(), static_cast<int>(marked.size()), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

// Answers IDOK to every message without showing or printing it.
int IgnoreMessage(const std::wstring&, const std::wstring&, UINT) { return IDOK; }

} // namespace

int main()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"corvane_catcheck_lint";
    MakeCD(folder);
    const std::wstring path = folder + L"\\INSTALL.INI";
    WriteBytes(path, CatalogueWithAWarningPerItem());

    Overrides().messageBox = IgnoreMessage;
    Overrides().queryMachineIdentity = BenchMachine;
    CatalogueEnvironment& env = CatalogueEnv();
    env.catalogPath = path;
    env.exeName = L"INSTALL";
    env.currentOSName = L"Windows XP";
    // The check gets the same machine as the overridden identity, so the plain load and the check
    // work for one machine.
    MachineIdentity machine;
    BenchMachine(machine);
    CheckOptions options;
    options.catalogue = path;
    options.model = machine.productName;
    options.baseboard = machine.baseboardProduct;
    options.version = machine.version;
    options.destination = machine.versionTag;
    options.osCode = 6;  // Windows XP
    // Loaded once, outside the timing, so warningTimes measure LintCatalogue alone.
    ProfileReader profile;
    profile.Load(path);

    // Taken in turns, so that a machine busy with other work slows both alike.
    size_t loaded = 0, warnings = 0;
    std::wstring error;
    std::vector<double> plainTimes, checkTimes, warningTimes;
    for (int run = 0; run < kRuns; ++run) {
        plainTimes.push_back(TimedMs([&] {
            Modes() = ModeFlags();
            CInstallObjectArray catalogue;
            ReadCatalogue(catalogue, false);
            loaded = catalogue.GetSize();
        }));
        checkTimes.push_back(TimedMs([&] {
            CheckReport report = CheckCatalogue(options, error);
            // Only unknown-key problems are counted; problems from other rules do not add to
            // warnings.
            warnings = std::count_if(report.problems.begin(), report.problems.end(),
                                     [](const Problem& p) { return p.rule == L"unknown-key"; });
        }));
        warningTimes.push_back(TimedMs([&] {
            std::vector<Problem> problems;
            LintCatalogue(profile, folder, problems);
        }));
    }
    // Each median comes from its own list, so the three medians need not come from the same round.
    const double plain = Median(plainTimes), lint = Median(checkTimes), warningsAlone = Median(warningTimes);
    RemoveCD(folder);
    printf("plain load: %zu items in %.1f ms; check: %zu unknown-key warnings in %.1f ms, of which the warnings "
           "alone %.1f ms (medians of %d)%ls\n",
           loaded, plain, warnings, lint, warningsAlone, kRuns, error.c_str());
    // The ratio of the whole check to the plain load; the 0.001 floor keeps it finite.
    printf("catcheck-lint items=%d ms=%.0f ratio=%.1f\n", kItems, lint, lint / std::max(plain, 0.001));
    // Passes only if exactly one unknown-key warning was found per item and the plain load kept at
    // least one item.
    return warnings == static_cast<size_t>(kItems) && loaded > 0 ? 0 : 1;
}
