// What start-up dispatches in automatic mode, by mode and by the state the interrupted run left:
// which run runs, what it installs, what it leaves, and whether the machine is restarted.
#include "platform/config_registry.h"
#include "engine/continuation.h"
#include "app/install_app.h"
#include "records/resume_check.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/mode_flags.h"
#include "engine/file_tree.h"
#include "framework/format.h"
#include "framework/overrides.h"
#include "install_run_fixture.h"
#include "scripts/catalogue_writer.h"
#include "support/cd_tools_log.h"
#include "support/history_log.h"
#include "support/run_once_cleanup.h"
#include "support/scripted_message_box.h"
#include "support/test_installer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Names = std::vector<std::wstring>;

std::vector<UINT> g_exitRequests;

BOOL WINAPI RecordExitWindows(UINT flags, DWORD)
{
    g_exitRequests.push_back(flags);
    return TRUE;
}

enum class Mode { Normal, CBCD, CTO };
enum class Left { Nothing, ApplicationsState, CustomState, DamagedState, ShortcutOnly, StateLost };

struct DispatchCase {
    const char* name;
    Mode mode;
    Left left;
    Names installed;
    std::wstring lastHistoryEvent;  // empty: no run, nothing recorded; %s: the continuation file
    bool refusedOutLoud;
    std::vector<UINT> exitRequests;
};

class AutomaticDispatch : public InstallRunTest, public ::testing::WithParamInterface<DispatchCase> {
protected:
    AutomaticDispatch()
    {
        Overrides().exitWindowsEx = RecordExitWindows;
        g_exitRequests.clear();
        savedEnvironment = CatalogueEnv();
        CatalogueEnv().tempPath = app.m_strTempPath;
        CatalogueEnv().exeName = L"INSTALL";
        app.m_bAuto = true;
        app.m_catalogue.InstallStart = L"1";
        // Run from the CD's folder or from its copy in the work folder alike.
        CopyTestInstaller(cd / L"APP\\TESTINST.EXE");
        for (const wchar_t* name : {L"A", L"B", L"C"})
            AddItem(app.m_catalogue, name).AutoCommand = InstallerCommand(name);
        DeleteRunOnceCleanup();
    }
    ~AutomaticDispatch() override
    {
        Overrides().exitWindowsEx = RealOverrides().exitWindowsEx;
        Modes() = ModeFlags();
        ForgetRunUnderWay();
        CatalogueEnv() = savedEnvironment;
        DeleteTree(L"c:\\KTLXTMP");
        DeleteFileW(L"C:\\CBCDDEL.BAT");
    }

    std::wstring InstallerCommand(const std::wstring& name, const std::wstring& options = L"") const
    {
        return L"TESTINST.EXE /log=" + Quoted(log) + L" /name=" + name + (options.empty() ? L"" : L" " + options);
    }

    // What the interrupted run left: its state, at position 1 of the queue A, B, C.
    void Leave(Left left)
    {
        ResumeState state;
        state.queue = {0, 1, 2};
        state.position = 1;
        switch (left) {
        case Left::Nothing: return;
        case Left::ShortcutOnly: ASSERT_TRUE(CreateStartupShortcut(app, app)); return;
        case Left::StateLost:
            ASSERT_TRUE(CreateStartupShortcut(app, app));
            NoteRunUnderWay(HistoryRun::Applications);
            return;
        case Left::ApplicationsState:
        case Left::DamagedState: break;
        case Left::CustomState:
            state.run = HistoryRun::Custom;
            app.m_continuationCatalogue = CInstallObjectArray();
            app.m_continuationCatalogue.InstallVersion = L"1.070";
            app.m_continuationCatalogue.InstallStart = L"1";
            // The list holds the same items, with the same commands.
            for (unsigned i = 0; i < app.m_catalogue.GetSize(); ++i) {
                CInstallObject& item = AddItem(app.m_continuationCatalogue, L"");
                item.AutoCommand = app.m_catalogue.GetAt(i).AutoCommand;
                item.ManualPath = L"APP";
                item.ManualCommand = L"SETUP.EXE";
            }
            ASSERT_EQ(1, WriteWorkCatalogue(app, app, app.m_continuationCatalogue, 0));
            app.m_continuationCatalogue = CInstallObjectArray();
            ASSERT_TRUE(ReadCheckedCopy(CatalogueCopyPath(app), state.copyCheck));
            break;
        }
        ASSERT_TRUE(WriteContinueFile(app, state));
        NoteRunUnderWay(state.run);
        if (left == Left::DamagedState) {
            std::string bytes = ReadFileBytes(ContinueFilePath(app));
            bytes[6] = '2';  // the position: ",0,1,2,2"
            WriteFileBytes(ContinueFilePath(app), bytes);
        }
        ASSERT_TRUE(CreateStartupShortcut(app, app));
    }

    // Start-up's last stages: the state read back, the one dispatch.
    void StartAutomatically()
    {
        ReadResumeState(app, app, app, app.m_catalogue);
        app.DispatchRun();
    }

    SavedRunOnceCleanup savedRunOnce;
    CatalogueEnvironment savedEnvironment;
};

TEST_P(AutomaticDispatch, ResumesTheRunThatWasInterruptedAndRestartsOnlyWhenItAsks)
{
    const DispatchCase& c = GetParam();
    Modes().CBCDMode = c.mode == Mode::CBCD;
    Modes().CTOMode = c.mode == Mode::CTO;
    Modes().NoSciMode = true;  // the boot device is left alone by a named tool
    Leave(c.left);
    ScriptedMessageBox boxes;
    StartAutomatically();

    EXPECT_EQ(c.installed, Installed());
    Names events = History();
    EXPECT_EQ(Format(c.lastHistoryEvent, ContinueFilePath(app)), events.empty() ? L"" : events.back());
    ASSERT_EQ(c.refusedOutLoud ? 1u : 0u, boxes.shown().size());
    if (c.refusedOutLoud) {
        EXPECT_EQ(0u, boxes.shown()[0].text.find(L"The installation cannot be resumed after the restart:"));
        EXPECT_EQ(RunOutcome::ResumeRefused, app.m_runOutcome);
    }
    EXPECT_EQ(c.exitRequests, g_exitRequests);
    // Nothing is left that would start the program again.
    EXPECT_FALSE(FileExists(StartupShortcutPath(app.m_nOSType)));
    if (!c.refusedOutLoud) {
        EXPECT_FALSE(FileExists(ContinueFilePath(app)));
        EXPECT_FALSE(FileExists(CatalogueCopyPath(app)));
    }
}

const Names kRest = {L"B", L"C"};
const std::wstring kApplicationsDone = L"[applications] run ended: completed";
const std::wstring kCustomDone = L"[custom] run ended: completed";

INSTANTIATE_TEST_SUITE_P(
    Dispatch, AutomaticDispatch,
    ::testing::Values(
        DispatchCase{"NormalFresh", Mode::Normal, Left::Nothing, {L"A", L"B", L"C"}, kApplicationsDone, false,
                     {EWX_REBOOT}},
        DispatchCase{"NormalApplications", Mode::Normal, Left::ApplicationsState, kRest, kApplicationsDone, false,
                     {EWX_REBOOT}},
        DispatchCase{"NormalDamaged", Mode::Normal, Left::DamagedState, {},
                     L"[applications] resume refused: the saved installation state %s is damaged; nothing installed",
                     true, {}},
        // Cut after start-up made the shortcut, before the run's first save: the run starts afresh.
        DispatchCase{"NormalCutBeforeTheFirstSave", Mode::Normal, Left::ShortcutOnly, {L"A", L"B", L"C"},
                     kApplicationsDone, false, {EWX_REBOOT}},
        DispatchCase{"NormalStateLost", Mode::Normal, Left::StateLost, {},
                     L"[applications] resume refused: the saved installation state %s is missing; nothing installed",
                     true, {}},
        // A system install has nothing to run without the Configuration Builder's list.
        DispatchCase{"CBCDFresh", Mode::CBCD, Left::Nothing, {}, L"", false, {}},
        DispatchCase{"CBCDApplications", Mode::CBCD, Left::ApplicationsState, kRest, kApplicationsDone, false,
                     {EWX_REBOOT}},
        DispatchCase{"CBCDCustom", Mode::CBCD, Left::CustomState, kRest, kCustomDone, false, {EWX_REBOOT}},
        DispatchCase{"CBCDDamaged", Mode::CBCD, Left::DamagedState, {},
                     L"[custom] resume refused: the saved installation state %s is damaged; nothing installed", true,
                     {}},
        // A factory machine is not restarted after an automatic run.
        DispatchCase{"CTOFresh", Mode::CTO, Left::Nothing, {}, L"", false, {}},
        DispatchCase{"CTOApplications", Mode::CTO, Left::ApplicationsState, kRest, kApplicationsDone, false, {}},
        DispatchCase{"CTOCustom", Mode::CTO, Left::CustomState, kRest, kCustomDone, false, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

// The user's stop (or a give-up at a prompt) ends the run; the restart the automatic mode would
// make has nothing left to resume and does not come.
TEST_F(AutomaticDispatch, NoRestartAfterTheUserStopsAResumedRun)
{
    for (Mode mode : {Mode::Normal, Mode::CBCD}) {
        SCOPED_TRACE(mode == Mode::CBCD ? "CBCD" : "normal");
        Modes().CBCDMode = mode == Mode::CBCD;
        Modes().NoSciMode = true;
        app.m_catalogue.GetAt(1).AutoCommand = InstallerCommand(L"B", L"/run=4000");
        DeleteFileW(log.c_str());
        g_exitRequests.clear();
        Leave(mode == Mode::CBCD ? Left::CustomState : Left::ApplicationsState);
        if (mode == Mode::CBCD)
            app.m_continuationCatalogue = CInstallObjectArray();
        ScriptedMessageBox boxes({IDOK});
        ASSERT_TRUE(RunAndStop(1033, [&] { StartAutomatically(); })) << "the progress window did not appear";
        EXPECT_EQ(RunOutcome::StoppedByUser, app.m_runOutcome);
        EXPECT_EQ(RestartNone, app.m_nRestartMode);
        EXPECT_TRUE(g_exitRequests.empty());
        EXPECT_FALSE(FileExists(StartupShortcutPath(app.m_nOSType)));
    }
}

} // namespace
