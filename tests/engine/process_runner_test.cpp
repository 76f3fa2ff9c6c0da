/*
 * Tests how the process runner starts commands from the CD. RunProcess checks for the asked disk's
 * DISK folder and for the working folder, asking Retry or Cancel until both are there or the user
 * confirms the exit. It then starts the command in that folder with the caller's show mode,
 * through SHELLRUN.EXE when asked and present. RunManualInstall builds a manual item's command
 * line and starts it without waiting, RunCleanupTool runs RemoveKtlxTmp.exe and waits, and
 * ResolveProgram and StartProcess decide which file a command names. TESTINST.EXE writes a marker
 * with the command line, folder and show mode it saw.
 */
#include "engine/process_runner.h"

#include "exit_code.h"

#include "engine/environment_file.h"
#include "support/test_program.h"
#include "catalogue/mode_flags.h"
#include "engine/install_history.h"
#include "framework/prompt.h"
#include "framework/text.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "support/history_log.h"
#include "support/screenshot.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/test_installer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The text is wrapped in quotes as it stands; quotes inside it are not escaped.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring Text(UINT id) { return ResourceString(id); }

HWND WaitForWindow(const std::wstring& title)
{
    // Polls every 50 ms for up to 15 seconds; the unsigned subtraction of tick counts stays
    // correct when the counter wraps.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(50))
        if (HWND window = FindWindowW(nullptr, title.c_str()))
            return window;
    return nullptr;
}

class ProcessRunner : public ::testing::Test {
protected:
    ProcessRunner()
    {
        app.m_strTitle = Text(IDS_APP_TITLE);
        app.m_strCDRoot = cd.path();
        // DISK.1 and APP exist from the start, so cases that ask for disk 1 or folder APP find
        // them without a prompt.
        CreateDirectoryW((cd / L"DISK.1").c_str(), nullptr);
        CreateDirectoryW((cd / L"APP").c_str(), nullptr);
    }
    // The runner makes folders of the CD current; the CD must be removable afterwards.
    ~ProcessRunner() override { SetCurrentDirectoryW(SystemTempPath().c_str()); }

    std::wstring MarkerOption() const { return L"/marker=" + Quoted(marker); }
    std::wstring TestInstallerCommand(const std::wstring& options) const
    {
        return Quoted(BuiltProgramPath(L"TESTINST.EXE")) + L" " + options;
    }

    // Runs through RunProcess and waits; the exit code, or -1 when nothing started.
    int RunAndWait(const std::wstring& disk, const std::wstring& path, const std::wstring& command,
                   int showMode = SW_HIDE, bool useConsoleLauncher = false)
    {
        PROCESS_INFORMATION process;
        // When RunProcess fails there is no process to wait for; -1 keeps that apart from real
        // exit codes.
        if (!RunProcess(app, app, process, disk, path, command, L"Test command", showMode, useConsoleLauncher))
            return -1;
        // WaitForExitCode closes both handles, so none are left open.
        return WaitForExitCode(process);
    }

    CInstallObject& AddManualItem(const std::wstring& command, const std::wstring& arguments)
    {
        auto item = std::make_unique<CInstallObject>();
        item->Title = L"Sample Application";
        item->ManualDisk = L"1";
        item->ManualPath = L"APP";
        item->ManualCommand = command;
        item->ManualArguments = arguments;
        app.m_catalogue.Add(std::move(item));
        return app.m_catalogue.GetAt(app.m_catalogue.GetSize() - 1);
    }

    TestProgram app;
    TempFolder cd{L"cd"};
    TempFolder work{L"work"};
    std::wstring marker = work / L"marker.txt";
};

TEST_F(ProcessRunner, StartsInTheWorkingFolderWithTheCallersShowMode)
{
    // "APP" is appended to the CD root, an empty path gives the root itself, and "\APP" also gives
    // the root rather than cd\APP.
    struct Case {
        std::wstring path;
        std::wstring expectedFolder;
        int showMode;
    } cases[] = {
        {L"APP", cd / L"APP", SW_HIDE},
        {L"", cd.path(), SW_SHOW},
        {L"\\APP", cd.path(), SW_SHOWMINNOACTIVE},  // a path from the root is not appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DeleteFileW(marker.c_str());
        std::wstring command = TestInstallerCommand(L"/exit=3 " + MarkerOption());
        // /exit=3 makes the installer end with code 3, which RunAndWait returns.
        EXPECT_EQ(3, RunAndWait(L"", c.path, command, c.showMode));
        InstallerMarker seen = ReadInstallerMarker(marker);
        // The installer saw exactly the command passed, so nothing was added in front of it
        // without the launcher.
        EXPECT_EQ(command, seen.commandLine);
        EXPECT_TRUE(EqualNoCase(c.expectedFolder, seen.folder)) << seen.folder;
        EXPECT_EQ(c.showMode, seen.show);
    }
}

TEST_F(ProcessRunner, DiskCheckOnlyForARealDiskValue)
{
    CreateDirectoryW((cd / L"DISK.2").c_str(), nullptr);
    // "", "0" and "00" count as no disk, and DISK.2 was made above, so no case prompts; any prompt
    // would be recorded and fail the check.
    for (const wchar_t* disk : {L"", L"0", L"00", L"2"}) {
        SCOPED_TRACE(disk);
        ScriptedMessageBox prompts({}, IDOK);
        EXPECT_EQ(0, RunAndWait(disk, L"", TestInstallerCommand(L"")));
        EXPECT_TRUE(prompts.shown().empty());
    }
}

TEST_F(ProcessRunner, MissingDiskOrFolderIsAskedForUntilThere)
{
    struct Case {
        std::wstring disk;
        std::wstring path;
        std::wstring createdOnRetry;
        std::wstring expectedText;
    } cases[] = {
        {L"2", L"", cd / L"DISK.2", L"Please insert CD 2 and press Retry to continue."},
        {L"1", L"LATER", cd / L"LATER",
         L"Folder not found:\n" + (cd / L"LATER") + L"\n\nPlease insert CD 1 and press Retry to continue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedText);
        ScriptedMessageBox prompts({IDRETRY});
        // The folder is created just before Retry is answered, so the second check finds it and
        // the run goes on after one prompt.
        prompts.BeforeAnswer([&](size_t) { CreateDirectoryW(c.createdOnRetry.c_str(), nullptr); });
        EXPECT_EQ(0, RunAndWait(c.disk, c.path, TestInstallerCommand(L"")));
        ASSERT_EQ(1u, prompts.shown().size());
        EXPECT_EQ(c.expectedText, prompts.shown()[0].text);
        EXPECT_EQ(app.m_strTitle, prompts.shown()[0].caption);
        // The prompt carries the application title and Retry/Cancel buttons with a warning icon.
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING), prompts.shown()[0].type);
    }
}

TEST_F(ProcessRunner, CancelAsksToExitAndOnlyOkGivesUp)
{
    const std::wstring insertCD = L"Please insert CD 2 and press Retry to continue.";
    const std::wstring folderMissing =
        L"Folder not found:\n" + (cd / L"NOPE") + L"\n\nPlease insert CD 1 and press Retry to continue.";
    const std::wstring exit = L"Are you sure you want to exit?";
    struct Case {
        std::wstring disk;
        std::wstring path;
        std::vector<int> answers;
        std::vector<std::wstring> expectedTexts;
    } cases[] = {
        {L"2", L"", {IDCANCEL, IDOK}, {insertCD, exit}},
        {L"2", L"", {IDCANCEL, IDCANCEL, IDCANCEL, IDOK}, {insertCD, exit, insertCD, exit}},
        {L"1", L"NOPE", {IDCANCEL, IDOK}, {folderMissing, exit}},
        {L"2", L"NOPE", {IDCANCEL, IDOK}, {insertCD, exit}},  // the disk is asked for before its folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTexts[0]);
        ScriptedMessageBox prompts(c.answers);
        // For the answers Cancel, Cancel, Cancel, OK: Cancel at the disk prompt opens the exit
        // question; Cancel there asks for the disk again; the third Cancel opens the exit question
        // again; OK gives up. Nothing starts, so there is no marker.
        EXPECT_EQ(-1, RunAndWait(c.disk, c.path, TestInstallerCommand(MarkerOption())));
        EXPECT_FALSE(PathExists(marker));
        ASSERT_EQ(c.expectedTexts.size(), prompts.shown().size());
        for (size_t i = 0; i < c.expectedTexts.size(); ++i) {
            EXPECT_EQ(c.expectedTexts[i], prompts.shown()[i].text);
            // The exit question has OK/Cancel buttons and a question icon; the disk and folder
            // prompts have Retry/Cancel buttons and a warning icon.
            UINT expectedType = c.expectedTexts[i] == exit ? MB_OKCANCEL | MB_ICONQUESTION : MB_RETRYCANCEL | MB_ICONWARNING;
            EXPECT_EQ(expectedType, prompts.shown()[i].type);
        }
    }
}

TEST_F(ProcessRunner, GivingUpReleasesTheImageStateOfASystemInstall)
{
    const wchar_t stateKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\State";
    const std::wstring held = L"IMAGE_STATE_SPECIALIZE_RESEAL_TO_AUDIT";
    auto imageState = [&] {
        wchar_t state[64] = {};
        DWORD bytes = sizeof(state);
        // The size is given in bytes, and a value that cannot be read leaves the zeroed buffer,
        // which gives an empty string.
        RegGetValueW(HKEY_LOCAL_MACHINE, stateKey, L"ImageState", RRF_RT_REG_SZ, nullptr, state, &bytes);
        return std::wstring(state);
    };
    struct Case {
        int osType;
        bool ctoMode;
        std::wstring expected;
    } cases[] = {
        {OSWin7_64, true, L"IMAGE_STATE_COMPLETE"},
        {OSVista32, true, L"IMAGE_STATE_COMPLETE"},
        {OSWin7_64, false, held},
        {OSWinXP, true, held},
    };
    // Giving up in CTO mode on Vista or Windows 7 sets the image state to complete; with CTO off,
    // or on XP, the held state stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.osType << " " << c.ctoMode);
        // The size is in bytes and includes the terminating NUL.
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, stateKey, L"ImageState", REG_SZ, held.c_str(),
                        static_cast<DWORD>((held.size() + 1) * sizeof(wchar_t)));
        app.m_nOSType = c.osType;
        Modes().CTOMode = c.ctoMode;
        // Cancel at the disk prompt and then OK at the exit question gives up.
        ScriptedMessageBox prompts({IDCANCEL, IDOK});
        EXPECT_EQ(-1, RunAndWait(L"2", L"", TestInstallerCommand(L"")));
        EXPECT_EQ(c.expected, imageState());
    }
    // Resets the mode flags and removes the key so later tests start from defaults.
    Modes() = ModeFlags();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, stateKey);
}

TEST_F(ProcessRunner, CancelAtTheExitQuestionChecksTheDiskAgain)
{
    ScriptedMessageBox prompts({IDCANCEL, IDCANCEL});
    // The CD goes in while the exit question is open.
    prompts.BeforeAnswer([&](size_t index) {
        if (index == 1)
            CreateDirectoryW((cd / L"DISK.2").c_str(), nullptr);
    });
    // Cancel at the exit question checks the disk again, finds DISK.2 and starts the command, so
    // exactly two prompts are shown.
    EXPECT_EQ(0, RunAndWait(L"2", L"", TestInstallerCommand(L"")));
    EXPECT_EQ(2u, prompts.shown().size());
}

TEST_F(ProcessRunner, ConsoleLauncherOnlyWhenAskedAndPresent)
{
    const std::wstring launcher = cd / L"SHELLRUN.EXE";
    const std::wstring command = TestInstallerCommand(MarkerOption());
    struct Case {
        bool asked;
        bool present;
        std::wstring expectedCommandLine;
    } cases[] = {
        {true, true, Quoted(launcher) + L" " + command},
        {true, false, command},
        {false, true, command},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "asked " << c.asked << ", present " << c.present);
        DeleteFileW(marker.c_str());
        DeleteFileW(launcher.c_str());
        // A stand-in launcher records the command line it was given.
        if (c.present) {
            // The copy writes the marker itself, so the marker shows the command line the launcher
            // got.
            ASSERT_TRUE(CopyTestInstaller(launcher));
        }
        EXPECT_EQ(0, RunAndWait(L"", L"", command, SW_HIDE, c.asked));
        EXPECT_EQ(c.expectedCommandLine, ReadInstallerMarker(marker).commandLine);
    }
}

TEST_F(ProcessRunner, CommandThatCannotStartShowsTheSystemText)
{
    ScriptedMessageBox prompts;
    PROCESS_INFORMATION process;
    // A program that does not exist gives one OK box with a warning icon, showing the command's
    // title and the system's text for the error.
    EXPECT_FALSE(RunProcess(app, app, process, L"", L"", Quoted(cd / L"missing.exe"), L"Missing Tool", SW_HIDE, false));
    std::wstring systemText = SystemErrorText(ERROR_FILE_NOT_FOUND);
    // Checks that SystemErrorText gave the system's message rather than the plain code form, so
    // the comparison below tests real text.
    EXPECT_NE(L"Error 2", systemText);
    ASSERT_EQ(1u, prompts.shown().size());
    EXPECT_EQ(L"Error executing:\nMissing Tool\n\n" + systemText, prompts.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), prompts.shown()[0].type);

    // An empty command fails without showing a further box.
    EXPECT_FALSE(RunProcess(app, app, process, L"", L"", L"", L"Nothing", SW_HIDE, false));
    EXPECT_EQ(1u, prompts.shown().size());
}

TEST_F(ProcessRunner, ManualInstallCommandLines)
{
    const std::wstring folder = cd / L"APP";
    // A command named like INSTALL, with or without ".exe" and in any case, becomes the quoted
    // full path in the item's folder. Other names are quoted as given and found in the working
    // folder. Arguments follow after a blank.
    struct Case {
        std::wstring command;
        std::wstring arguments;
        std::wstring expectedCommandLine;
    } cases[] = {
        // Named as this program is: made to name the item's own file.
        {L"install.exe", L"/s", Quoted(folder + L"\\install.exe") + L" /s"},
        {L"INSTALL", L"", Quoted(folder + L"\\INSTALL")},
        // Anything else stays relative and is found in the working folder.
        {L"installer.exe", L"", Quoted(L"installer.exe")},
        {L"SETUP.EXE", L"-q -r", Quoted(L"SETUP.EXE") + L" -q -r"},
    };
    for (const wchar_t* name : {L"install.exe", L"installer.exe", L"SETUP.EXE"})
        ASSERT_TRUE(CopyTestInstaller(folder + L"\\" + name));
    // While options lives, the marker option is supplied to the test installers, since the case
    // command lines do not carry it.
    TestInstallerOptions options(MarkerOption());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        DeleteFileW(marker.c_str());
        AddManualItem(c.command, c.arguments);
        ScriptedMessageBox prompts;
        EXPECT_TRUE(RunManualInstall(app, app, app.m_catalogue.GetSize() - 1));
        // Manual installs are not waited for, so the test waits for the marker file to appear.
        ASSERT_TRUE(WaitForFile(marker));
        InstallerMarker seen = ReadInstallerMarker(marker);
        EXPECT_EQ(c.expectedCommandLine, seen.commandLine);
        EXPECT_TRUE(EqualNoCase(folder, seen.folder)) << seen.folder;
        // Manual installs are always shown normally; the item has no show mode of its own here.
        EXPECT_EQ(SW_SHOWNORMAL, seen.show);
        EXPECT_TRUE(prompts.shown().empty());
    }
}

TEST_F(ProcessRunner, ManualInstallDoesNotWaitForTheInstaller)
{
    const std::wstring title = L"Corvane manual install test";
    ASSERT_TRUE(CopyTestInstaller(cd / L"APP\\SETUP.EXE"));
    // /run=60000 keeps the installer running for a minute with a window of the given title.
    AddManualItem(L"SETUP.EXE", L"/run=60000 /window=\"" + title + L"\"");
    EXPECT_TRUE(RunManualInstall(app, app, 0));
    // Still running after the call returned.
    HWND window = WaitForWindow(title);
    ASSERT_NE(nullptr, window);
    PumpMessagesFor(300);
    SaveScreenshot(window, L"manual_install_test_installer");
    // The window is closed so the installer does not outlive the test.
    PostMessageW(window, WM_CLOSE, 0, 0);
}

TEST_F(ProcessRunner, ManualInstallPromptsGiveUpAtCancel)
{
    struct Case {
        std::wstring disk;
        std::wstring path;
        std::wstring expectedText;
    } cases[] = {
        {L"2", L"APP", L"Please insert CD 2 and press Retry to continue."},
        {L"1", L"NOPE", L"Folder not found:\n" + (cd / L"NOPE") + L"\n\nPlease insert CD 1 and press Retry to continue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedText);
        CInstallObject& item = AddManualItem(L"SETUP.EXE", L"");
        item.ManualDisk = c.disk;
        item.ManualPath = c.path;
        ScriptedMessageBox prompts({IDCANCEL});
        // Unlike RunProcess, a single Cancel gives up at once with false, without an exit
        // question.
        EXPECT_FALSE(RunManualInstall(app, app, app.m_catalogue.GetSize() - 1));
        ASSERT_EQ(1u, prompts.shown().size());
        EXPECT_EQ(c.expectedText, prompts.shown()[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING), prompts.shown()[0].type);
    }
}

// A manual installer is not waited for: the history says it started, or why it did not.
TEST_F(ProcessRunner, ManualInstallsAreInTheHistory)
{
    const std::wstring history = cd / L"history.log";
    SetInstallRunHistoryPath(history);
    ASSERT_TRUE(CopyTestInstaller(cd / L"APP\\SETUP.EXE"));
    AddManualItem(L"SETUP.EXE", L"-q");
    AddManualItem(L"missing.exe", L"");
    ScriptedMessageBox prompts;
    EXPECT_TRUE(RunManualInstall(app, app, 0));
    EXPECT_TRUE(RunManualInstall(app, app, 1));
    // The path is cleared before reading, so nothing more is written to the test's file.
    SetInstallRunHistoryPath(L"");
    const std::wstring folder = cd / L"APP";
    const std::vector<std::wstring> events = HistoryEvents(history);
    ASSERT_EQ(2u, events.size());
    // The event shows the built command line, with the quoted program name and then the arguments.
    EXPECT_EQ(L"[manual] item \"Sample Application\": started, not waited for; command \"\"SETUP.EXE\" -q\" in \"" +
                  folder + L"\"",
              events[0]);
    // A program that cannot start is still recorded, with the error code and then the system's
    // text.
    EXPECT_EQ(0u, events[1].find(L"[manual] item \"Sample Application\": not started, error 2 ("));
    EXPECT_NE(std::wstring::npos, events[1].find(L"command \"\"missing.exe\"\" in \"" + folder + L"\""));
}

TEST_F(ProcessRunner, ManualInstallThatCannotStartIsReportedAndGoesOn)
{
    AddManualItem(L"missing.exe", L"");
    ScriptedMessageBox prompts;
    // The failure is shown with the item's title under "Error installing", and the call still
    // returns true so the caller goes on.
    EXPECT_TRUE(RunManualInstall(app, app, 0));
    ASSERT_EQ(1u, prompts.shown().size());
    EXPECT_EQ(L"Error installing:\nSample Application\n\n" + SystemErrorText(ERROR_FILE_NOT_FOUND),
              prompts.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), prompts.shown()[0].type);
}

TEST_F(ProcessRunner, CleanupToolRunsShownAndIsWaitedFor)
{
    const std::wstring title = L"Corvane clean-up stand-in";
    const std::wstring tool = cd / L"RemoveKtlxTmp.exe";
    ASSERT_TRUE(CopyTestInstaller(tool));
    // /run=1500 keeps the tool's window open for 1.5 s, long enough that a call which did not wait
    // would return while it is still open.
    TestInstallerOptions options(L"/run=1500 /window=\"" + title + L"\" " + MarkerOption());
    // A false return is the success case here: the tool was found, run and waited for.
    EXPECT_FALSE(RunCleanupTool(app, app));
    InstallerMarker seen = ReadInstallerMarker(marker);
    // The tool is started as its quoted path followed by " i".
    EXPECT_EQ(Quoted(tool) + L" i", seen.commandLine);
    EXPECT_EQ(SW_SHOW, seen.show);
    EXPECT_EQ(nullptr, FindWindowW(nullptr, title.c_str()));  // it had ended
}

TEST_F(ProcessRunner, CleanupToolRemovesTheWorkFolder)
{
    ASSERT_TRUE(CopyFileW(BuiltProgramPath(L"RemoveKtlxTmp.exe").c_str(), (cd / L"RemoveKtlxTmp.exe").c_str(), FALSE));
    // The folder may be left over from an earlier run, so finding it already there is accepted.
    ASSERT_TRUE(CreateDirectoryW(L"c:\\KTLXTMP", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    CreateDirectoryW(L"c:\\KTLXTMP\\SETUP", nullptr);
    ASSERT_TRUE(WriteFileBytes(L"c:\\KTLXTMP\\SETUP\\setup.ini", "x"));
    SetFileAttributesW(L"c:\\KTLXTMP\\SETUP\\setup.ini", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(RunCleanupTool(app, app));
    EXPECT_FALSE(PathExists(L"c:\\KTLXTMP"));
}

TEST_F(ProcessRunner, MissingCleanupToolIsReported)
{
    ScriptedMessageBox prompts;
    // With no tool on the CD the call returns true and shows one "Error executing" box.
    EXPECT_TRUE(RunCleanupTool(app, app));
    ASSERT_EQ(1u, prompts.shown().size());
    EXPECT_EQ(0u, prompts.shown()[0].text.find(L"Error executing:\n"));
}

// The system looks for a bare program name beside the starting program first: for the copy in
// the temporary folder that is anything planted there. A program of the same name beside this
// test program (the probe, which logs that it ran) stands for the planted one; the real one is
// the item's TESTINST.EXE in the working folder.
TEST_F(ProcessRunner, CommandsAreFoundInTheWorkingFolderNotBesideThisProgram)
{
    const std::wstring name = L"CRVPLANT.EXE";
    const std::wstring planted = BuiltProgramPath(name.c_str());
    // The program copied beside this one writes plantedLog when it runs, using the path given in
    // CORVANE_PROBE_LOG.
    const std::wstring plantedLog = work / L"planted.log";
    ASSERT_TRUE(CopyFileW(BuiltProgramPath(L"test_probe.exe").c_str(), planted.c_str(), FALSE));
    ASSERT_TRUE(CopyTestInstaller(cd / (L"APP\\" + name)));
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", plantedLog.c_str());
    struct Case {
        const char* kind;
        std::function<bool()> start;  // false when nothing could be started
    } cases[] = {
        {"bare name", [&] { return RunAndWait(L"", L"APP", name + L" " + MarkerOption()) == 0; }},
        {"name without extension", [&] { return RunAndWait(L"", L"APP", L"CRVPLANT " + MarkerOption()) == 0; }},
        {"quoted name", [&] { return RunAndWait(L"1", L"APP", Quoted(name) + L" " + MarkerOption()) == 0; }},
        {"manual install", [&] {
             AddManualItem(name, MarkerOption());
             return RunManualInstall(app, app, app.m_catalogue.GetSize() - 1) && WaitForFile(marker);
         }},
        {"install run's start", [&] {
             PROCESS_INFORMATION process;
             // StartProcess returns an error code, ERROR_SUCCESS when the program started.
             if (StartProcess(name + L" " + MarkerOption(), cd / L"APP", SW_HIDE, process) != ERROR_SUCCESS)
                 return false;
             return WaitForExitCode(process) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DeleteFileW(marker.c_str());
        DeleteFileW(plantedLog.c_str());
        ScriptedMessageBox prompts;
        EXPECT_TRUE(c.start());
        // Each way of starting must run the copy in cd\APP, and with that folder as the working
        // folder.
        EXPECT_TRUE(EqualNoCase(cd / L"APP", ReadInstallerMarker(marker).folder));
        EXPECT_FALSE(PathExists(plantedLog)) << "the program beside this one ran";
        EXPECT_TRUE(prompts.shown().empty());
    }
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr);
    // Removes the variable and the copy beside this program so neither affects later tests.
    DeleteFileW(planted.c_str());
}

// Not in the working folder: the system folders and the search path come next, and a name found
// nowhere is a start failure, never a guess.
TEST_F(ProcessRunner, CommandsNotInTheWorkingFolderComeFromTheSearchPath)
{
    TempFolder tools{L"tools"};
    ASSERT_TRUE(CopyTestInstaller(tools / L"CRVTOOL.EXE"));
    const std::wstring savedPath = EnvironmentValue(L"PATH");
    // The tools folder enters PATH in quotes; the search must still find CRVTOOL.EXE there.
    SetEnvironmentVariableW(L"PATH", (L"\"" + tools.path() + L"\";" + savedPath).c_str());
    EXPECT_EQ(0, RunAndWait(L"", L"APP", L"CRVTOOL.EXE /exit=0 " + MarkerOption()));
    // A program found on the search path still runs with the item's folder as its working folder.
    EXPECT_TRUE(EqualNoCase(cd / L"APP", ReadInstallerMarker(marker).folder));
    // A system program such as cmd is found in the system folder.
    EXPECT_EQ(7, RunAndWait(L"", L"APP", L"cmd /c exit 7"));
    SetEnvironmentVariableW(L"PATH", savedPath.c_str());

    ScriptedMessageBox prompts;
    // Once PATH is restored the name is found nowhere, so nothing starts, the result is -1 and one
    // error box shows "Test command".
    EXPECT_EQ(-1, RunAndWait(L"", L"APP", L"CRVTOOL.EXE"));
    ASSERT_EQ(1u, prompts.shown().size());
    EXPECT_EQ(L"Error executing:\nTest command\n\n" + SystemErrorText(ERROR_FILE_NOT_FOUND), prompts.shown()[0].text);
}

TEST(ResolveProgram, NamesAsTheSystemWouldSplitThem)
{
    TempFolder folder;
    CreateDirectoryW((folder / L"SUB").c_str(), nullptr);
    CreateDirectoryW((folder / L"My Setup").c_str(), nullptr);
    for (const wchar_t* file : {L"SETUP.EXE", L"SUB\\TOOL.EXE", L"My Setup.exe", L"NOEXT", L"My Setup\\x.exe"})
        ASSERT_TRUE(WriteFileBytes(folder / file, "MZ"));
    struct Case {
        std::wstring commandLine;
        DWORD error;
        // A name with spaces, such as "My Setup.exe /s", resolves when that file exists. Leading
        // blanks are skipped and ".exe" is added, so "NOEXT" is not found even though a file of
        // that name exists. A folder is no program. Absolute and UNC paths succeed with the out
        // value set empty.
        std::wstring program;  // empty: taken as it stands
    } cases[] = {
        {L"SETUP.EXE /s", ERROR_SUCCESS, folder / L"SETUP.EXE"},
        {L"  setup -q", ERROR_SUCCESS, folder / L"setup.exe"},
        {L"SUB\\TOOL.EXE", ERROR_SUCCESS, folder / L"SUB\\TOOL.EXE"},
        {L"My Setup.exe /s", ERROR_SUCCESS, folder / L"My Setup.exe"},
        {L"\"My Setup\\x.exe\" -a", ERROR_SUCCESS, folder / L"My Setup\\x.exe"},
        {L"NOEXT", ERROR_FILE_NOT_FOUND, L""},  // ".exe" is added, as the system does
        {L"SUB", ERROR_FILE_NOT_FOUND, L""},    // a folder is no program
        {L"\"C:\\windows\\system32\\cmd.exe\" /c", ERROR_SUCCESS, L""},
        {L"\\\\server\\share\\x.exe", ERROR_SUCCESS, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // The out value starts as "unchanged" to show that ResolveProgram writes it in every case,
        // an empty value included.
        std::wstring program = L"unchanged";
        EXPECT_EQ(c.error, ResolveProgram(c.commandLine, folder.path(), program));
        EXPECT_TRUE(EqualNoCase(c.program, program)) << program;
    }
}

TEST(WaitWhileActive, EndsAtTheLimitOrWhenTheProgramEnds)
{
    PROCESS_INFORMATION process;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              StartProcess(Quoted(BuiltProgramPath(L"TESTINST.EXE")) + L" /run=60000", SystemTempPath(), SW_HIDE,
                           process));
    // The program is set to run for 60 seconds, so with a limit of 300 the call returns false
    // while it is still running.
    EXPECT_FALSE(WaitWhileActive(process.hProcess, 50, 300));
    TerminateProcess(process.hProcess, 0);
    // Once the program has been ended, the call returns true well before the 10000 limit.
    EXPECT_TRUE(WaitWhileActive(process.hProcess, 50, 10000));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace
