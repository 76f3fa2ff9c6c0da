// The system installs from the hard disk of a CTO CD: each item copied to c:\KTLXTMP and run
// there, restarts resumed from the continuation file and the catalogue copy.
#include "install_scenario.h"

#include "framework/text.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::wstring>;

// True when the installer recorded for `name` ran from c:\KTLXTMP\APPS\<name>, compared without
// regard to case.
bool RanFromWorkFolder(const InstallScenario& scenario, const std::wstring& name)
{
    return EqualNoCase(L"c:\\KTLXTMP\\APPS\\" + name, scenario.InstallerFolder(name));
}

// The same check against the CD's own APPS folder, which is where items run when the work folder
// cannot be made.
bool RanFromCD(const InstallScenario& scenario, const std::wstring& name)
{
    return EqualNoCase(scenario.cd() / (L"APPS\\" + name), scenario.InstallerFolder(name));
}

// The work folder's remains go at the next log-on.
void ExpectCleanupLeft(const InstallScenario& scenario)
{
    // The batch file left on C: must match the CD's BIN\CBCDDEL.BAT byte for byte, and RunOnce
    // must name it by its full path.
    EXPECT_EQ(ReadFileBytes(scenario.cd() / L"BIN\\CBCDDEL.BAT"), ReadFileBytes(L"C:\\CBCDDEL.BAT"));
    EXPECT_EQ(L"C:\\CBCDDEL.BAT", RunOnceCleanupValue());
}

void ExpectNothingToResume(const InstallScenario& scenario)
{
    // The continuation file, the catalogue copy and the startup shortcut must all be gone, so no
    // later log-on resumes the run.
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_EQ(L"(none)", scenario.CatalogueCopy());
    EXPECT_FALSE(scenario.Shortcut());
}

TEST(SystemInstallEvent, CustomInstallGoesThroughItsRestartsOnTheReloadedCatalogueCopy)
{
    // A asks for a restart after itself and C asks for one before itself. So the first run
    // installs A, the second installs B, and the third installs C and D, which makes two restarts
    // in all.
    const std::vector<ScenarioItem> items = {
        {L"A", 1, "after"}, {L"B", 2, "no"}, {L"C", 3, "before"}, {L"D", 4, "no"}};
    InstallScenario scenario;
    scenario.MakeCD(CDKind::CTO, items);
    scenario.PrepareCustomInstall(items);
    const std::wstring copy = scenario.CatalogueCopy();

    ASSERT_TRUE(scenario.Run(L"/auto"));
    EXPECT_EQ((Names{L"A"}), scenario.Installed());
    // Only the final number in the continuation file changes across the first restart, from 1 here
    // to 2 below.
    EXPECT_EQ(L",0,1,2,3,1", scenario.ContinueFile());
    // The copy the run resumed from stays as it was, for the next restart.
    EXPECT_EQ(copy, scenario.CatalogueCopy());
    ASSERT_TRUE(scenario.RestartFromShortcut());
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_EQ(L",0,1,2,3,2", scenario.ContinueFile());
    EXPECT_EQ(copy, scenario.CatalogueCopy());
    ASSERT_TRUE(scenario.RestartFromShortcut());

    EXPECT_EQ((Names{L"A", L"B", L"C", L"D"}), scenario.Installed());
    EXPECT_EQ((Names{L"A", L"B", L"C", L"D"}), scenario.Started());
    for (const wchar_t* name : {L"A", L"B", L"C", L"D"})
        EXPECT_TRUE(RanFromWorkFolder(scenario, name)) << scenario.InstallerFolder(name).c_str();
    ExpectNothingToResume(scenario);
    ExpectCleanupLeft(scenario);
    // The history must show the custom run with all four items, in order, and two restarts.
    ExpectHistoryOfRestartedRun(scenario, L"custom", {L"A", L"B", L"C", L"D"}, 2, true);
}

TEST(SystemInstallEvent, SilentInstallRunsTheAutomaticCatalogueThroughARestart)
{
    InstallScenario scenario;
    // B carries the lowest number and asks for a restart after itself, so the first run installs B
    // alone and the resumed run installs A and then C.
    scenario.MakeCD(CDKind::CTOSilent, {{L"A", 2, "no"}, {L"B", 1, "after"}, {L"C", 3, "no"}});
    ASSERT_TRUE(scenario.Run(L"AUTO"));
    EXPECT_EQ((Names{L"B"}), scenario.Installed());
    // The copy holds the whole automatic catalogue the queue indexes.
    EXPECT_NE(std::wstring::npos, scenario.CatalogueCopy().find(L"\r\n[2]\r\nTitle=Item C\r\n"));
    ASSERT_TRUE(scenario.RestartFromShortcut());
    EXPECT_EQ((Names{L"B", L"A", L"C"}), scenario.Installed());
    EXPECT_EQ((Names{L"B", L"A", L"C"}), scenario.Started());
    for (const wchar_t* name : {L"A", L"B", L"C"})
        EXPECT_TRUE(RanFromWorkFolder(scenario, name));
    ExpectNothingToResume(scenario);
    ExpectCleanupLeft(scenario);
    ExpectHistoryOfRestartedRun(scenario, L"silent", {L"B", L"A", L"C"}, 1);
}

TEST(SystemInstallEvent, AWorkFolderThatCannotBeMadeRunsEveryItemFromTheCD)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::CTOSilent, {{L"A", 1, "no"}, {L"B", 2, "no"}});
    // A file sits where the work folder would be created, so the folder cannot be made. Every item
    // then runs from the CD, and no clean-up batch file or RunOnce value is left.
    ASSERT_TRUE(WriteFileBytes(L"c:\\KTLXTMP", "a file where the folder would go"));
    ASSERT_TRUE(scenario.Run(L"AUTO"));
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_TRUE(RanFromCD(scenario, L"A"));
    EXPECT_TRUE(RanFromCD(scenario, L"B"));
    ExpectNothingToResume(scenario);
    EXPECT_FALSE(FileExists(L"C:\\CBCDDEL.BAT"));
    EXPECT_EQ(L"(none)", RunOnceCleanupValue());
}

} // namespace
