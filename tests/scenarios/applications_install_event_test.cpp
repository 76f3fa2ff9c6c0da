// The automatic applications install as the machine lives it: INSTALL.EXE started in automatic
// mode, restarts simulated by starting what the startup shortcut names.
#include "install_scenario.h"

#include "framework/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>

namespace {

using Names = std::vector<std::wstring>;
const int kMostStarts = 8;

// Follows the restarts until the program ends without one pending; the number of restarts.
int FollowRestarts(InstallScenario& scenario)
{
    int restarts = 0;
    while (std::optional<ShortcutCommand> shortcut = scenario.Shortcut()) {
        EXPECT_TRUE(EqualNoCase(scenario.cd() / L"INSTALL.EXE", shortcut->target)) << std::string(
            shortcut->target.begin(), shortcut->target.end());
        EXPECT_EQ(L"/auto", shortcut->arguments);
        if (++restarts > kMostStarts) {
            ADD_FAILURE() << "the run keeps restarting";
            break;
        }
        if (!scenario.RestartFromShortcut())
            break;
    }
    return restarts;
}

TEST(ApplicationsInstallEvent, InstallsInLevelOrderAndLeavesNothingBehind)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 3, "no"}, {L"B", 1, "no"}, {L"C", 2, "no"}, {L"D", 1, "no"}});
    ASSERT_TRUE(scenario.Run(L"AUTO"));
    EXPECT_EQ((Names{L"B", L"D", L"C", L"A"}), scenario.Installed());
    EXPECT_TRUE(EqualNoCase(scenario.cd() / L"APPS\\A", scenario.InstallerFolder(L"A")));
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
}

struct RestartEvent {
    const char* name;
    std::vector<ScenarioItem> items;
    Names beforeFirstRestart;
    int restarts;
    Names installed;
};

class RestartEvents : public ::testing::TestWithParam<RestartEvent> {};

TEST_P(RestartEvents, RestartsWhereTheItemsAskAndTheResumedRunsFinish)
{
    const RestartEvent& c = GetParam();
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, c.items);
    ASSERT_TRUE(scenario.Run(L"AUTO"));
    EXPECT_EQ(c.beforeFirstRestart, scenario.Installed());
    EXPECT_EQ(c.restarts > 0, scenario.ContinueFile() != L"(none)");
    EXPECT_EQ(c.restarts, FollowRestarts(scenario));
    EXPECT_EQ(c.installed, scenario.Installed());
    EXPECT_EQ(c.installed, scenario.Started());
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
    ExpectHistoryOfRestartedRun(scenario, L"applications", c.installed, c.restarts);
}

INSTANTIATE_TEST_SUITE_P(
    ApplicationsInstallEvent, RestartEvents,
    ::testing::Values(
        RestartEvent{"AfterInTheMiddle", {{L"A", 1, "no"}, {L"B", 2, "after"}, {L"C", 3, "no"}}, {L"A", L"B"}, 1,
                     {L"A", L"B", L"C"}},
        RestartEvent{"BeforeFirst", {{L"A", 1, "before"}, {L"B", 2, "no"}}, {}, 1, {L"A", L"B"}},
        RestartEvent{"AfterLast", {{L"A", 1, "no"}, {L"B", 2, "after"}}, {L"A", L"B"}, 0, {L"A", L"B"}},
        RestartEvent{"AfterThenBoth", {{L"A", 1, "after"}, {L"B", 2, "both"}, {L"C", 3, "no"}}, {L"A"}, 2,
                     {L"A", L"B", L"C"}}),
    [](const ::testing::TestParamInfo<RestartEvent>& info) { return std::string(info.param.name); });

// A power cut at many points of a run with a restart in it, then the machine's log-on starting
// what the shortcut names. No item may run twice, none may be lost but the one in flight, and
// the resumes must end.
const std::vector<ScenarioItem> kKillItems = {
    {L"A", 1, "no"}, {L"B", 2, "no"}, {L"C", 3, "after"}, {L"D", 4, "no"}, {L"E", 5, "no"}};

enum class KillMoment { DuringInstaller, BetweenItems, AfterRestartRequest };

const char* MomentName(KillMoment moment)
{
    switch (moment) {
    case KillMoment::DuringInstaller: return "during an installer";
    case KillMoment::BetweenItems: return "between items";
    case KillMoment::AfterRestartRequest: return "after a restart request";
    }
    return "";
}

// The item a cut at `point` may lose: the one started, or the one about to start after an end.
std::wstring InFlightAt(const std::wstring& point)
{
    if (point.compare(0, 4, L"end ") != 0 && point.compare(0, 6, L"start ") != 0)
        return L"";
    bool atStart = point.compare(0, 6, L"start ") == 0;
    std::wstring name = point.substr(atStart ? 6 : 4);
    for (size_t i = 0; i < kKillItems.size(); ++i)
        if (kKillItems[i].name == name)
            return atStart ? name : (i + 1 < kKillItems.size() ? kKillItems[i + 1].name : L"");
    return L"";
}

// The items the history records as finished, in its order.
Names HistoryItems(const InstallScenario& scenario)
{
    const std::wregex item(L"\\[applications\\] item \"Item (\\w+)\": exit code .*");
    Names names;
    std::wsmatch match;
    for (const std::wstring& event : scenario.History())
        if (std::regex_match(event, match, item))
            names.push_back(match[1]);
    return names;
}

// Each of `part` once, in the order `whole` has them.
bool IsInOrderWithin(const Names& part, const Names& whole)
{
    auto next = whole.begin();
    for (const std::wstring& name : part) {
        next = std::find(next, whole.end(), name);
        if (next == whole.end())
            return false;
        ++next;
    }
    return true;
}

bool InstallerRunning(const InstallScenario& scenario)
{
    Names started = scenario.Started();
    return started.size() > scenario.Installed().size();
}

TEST(ApplicationsInstallEvent, SurvivesAPowerCutAnywhereAndResumesEachItemAtMostOnce)
{
    // A line of the installers' log to cut at, or the restart C asks for: the cut comes once the
    // program has made its request and gone, before the machine would start it again.
    const std::wstring restartRequested = L"restart";
    std::vector<std::wstring> killPoints = {restartRequested};
    for (const ScenarioItem& item : kKillItems) {
        killPoints.push_back(L"start " + item.name);
        killPoints.push_back(L"end " + item.name);
    }
    std::map<KillMoment, int> moments;
    int skipped = 0, mostStarts = 0;
    for (const std::wstring& point : killPoints) {
        SCOPED_TRACE(std::string(point.begin(), point.end()));
        InstallScenario scenario;
        scenario.MakeCD(CDKind::Applications, kKillItems, 400);
        scenario.Start(L"AUTO");
        int starts = 1;
        KillMoment moment = KillMoment::BetweenItems;
        auto reached = [&] {
            return point == restartRequested ? scenario.LogHas(L"end C") && !scenario.Running() : scenario.LogHas(point);
        };
        for (DWORD start = GetTickCount(); !reached() && GetTickCount() - start < 60000; Sleep(5)) {
            if (!scenario.Running() && scenario.Shortcut() && !reached()) {
                // The run asked for a restart before the point: the machine restarts.
                scenario.EndWhatWineRestarted();
                scenario.Start(L"/auto");
                ++starts;
            }
        }
        ASSERT_TRUE(reached());
        if (!scenario.Running())
            moment = KillMoment::AfterRestartRequest;
        else if (InstallerRunning(scenario))
            moment = KillMoment::DuringInstaller;
        scenario.Kill();
        ++moments[moment];
        // The log-ons that follow.
        std::vector<std::wstring> notices;
        while (scenario.Shortcut() && starts <= kMostStarts) {
            scenario.RestartFromShortcutNoting(notices);
            ++starts;
        }
        mostStarts = std::max(mostStarts, starts);
        EXPECT_LE(starts, kMostStarts) << "the run keeps resuming";

        Names started = scenario.Started(), installed = scenario.Installed();
        for (const ScenarioItem& item : kKillItems) {
            EXPECT_LE(std::count(started.begin(), started.end(), item.name), 1) << "started twice";
            EXPECT_LE(std::count(installed.begin(), installed.end(), item.name), 1) << "installed twice";
        }
        // Queue order, with at most the item in flight missing.
        Names expected;
        for (const ScenarioItem& item : kKillItems)
            expected.push_back(item.name);
        if (installed.size() + 1 == expected.size()) {
            auto missing = std::mismatch(installed.begin(), installed.end(), expected.begin()).second;
            EXPECT_EQ(InFlightAt(point), *missing) << "lost an item that was not in flight";
            ASSERT_EQ(1u, notices.size()) << "the item cut off is named once";
            EXPECT_NE(std::wstring::npos, notices[0].find(L"\n\nItem " + *missing + L"\n\n"));
            expected.erase(missing);
            ++skipped;
        }
        EXPECT_EQ(expected, installed);
        EXPECT_EQ(L"(none)", scenario.ContinueFile());
        // The history has every installer that ended, but for one whose end the cut came
        // before the program recorded.
        Names recorded = HistoryItems(scenario);
        EXPECT_LE(installed.size(), recorded.size() + 1);
        EXPECT_TRUE(IsInOrderWithin(recorded, installed)) << "the history has an item twice or out of order";
    }
    std::cout << "power cuts=" << killPoints.size() << " " << MomentName(KillMoment::DuringInstaller) << "="
              << moments[KillMoment::DuringInstaller] << " " << MomentName(KillMoment::BetweenItems) << "="
              << moments[KillMoment::BetweenItems] << " " << MomentName(KillMoment::AfterRestartRequest) << "="
              << moments[KillMoment::AfterRestartRequest] << " items lost in flight=" << skipped
              << " most starts of one run=" << mostStarts << std::endl;
}

// A resume state that was damaged is refused out loud: the user is told which file and that the
// rest was not installed, nothing starts the program again, and the history says so.
TEST(ApplicationsInstallEvent, DamagedResumeStateIsRefusedWithAMessage)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "after"}, {L"B", 2, "no"}});
    ASSERT_TRUE(scenario.Run(L"AUTO"));
    ASSERT_EQ((Names{L"A"}), scenario.Installed());
    const std::wstring state = SystemTempPath() + L"CONTINUE.ST";
    std::string bytes = ReadFileBytes(state);
    ASSERT_EQ(',', bytes[4]);
    bytes[2] = '1';  // the queue's first entry, ",0,1,1" made ",1,1,1"
    ASSERT_TRUE(WriteFileBytes(state, bytes));

    scenario.EndWhatWineRestarted();
    std::optional<ShortcutCommand> shortcut = scenario.Shortcut();
    ASSERT_TRUE(shortcut);
    scenario.Start(L"/auto");
    MessageBoxView refusal = WaitForMessageBox(L"cannot be resumed", 60000);
    ASSERT_TRUE(refusal.window) << "no message";
    EXPECT_TRUE(SaveScreenshotWhenPainted(refusal.window, L"scenario_resume_refused"));
    EXPECT_NE(std::wstring::npos, refusal.text.find(state));
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), refusal.icon);
    EXPECT_TRUE(AnswerMessageBox(L"cannot be resumed", IDOK).window);
    ASSERT_TRUE(scenario.WaitForEnd());
    EXPECT_EQ((Names{L"A"}), scenario.Installed());
    EXPECT_FALSE(scenario.Shortcut()) << "the next log-on would try again";
    std::vector<std::wstring> history = scenario.History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(L"[applications] resume refused: the saved installation state " + state +
                  L" is damaged; nothing installed",
              history.back());
}

// The installer a cut came during is not run again; the resumed run names it at its end.
TEST(ApplicationsInstallEvent, ItemCutOffIsNamedAtTheEnd)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}, {L"B", 2, "no"}, {L"C", 3, "no"}}, 3000);
    scenario.Start(L"AUTO");
    ASSERT_TRUE(WaitUntil([&] { return scenario.LogHas(L"start B"); }, 60000));
    scenario.Kill();
    ASSERT_TRUE(scenario.Shortcut());
    scenario.EndWhatWineRestarted();
    scenario.Start(L"/auto");
    MessageBoxView notice = WaitForMessageBox(L"was interrupted by a restart", 60000);
    ASSERT_TRUE(notice.window) << "the item cut off was not named";
    EXPECT_TRUE(SaveScreenshotWhenPainted(notice.window, L"scenario_item_interrupted"));
    EXPECT_NE(std::wstring::npos, notice.text.find(L"\n\nItem B\n\n"));
    EXPECT_TRUE(AnswerMessageBox(L"was interrupted by a restart", IDOK).window);
    ASSERT_TRUE(scenario.WaitForEnd());
    EXPECT_EQ((Names{L"A", L"B", L"C"}), scenario.Started());
    EXPECT_EQ((Names{L"A", L"C"}), scenario.Installed());
    std::vector<std::wstring> history = scenario.History();
    EXPECT_NE(history.end(), std::find(history.begin(), history.end(),
                                       L"[applications] item \"Item B\": interrupted by a restart at position 2; "
                                       L"not run again"));
    EXPECT_EQ(L"[applications] run ended: finished without 1 item(s): \"Item B\"", history.back());
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
}

} // namespace
