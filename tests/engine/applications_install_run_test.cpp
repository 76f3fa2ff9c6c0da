/*
 * Tests RunApplicationsInstall, which installs the catalogue's checked items in order of level. It
 * writes a continuation before each item so a restart can resume the run, asks for missing disks
 * or folders, and requests the restarts that items or the end of the run call for. It also runs
 * pre- and post-install commands and a clean-up tool in the right modes. Item commands are
 * normally a logging test installer, so Installed() reads back which items ran and in what order,
 * and History() returns the run's event record. Restart requests, message boxes and the progress
 * window are captured by RestartRequests, ScriptedMessageBox and a UserSession thread that watches
 * the window.
 */
#include "engine/applications_install_run.h"

#include "install_run_fixture.h"

#include "engine/continuation.h"
#include "catalogue/mode_flags.h"
#include "engine/file_tree.h"
#include "engine/install_run.h"
#include "engine/process_runner.h"
#include "framework/text.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "support/scripted_message_box.h"
#include "support/test_installer.h"
#include "support/window_driver.h"

#include <commctrl.h>

namespace {

using Names = std::vector<std::wstring>;

class ApplicationsRun : public InstallRunTest {
protected:
    // Adds an item to the run's catalogue and returns it, so a test can change its selection,
    // applicability or command before the run.
    CInstallObject& Add(const std::wstring& name, int level = 1, int reboot = RebootNo)
    {
        return AddItem(app.m_catalogue, name, level, reboot);
    }
    // Builds the history line expected when this item's installer ends with exitCode after running
    // in the item's folder on the CD.
    std::wstring Finished(const CInstallObject& item, DWORD exitCode = 0) const
    {
        return FinishedEvent(L"applications", item.Title, exitCode, item.AutoCommand, cd / item.AutoPath);
    }
};

// Items at level 0, unselected, inapplicable or without a command are skipped. The rest go by
// ascending level, with catalogue order breaking ties. So B and D at level 1 come before C at 2
// and A at 3, and the continuation queue holds their catalogue indexes 1, 3, 2, 0.
TEST_F(ApplicationsRun, InstallsTheCheckedItemsByLevelKeepingCatalogueOrderWithinALevel)
{
    Add(L"A", 3);
    Add(L"B", 1);
    Add(L"C", 2);
    Add(L"D", 1);
    Add(L"E", 1).Selected = false;
    Add(L"F", 1).Applicable = false;
    Add(L"G", 1).AutoCommand.clear();
    Add(L"H", 0);
    RestartRequests restarts(true);
    ScriptedMessageBox boxes;
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ((Names{L"B", L"D", L"C", L"A"}), Installed());
    EXPECT_EQ((IndexList{1, 3, 2, 0}), app.m_arrContinue);
    EXPECT_TRUE(restarts.requests().empty());
    EXPECT_TRUE(boxes.shown().empty());
}

// InstallStart "2" drops the level-1 item, while levels 2 and 3 still run.
TEST_F(ApplicationsRun, InstallStartLeavesOutTheLowerLevels)
{
    app.m_catalogue.InstallStart = L"2";
    Add(L"A", 1);
    Add(L"B", 2);
    Add(L"C", 3);
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ((Names{L"B", L"C"}), Installed());
}

// An item named in the no-detect list on drive C is left out, and the list file is gone after the
// run.
TEST_F(ApplicationsRun, LeavesOutItemsTheHardwareDetectionRuledOut)
{
    const std::wstring list = L"C:\\NODETECT.LST";
    ASSERT_TRUE(WriteFileBytes(list, "Item B\r\n"));
    Add(L"A");
    Add(L"B");
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ((Names{L"A"}), Installed());
    EXPECT_FALSE(FileExists(list));
}

// The installer writes a marker recording its show state and working folder. This proves it was
// started hidden in its folder on the CD.
TEST_F(ApplicationsRun, StartsEachInstallerHiddenInItsFolderOnTheCD)
{
    const std::wstring marker = work / L"marker.txt";
    Add(L"A").AutoCommand = LoggingCommand(L"A", L"/marker=" + Quoted(marker));
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    InstallerMarker started = ReadInstallerMarker(marker);
    ASSERT_TRUE(started.written);
    EXPECT_EQ(SW_HIDE, started.show);
    EXPECT_TRUE(EqualNoCase(cd / L"APP", started.folder)) << started.folder;
}

// Each case: the items' Reboot values (all Level 1, so the queue is the catalogue order), whether
// the run resumes and where, and whether the system accepts the restart request.
struct RestartCase {
    const char* name;
    std::vector<int> reboots;
    int resumeAt;  // -1: a fresh run
    bool accept;
    Names installed;
    // Number of restart requests that reach the system.
    size_t requests;
    int continueAt;  // the position the continuation file resumes at; -1: no file left
};

class RestartCases : public ApplicationsRun, public ::testing::WithParamInterface<RestartCase> {};

// Builds items A, B, C… with the listed reboot modes, optionally writes a continuation resuming at
// resumeAt, then runs. Every request must be a forced reboot with a 10-second timeout and no
// machine name or message. Only an accepted request sets m_bRestartInitiated and the quit code.
TEST_P(RestartCases, RestartWhereTheItemsAskAndResumeRight)
{
    const RestartCase& c = GetParam();
    for (size_t i = 0; i < c.reboots.size(); ++i)
        Add(std::wstring(1, static_cast<wchar_t>(L'A' + i)), 1, c.reboots[i]);
    if (c.resumeAt >= 0)
        Resume(c.reboots.size(), c.resumeAt);
    RestartRequests restarts(c.accept);
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ(c.installed, Installed());
    ASSERT_EQ(c.requests, restarts.requests().size());
    for (const RestartRequests::Request& request : restarts.requests()) {
        EXPECT_FALSE(request.machineGiven || request.messageGiven);
        EXPECT_EQ(10u, request.timeoutSeconds);
        EXPECT_TRUE(request.force && request.reboot);
    }
    bool restarting = c.accept && c.requests > 0;
    EXPECT_EQ(restarting, app.m_bRestartInitiated);
    EXPECT_EQ(restarting ? 18 : -1, TakeQuitCode());
    IndexList queue;
    // All items are level 1, so the expected queue is simply 0 to n−1.
    for (unsigned i = 0; i < c.reboots.size(); ++i)
        queue.push_back(i);
    EXPECT_EQ(c.continueAt < 0 ? L"(none)" : ContinueFileText(queue, c.continueAt), ContinueFileNow());
}

// AfterInTheMiddle: B asks for a restart after itself and the system accepts, so only A and B run
// and the continuation resumes at C, position 2. BeforeResumedDoesNotRestartAgain: resuming at 0
// treats A's restart-before as done. BothResumedRestartsOnlyAfter: A's before-restart is skipped
// but its after-restart still fires, so the run resumes at 1. AfterOnTheLastItem: no request is
// made because nothing follows B.
INSTANTIATE_TEST_SUITE_P(
    ApplicationsRun, RestartCases,
    ::testing::Values(
        RestartCase{"AfterInTheMiddle", {RebootNo, RebootAfter, RebootNo}, -1, true, {L"A", L"B"}, 1, 2},
        RestartCase{"RefusedRestartGoesOn", {RebootNo, RebootAfter, RebootNo}, -1, false, {L"A", L"B", L"C"}, 1, -1},
        RestartCase{"BeforeAtTheStart", {RebootBefore, RebootNo}, -1, true, {}, 1, 0},
        RestartCase{"BeforeResumedDoesNotRestartAgain", {RebootBefore, RebootNo}, 0, true, {L"A", L"B"}, 0, -1},
        RestartCase{"BeforeLaterInAResumedRun", {RebootNo, RebootBefore}, 0, true, {L"A"}, 1, 1},
        RestartCase{"AfterOnTheLastItem", {RebootNo, RebootAfter}, -1, true, {L"A", L"B"}, 0, -1},
        RestartCase{"BothResumedRestartsOnlyAfter", {RebootBoth, RebootNo}, 0, true, {L"A"}, 1, 1},
        RestartCase{"ResumedPastTheEnd", {RebootNo}, 1, true, {}, 0, -1}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// An installer that copies the continuation file, as an unexpected restart would find it.
TEST_F(ApplicationsRun, WritesTheContinuationBeforeEveryItem)
{
    for (const wchar_t* name : {L"A", L"B"}) {
        std::wstring copy = work / (std::wstring(name) + L".ST");
        Add(name).AutoCommand = L"cmd.exe /c copy /y " + Quoted(ContinueFilePath(app)) + L" " + Quoted(copy);
    }
    // The startup shortcut exists before the run. A finished run must remove it along with the
    // continuation.
    ASSERT_TRUE(CreateStartupShortcut(app, app));
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    std::wstring text;
    ASSERT_TRUE(ReadUtf16File(work / L"A.ST", text));
    // A's copy ends in 1 and B's in 2. Before each installer starts, the continuation already
    // names the position after it, so a restart during an item resumes with the next one.
    EXPECT_EQ(L",0,1,1", text);
    ASSERT_TRUE(ReadUtf16File(work / L"B.ST", text));
    EXPECT_EQ(L",0,1,2", text);
    // A finished run leaves nothing to resume.
    EXPECT_EQ(L"(none)", ContinueFileNow());
    EXPECT_FALSE(FileExists(StartupShortcutPath(app.m_nOSType)));
}

// The search path an installer sees, recorded by the installer itself.
TEST_F(ApplicationsRun, PutsTheItemsToolFolderFirstOnTheSearchPathAndRestoresItAfterwards)
{
    wchar_t original[32768] = {};
    GetEnvironmentVariableW(L"PATH", original, 32768);
    // Longer than a fixed 512-character buffer would hold.
    std::wstring before = std::wstring(original) + L";" + std::wstring(600, L'X');
    SetEnvironmentVariableW(L"PATH", before.c_str());
    const std::wstring record = L"cmd.exe /c echo %PATH%>";
    Add(L"A").AutoCommand = record + Quoted(work / L"A.txt");
    app.m_catalogue.GetAt(0).AutoToolName = L"TOOLS\\TOOL.EXE";
    Add(L"B").AutoCommand = record + Quoted(work / L"B.txt");
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    std::string expected = "\\TOOLS;";
    std::string seenByA = ReadFileBytes(work / L"A.txt");
    std::string cdRoot(cd.path().begin(), cd.path().end());
    // The path A recorded must start with the CD root followed by \TOOLS;.
    EXPECT_EQ(0u, seenByA.find(cdRoot + expected)) << seenByA;
    // Without a tool of its own an item keeps the path as it stands.
    EXPECT_EQ(seenByA, ReadFileBytes(work / L"B.txt"));
    EXPECT_NE(std::string::npos, seenByA.find(std::string(600, 'X')));
    wchar_t after[32768] = {};
    GetEnvironmentVariableW(L"PATH", after, 32768);
    SetEnvironmentVariableW(L"PATH", original);
    EXPECT_EQ(before, after);
}

// The tool's folder part is joined to the drive and placed before the old path. A tool without a
// folder puts the drive itself first. An empty tool name gives an empty string.
TEST(ToolSearchPath, TheToolsFolderGoesFirstAndNoToolChangesNothing)
{
    EXPECT_EQ(L"D:\\TOOLS;C:\\WINDOWS", ToolSearchPath(L"D:", L"TOOLS\\SETUP.EXE", L"C:\\WINDOWS"));
    EXPECT_EQ(L"D:;C:\\WINDOWS", ToolSearchPath(L"D:", L"SETUP.EXE", L"C:\\WINDOWS"));
    EXPECT_EQ(L"", ToolSearchPath(L"D:", L"", L"C:\\WINDOWS"));
}

// Missing disk or folder: Retry once the user has fixed it, or give up through "Are you sure".
struct PromptCase {
    const char* name;
    const wchar_t* disk;
    const wchar_t* path;
    std::vector<int> answers;
    int fixAtBox;  // the box before whose answer the disk or folder appears; -1: never
    std::vector<UINT> texts;
    bool result;
};

class PromptCases : public ApplicationsRun, public ::testing::WithParamInterface<PromptCase> {};

// The hook creates the disk folder and the item folder just before the answer to box fixAtBox, so
// that Retry finds them; otherwise every Retry fails again. Cancel leads to the exit confirmation,
// where OK gives up and Cancel returns to the prompt. That is the path DiskNotGivenUpAfterAll
// takes.
TEST_P(PromptCases, AsksForTheDiskOrFolderUntilItIsThereOrTheUserGivesUp)
{
    const PromptCase& c = GetParam();
    CInstallObject& item = Add(L"A");
    item.AutoDisk = c.disk;
    item.AutoPath = c.path;
    ScriptedMessageBox boxes(c.answers);
    boxes.BeforeAnswer([&](size_t box) {
        if (static_cast<int>(box) == c.fixAtBox) {
            CreateDirectoryW(DiskFolder(cd.path(), c.disk).c_str(), nullptr);
            CreateDirectoryW((cd / c.path).c_str(), nullptr);
        }
    });
    EXPECT_EQ(c.result, RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ(c.result ? Names{L"A"} : Names{}, Installed());
    ASSERT_EQ(c.texts.size(), boxes.shown().size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
        const ShownMessage& shown = boxes.shown()[i];
        if (c.texts[i] == IDS_CONFIRM_EXIT) {
            EXPECT_EQ(ResourceString(IDS_CONFIRM_EXIT), shown.text);
            EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), shown.type);
            continue;
        }
        // A disk prompt names the disk; a folder prompt names the full folder path and the disk.
        std::wstring expected = c.texts[i] == IDS_INSERT_CD
                                    ? Format(ResourceString(IDS_INSERT_CD), c.disk)
                                    : Format(ResourceString(IDS_FOLDER_NOT_FOUND), cd / c.path, c.disk);
        EXPECT_EQ(expected, shown.text);
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING), shown.type);
    }
    // Giving up leaves the continuation for a later start to deal with: at the item while its disk
    // was asked for, after it (named as cut off) once its folder was.
    bool atFolder = std::count(c.texts.begin(), c.texts.end(), IDS_FOLDER_NOT_FOUND) > 0;
    EXPECT_EQ(c.result ? L"(none)" : atFolder ? L",0,1" : L",0,0", ContinueFileNow());
    EXPECT_EQ(c.result ? L"[applications] run ended: completed" : L"[applications] run ended: given up at a prompt",
              History().back());
}

// FolderRetried: disk 1 is present, and the LATER folder appears just before the answer to the
// first box. EmptyDiskIsCheckedToo: an empty AutoDisk still gets a disk prompt.
INSTANTIATE_TEST_SUITE_P(
    ApplicationsRun, PromptCases,
    ::testing::Values(
        PromptCase{"DiskRetried", L"2", L"APP", {IDRETRY}, 0, {IDS_INSERT_CD}, true},
        PromptCase{"DiskGivenUp", L"2", L"APP", {IDCANCEL, IDOK}, -1, {IDS_INSERT_CD, IDS_CONFIRM_EXIT}, false},
        PromptCase{"DiskNotGivenUpAfterAll", L"2", L"APP", {IDCANCEL, IDCANCEL, IDRETRY}, 2,
                   {IDS_INSERT_CD, IDS_CONFIRM_EXIT, IDS_INSERT_CD}, true},
        PromptCase{"EmptyDiskIsCheckedToo", L"", L"APP", {IDCANCEL, IDOK}, -1, {IDS_INSERT_CD, IDS_CONFIRM_EXIT},
                   false},
        PromptCase{"FolderRetried", L"1", L"LATER", {IDRETRY}, 0, {IDS_FOLDER_NOT_FOUND}, true},
        PromptCase{"FolderGivenUp", L"1", L"MISSING", {IDCANCEL, IDOK}, -1, {IDS_FOLDER_NOT_FOUND, IDS_CONFIRM_EXIT},
                   false}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// The code STILL_ACTIVE stands for "still running" too: the process itself says when it has ended.
TEST_F(ApplicationsRun, AnInstallerEndingWithTheStillActiveCodeDoesNotHoldTheRun)
{
    Add(L"A").AutoCommand = LoggingCommand(L"A", L"/exit=259");
    Add(L"B");
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ((Names{L"A", L"B"}), Installed());
}

// A command that cannot start gives one warning box, beginning with the item title. Its history
// line gives the error, the command and the working folder, and B still runs. The four history
// lines are run start, A's failure, B's finish and run end.
TEST_F(ApplicationsRun, AnInstallerThatDoesNotStartIsReportedAndTheRunGoesOn)
{
    Add(L"A").AutoCommand = L"Z:\\missing\\nothing.exe";
    Add(L"B");
    ScriptedMessageBox boxes;
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ((Names{L"B"}), Installed());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(0u, boxes.shown()[0].text.find(L"Error installing:\nItem A\n\n")) << boxes.shown()[0].text;
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.shown()[0].icon());
    Names history = History();
    ASSERT_EQ(4u, history.size());
    EXPECT_EQ(0u, history[1].find(L"[applications] item \"Item A\": not started, error ")) << history[1].c_str();
    EXPECT_NE(std::wstring::npos, history[1].find(L"); command \"Z:\\missing\\nothing.exe\" in \"" + (cd / L"APP") + L"\""))
        << history[1].c_str();
    EXPECT_EQ(Finished(app.m_catalogue.GetAt(1)), history[2]);
}

// The catalogue's commands are recorded like items, also one that did not start.
TEST_F(ApplicationsRun, RecordsThePreAndPostCommandsInTheHistory)
{
    // Automatic mode runs the catalogue's commands. The pre-install command's exit code 7 is
    // recorded like an item's. The post-install command has an empty path, so it runs in the CD
    // root. Its failure to start is recorded and answered with OK, yet the run still ends
    // completed.
    app.m_bAuto = true;
    app.m_catalogue.PreInstallDisk = app.m_catalogue.PostInstallDisk = L"1";
    app.m_catalogue.PreInstallPath = L"APP";
    app.m_catalogue.PreInstallCommand = LoggingCommand(L"PRE", L"/exit=7");
    app.m_catalogue.PostInstallPath = L"";
    app.m_catalogue.PostInstallCommand = L"Z:\\missing\\post.exe";
    const CInstallObject& item = Add(L"A");
    ScriptedMessageBox boxes({IDOK});
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ((Names{L"PRE", L"A"}), Installed());
    Names history = History();
    ASSERT_EQ(5u, history.size());
    EXPECT_EQ(L"[applications] run started: 1 item(s) to install", history[0]);
    EXPECT_EQ(FinishedEvent(L"applications", L"Pre-install command", 7, app.m_catalogue.PreInstallCommand, cd / L"APP"),
              history[1]);
    EXPECT_EQ(Finished(item), history[2]);
    EXPECT_EQ(0u, history[3].find(L"[applications] item \"Post-install command\": not started, error ")) << history[3].c_str();
    EXPECT_NE(std::wstring::npos, history[3].find(L"); command \"Z:\\missing\\post.exe\" in \"" + cd.path() + L"\""))
        << history[3].c_str();
    EXPECT_EQ(L"[applications] run ended: completed", history[4]);
}

// Pre- and post-install commands belong to automatic mode; a resumed run had its pre-install.
struct PrePostCase {
    const char* name;
    bool automatic;
    bool resumed;
    Names lines;
};

class PrePostCases : public ApplicationsRun, public ::testing::WithParamInterface<PrePostCase> {};

// A fresh automatic run gives PRE, A, POST. A resumed automatic run skips PRE but still runs POST.
// Outside automatic mode neither command runs.
TEST_P(PrePostCases, RunsTheCataloguesCommandsAroundTheItemsInAutomaticMode)
{
    const PrePostCase& c = GetParam();
    app.m_bAuto = c.automatic;
    app.m_catalogue.PreInstallDisk = app.m_catalogue.PostInstallDisk = L"1";
    app.m_catalogue.PreInstallPath = app.m_catalogue.PostInstallPath = L"APP";
    app.m_catalogue.PreInstallCommand = LoggingCommand(L"PRE");
    app.m_catalogue.PostInstallCommand = LoggingCommand(L"POST");
    Add(L"A");
    if (c.resumed)
        Resume(1, 0);
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ(c.lines, Installed());
}

INSTANTIATE_TEST_SUITE_P(ApplicationsRun, PrePostCases,
                         ::testing::Values(PrePostCase{"Automatic", true, false, {L"PRE", L"A", L"POST"}},
                                           PrePostCase{"AutomaticResumed", true, true, {L"A", L"POST"}},
                                           PrePostCase{"FromTheWizard", false, false, {L"A"}}),
                         [](const ::testing::TestParamInfo<PrePostCase>& info) { return std::string(info.param.name); });

// Reboot "yes" asks string 22 at the end unless a restart is already decided; "shutdown" does not ask.
struct EndOfRunCase {
    const char* name;
    int reboot;
    int modeBefore;
    int answer;
    bool asked;
    int modeAfter;
    int bootDeviceAfter;
    const wchar_t* recorded;  // the history's event for the end-of-run restart; null for none
};

class EndOfRunCases : public ApplicationsRun, public ::testing::WithParamInterface<EndOfRunCase> {};

// With reboot "yes" the user is asked to remove the media. OK requests the restart and clears the
// boot device, while Cancel leaves both as they were. A restart mode already set by the command
// line means no question is asked. "shutdown" sets ShutdownRequested without asking. The history
// line before the run's end records the decision, or is the item's finish when there is none.
TEST_P(EndOfRunCases, DecidesTheRestartAtTheEnd)
{
    const EndOfRunCase& c = GetParam();
    app.m_nRestartMode = c.modeBefore;
    app.m_nBootDevice = BootDeviceCD;
    const CInstallObject& item = Add(L"A", 1, c.reboot);
    ScriptedMessageBox boxes({c.answer});
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    ASSERT_EQ(c.asked ? 1u : 0u, boxes.shown().size());
    if (c.asked) {
        EXPECT_EQ(ResourceString(IDS_RESTART_REMOVE_MEDIA), boxes.shown()[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION), boxes.shown()[0].type);
    }
    EXPECT_EQ(c.modeAfter, app.m_nRestartMode);
    EXPECT_EQ(c.bootDeviceAfter, app.m_nBootDevice);
    Names history = History();
    ASSERT_LE(3u, history.size());
    EXPECT_EQ(c.recorded ? std::wstring(L"[applications] ") + c.recorded : Finished(item), history[history.size() - 2]);
    EXPECT_EQ(L"[applications] run ended: completed", history.back());
}

INSTANTIATE_TEST_SUITE_P(
    ApplicationsRun, EndOfRunCases,
    ::testing::Values(EndOfRunCase{"YesConfirmed", RebootYes, RestartNone, IDOK, true, RestartRequested, BootDeviceNone,
                                   L"restart at the end of the run: requested"},
                      EndOfRunCase{"YesCancelled", RebootYes, RestartNone, IDCANCEL, true, RestartNone, BootDeviceCD,
                                   L"restart at the end of the run: declined by the user"},
                      EndOfRunCase{"YesInAutomaticMode", RebootYes, RestartByCommandLine, IDOK, false,
                                   RestartByCommandLine, BootDeviceCD, L"restart at the end of the run: requested"},
                      EndOfRunCase{"Shutdown", RebootShutdown, RestartNone, IDOK, false, ShutdownRequested, BootDeviceCD,
                                   L"shutdown at the end of the run: requested"},
                      EndOfRunCase{"No", RebootNo, RestartNone, IDOK, false, RestartNone, BootDeviceCD, nullptr}),
    [](const ::testing::TestParamInfo<EndOfRunCase>& info) { return std::string(info.param.name); });

// The clean-up tool, played by the test installer, runs after a complete run on Vista and 7 in CTO mode.
struct CleanupCase {
    const char* name;
    int osType;
    bool ctoMode;
    bool runs;
};

class CleanupCases : public ApplicationsRun, public ::testing::WithParamInterface<CleanupCase> {};

// The test installer is copied onto the CD under the clean-up tool's name and logs as CLEANUP, so
// Installed() shows whether it ran. The global mode flags are saved and restored around the run so
// later tests are unaffected.
TEST_P(CleanupCases, RunsTheCleanupToolOnlyOnVistaAndSevenInCTOMode)
{
    const CleanupCase& c = GetParam();
    ASSERT_TRUE(CopyTestInstaller(cd / L"RemoveKtlxTmp.exe"));
    TestInstallerOptions cleanupLogs(L"/log=" + Quoted(log) + L" /name=CLEANUP");
    app.m_nOSType = c.osType;
    ModeFlags saved = Modes();
    Modes().CTOMode = c.ctoMode;
    Add(L"A").AutoCommand = Quoted(BuiltProgramPath(L"TESTINST.EXE")) + L" /name=A";
    bool result = RunApplicationsInstall(Records(), app, progress);
    Modes() = saved;
    EXPECT_TRUE(result);
    EXPECT_EQ(c.runs ? (Names{L"A", L"CLEANUP"}) : Names{L"A"}, Installed());
}

INSTANTIATE_TEST_SUITE_P(ApplicationsRun, CleanupCases,
                         ::testing::Values(CleanupCase{"Windows7InCTOMode", OSWin7_32, true, true},
                                           CleanupCase{"VistaWithoutCTOMode", OSVista32, false, false},
                                           CleanupCase{"XPInCTOMode", OSWinXP, true, false}),
                         [](const ::testing::TestParamInfo<CleanupCase>& info) { return std::string(info.param.name); });

// With the progress window: what it shows, and Cancel in it. Skipped while the window is not built.

struct ProgressView {
    // One reading of the progress window: the item text, the counter text and the bar position.
    std::wstring item, counter;
    int percent;
    bool operator==(const ProgressView& other) const
    {
        return item == other.item && counter == other.counter && percent == other.percent;
    }
};

// Each installer runs long enough for the watcher thread to catch every state. The bar shows the
// progress before the current item: with three items, 0, 100/3 = 33 and 200/3 = 66, then 100 once
// all have finished. The counter reads "n of 3".
TEST_F(ApplicationsRun, ShowsEachItemItsNumberAndTheProgressBeforeIt)
{
    for (const wchar_t* name : {L"A", L"B", L"C"})
        Add(name).AutoCommand = LoggingCommand(name, L"/run=1200");
    std::vector<ProgressView> seen;
    bool sawWindow = false;
    {
        UserSession user([&] {
            HWND progress = WaitForWindow(kProgressTitle, kProgressWindowTimeout);
            sawWindow = progress != nullptr;
            // Texts as the window holds them, without waiting for the run to service a message.
            auto text = [&](int id) {
                wchar_t buffer[256] = {};
                InternalGetWindowText(FindControl(progress, id), buffer, 256);
                return std::wstring(buffer);
            };
            auto read = [&] {
                return ProgressView{text(1023), text(1022),
                                    static_cast<int>(SendMessageW(FindControl(progress, 1028), PBM_GETPOS, 0, 0))};
            };
            // The loop runs until the progress window is destroyed, or at once stops when it never
            // appeared.
            while (progress && IsWindow(progress)) {
                // The run may change the window between the three reads: only a view read
                // twice the same is one the user saw.
                ProgressView view = read();
                if (view == read() && IsWindow(progress) && !view.item.empty() &&
                    (seen.empty() || !(seen.back() == view)))
                    seen.push_back(view);
                Sleep(20);
            }
        });
        EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    }
    if (!sawWindow)
        FAIL() << "the progress window did not appear";
    std::vector<ProgressView> expected = {
        {L"Item A", L"1 of 3", 0}, {L"Item B", L"2 of 3", 33}, {L"Item C", L"3 of 3", 66}, {L"Item C", L"3 of 3", 100}};
    ASSERT_EQ(expected.size(), seen.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected[i] == seen[i]) << i << ": " << std::string(seen[i].item.begin(), seen[i].item.end())
                                            << " " << seen[i].percent;
}

// After A's restart is refused, the progress window must be shown again while B runs. The watcher
// waits until the log holds three lines, then expects the window within one second.
TEST_F(ApplicationsRun, TheWindowComesBackWhenTheRestartIsRefused)
{
    Add(L"A", 1, RebootAfter);
    Add(L"B").AutoCommand = LoggingCommand(L"B", L"/run=1500");
    RestartRequests restarts(false);
    bool sawWindow = false, shownDuringB = false;
    {
        UserSession user([&] {
            sawWindow = WaitForWindow(kProgressTitle, kProgressWindowTimeout) != nullptr;
            if (sawWindow && WaitUntil([&] { return LogLines().size() == 3; }))
                shownDuringB = WaitForWindow(kProgressTitle, 1000) != nullptr;
        });
        EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    }
    if (!sawWindow)
        FAIL() << "the progress window did not appear";
    EXPECT_EQ(1u, restarts.requests().size());
    EXPECT_EQ((Names{L"A", L"B"}), Installed());
    EXPECT_TRUE(shownDuringB);
}

// The history tells the refused restart and each installer's own exit code.
TEST_F(ApplicationsRun, RecordsARefusedRestartAndTheRunGoingOn)
{
    CInstallObject& a = Add(L"A", 1, RebootAfter);
    a.AutoCommand = LoggingCommand(L"A", L"/exit=3010");
    const CInstallObject& b = Add(L"B");
    RestartRequests restarts(false);
    EXPECT_TRUE(RunApplicationsInstall(Records(), app, progress));
    EXPECT_EQ(1u, restarts.requests().size());
    // The refused restart sits between A's finish, with its own code 3010, and B's finish.
    EXPECT_EQ((Names{L"[applications] run started: 2 item(s) to install", Finished(a, 3010),
                     L"[applications] restart after \"Item A\": refused by the system; the run goes on", Finished(b),
                     L"[applications] run ended: completed"}),
              History());
}

// Cancel, then the stop question's answer: the user who stops gets no restart the item asked for.
struct StopCase {
    const char* name;
    int button;
    std::vector<int> confirmations;
    Names installed;
    const wchar_t* recorded;      // the history's event for the stop
    bool seenWhileRunning;        // recorded before the installer's end
};

class StopCases : public ApplicationsRun, public ::testing::WithParamInterface<StopCase> {};

// A runs for a while with a restart-after pending, and RunAndStop presses the case's button in the
// progress window. Either way the run returns false, no restart is requested, and the startup
// shortcut is removed. The order of the stop line and A's finish line shows whether the stop was
// recorded before A ended.
TEST_P(StopCases, StopsTheRunWithoutRestartingTheMachine)
{
    const StopCase& c = GetParam();
    CInstallObject& a = Add(L"A", 1, RebootAfter);
    a.AutoCommand = LoggingCommand(L"A", L"/run=4000");
    Add(L"B");
    ASSERT_TRUE(CreateStartupShortcut(app, app));
    RestartRequests restarts(true);
    ScriptedMessageBox boxes(c.confirmations);
    bool result = true;
    if (!RunAndStop(c.button, [&] { result = RunApplicationsInstall(Records(), app, progress); }))
        FAIL() << "the progress window did not appear";
    EXPECT_FALSE(result);
    EXPECT_EQ(c.installed, Installed());
    // A's installer began in both cases: its first log line names A.
    EXPECT_EQ((Names{L"A"}), (Names{LogLines().front().substr(6)}));
    EXPECT_TRUE(restarts.requests().empty());
    EXPECT_FALSE(app.m_bRestartInitiated);
    EXPECT_FALSE(FileExists(StartupShortcutPath(app.m_nOSType)));
    const std::wstring stop = std::wstring(L"[applications] ") + c.recorded;
    // A stopped installer ends with the code it is terminated with.
    const std::wstring finished = Finished(a);
    EXPECT_EQ((Names{L"[applications] run started: 2 item(s) to install", c.seenWhileRunning ? stop : finished,
                     c.seenWhileRunning ? finished : stop, L"[applications] run ended: stopped by the user"}),
              History());
}

// AfterTheItem lets A finish and counts it as installed. Now asks for confirmation, answered Yes,
// and ends A before it is counted, so nothing is installed.
INSTANTIATE_TEST_SUITE_P(ApplicationsRun, StopCases,
                         ::testing::Values(StopCase{"AfterTheItem", 1033, {}, {L"A"},
                                                    L"stopped by the user after the current item at position 1", false},
                                           StopCase{"Now", 1034, {IDYES}, {}, L"stopped by the user at once at position 1",
                                                    true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
