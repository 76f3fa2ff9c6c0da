// Power cuts through a six-item automatic install with a restart after the third: INSTALL.EXE is
// killed with its installer right after each write of its resume state and at random moments
// between its first write (the startup shortcut) and the run's end (a cut before the program has
// written anything leaves nothing that could start it again), then every log-on that follows
// starts what the startup shortcut names, until nothing does.
//
//   power_cut.exe [random cuts, default 300] [seed]
//
// Counted over all cuts: items installed twice; items lost (never started, with no message);
// runs that kept resuming (loops); items cut off and never named to the user (silent). The last
// line is "power-cut cuts=<n> installed_twice=<n> lost=<n> loops=<n> silent=<n>".
#include "install_scenario.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>

namespace {

using Names = std::vector<std::wstring>;

const std::vector<ScenarioItem> kItems = {{L"A", 1, "no"},    {L"B", 2, "no"}, {L"C", 3, "after"},
                                          {L"D", 4, "no"},    {L"E", 5, "no"}, {L"F", 6, "no"}};
const int kMostLogOns = 10;
const DWORD kInstallerMilliseconds = 300;

struct Tally {
    int cuts = 0, installedTwice = 0, lost = 0, loops = 0, silent = 0;
};

// When to cut: after `delay` milliseconds, or right after the resume state's `write`-th change.
struct Cut {
    DWORD delay = 0;
    int write = 0;
};

// The resume files as they stand: the continuation file and the startup shortcut.
std::string ResumeFiles(const InstallScenario& scenario)
{
    std::optional<ShortcutCommand> shortcut = scenario.Shortcut();
    return ReadFileBytes(SystemTempPath() + L"CONTINUE.ST") + "|" + (shortcut ? "shortcut" : "");
}

// Runs the first start until the cut, playing the restart the run asks for on the way.
void RunUntilCut(InstallScenario& scenario, const Cut& cut)
{
    scenario.Start(L"AUTO");
    std::string last = ResumeFiles(scenario);
    int writes = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
        if (cut.write == 0 && GetTickCount() - start >= cut.delay)
            break;
        Sleep(1);
        std::string now = ResumeFiles(scenario);
        if (now != last && ++writes == cut.write)
            break;
        last = now;
        if (!scenario.Running()) {
            if (!scenario.Shortcut())
                return;  // the run ended before the cut
            scenario.EndWhatWineRestarted();
            scenario.Start(L"/auto");
        }
    }
    scenario.Kill();
}

std::string Joined(const Names& names)
{
    std::string text;
    for (const std::wstring& name : names)
        text += std::string(name.begin(), name.end());
    return text.empty() ? "-" : text;
}

void Count(const InstallScenario& scenario, const Cut& cut, const Names& notices, int logOns, Tally& tally)
{
    const Tally before = tally;
    Names started = scenario.Started(), installed = scenario.Installed();
    for (const ScenarioItem& item : kItems) {
        auto starts = std::count(started.begin(), started.end(), item.name);
        bool ended = std::count(installed.begin(), installed.end(), item.name) > 0;
        bool named = std::any_of(notices.begin(), notices.end(), [&](const std::wstring& notice) {
            return notice.find(L"\nItem " + item.name + L"\n") != std::wstring::npos;
        });
        if (starts > 1)
            ++tally.installedTwice;
        else if (starts == 0 && !named)
            ++tally.lost;
        else if (starts == 1 && !ended && !named)
            ++tally.silent;
    }
    if (logOns > kMostLogOns)
        ++tally.loops;
    if (tally.installedTwice != before.installedTwice || tally.lost != before.lost || tally.loops != before.loops ||
        tally.silent != before.silent)
        std::cout << "cut " << (cut.write ? "after write " + std::to_string(cut.write)
                                          : "at " + std::to_string(cut.delay) + " ms")
                  << ": started " << Joined(started) << ", installed " << Joined(installed) << ", "
                  << notices.size() << " notice(s), " << logOns << " log-on(s)" << std::endl;
}

void CutAndResume(const Cut& cut, Tally& tally)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, kItems, kInstallerMilliseconds);
    RunUntilCut(scenario, cut);
    Names notices;
    int logOns = 0;
    while (scenario.Shortcut() && logOns <= kMostLogOns) {
        scenario.RestartFromShortcutNoting(notices);
        ++logOns;
    }
    ++tally.cuts;
    Count(scenario, cut, notices, logOns, tally);
}

// The writes of one whole run, when the first came and how long the run took, measured once
// without a cut.
int WritesOfAWholeRun(DWORD& firstWrite, DWORD& milliseconds)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, kItems, kInstallerMilliseconds);
    DWORD start = GetTickCount();
    scenario.Start(L"AUTO");
    std::string last = ResumeFiles(scenario);
    int writes = 0;
    for (int starts = 1; starts <= kMostLogOns;) {
        Sleep(1);
        std::string now = ResumeFiles(scenario);
        if (now != last && ++writes == 1)
            firstWrite = GetTickCount() - start;
        last = now;
        if (scenario.Running())
            continue;
        if (!scenario.Shortcut())
            break;
        scenario.EndWhatWineRestarted();
        scenario.Start(L"/auto");
        ++starts;
    }
    milliseconds = GetTickCount() - start;
    return writes;
}

int g_randomCuts = 300;
unsigned g_seed = 1;
Tally g_tally;

TEST(PowerCut, EveryWriteAndRandomMoments)
{
    DWORD firstWrite = 0, runMilliseconds = 0;
    const int writes = WritesOfAWholeRun(firstWrite, runMilliseconds);
    std::cout << "a whole run: " << writes << " writes of the resume state in " << runMilliseconds << " ms"
              << std::endl;
    for (int write = 1; write <= writes; ++write)
        CutAndResume({0, write}, g_tally);
    std::mt19937 random(g_seed);
    std::uniform_int_distribution<DWORD> moment(firstWrite, runMilliseconds);
    for (int i = 0; i < g_randomCuts; ++i) {
        CutAndResume({moment(random), 0}, g_tally);
        if ((i + 1) % 25 == 0)
            std::cout << (i + 1) << " random cuts" << std::endl;
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_randomCuts = std::atoi(argv[1]);
    if (argc > 2)
        g_seed = static_cast<unsigned>(std::atoi(argv[2]));
    int result = RUN_ALL_TESTS();
    std::cout << "power-cut cuts=" << g_tally.cuts << " installed_twice=" << g_tally.installedTwice
              << " lost=" << g_tally.lost << " loops=" << g_tally.loops << " silent=" << g_tally.silent << std::endl;
    return result;
}
