/*
 * Tests CInstallApp's start-up: command-line parsing, the free start-up helpers, and InitInstance
 * run in-process against a test CD folder. The StartUp fixture swaps the machine identity and
 * ExitWindowsEx through Overrides(), removes the "CDRoot" config value before and after each test,
 * and Place fills the fields the framework would set. ScriptedMessageBox captures every message
 * box so the tests can check text, caption and icon. The relaunch tests put test_probe.exe on a
 * read-only CD, point CORVANE_PROBE_LOG at a log file, and read back the command line the started
 * probe logged to find the copy folder it ran from.
 */
#include "platform/config_registry.h"
#include "engine/environment_file.h"
#include "app/install_app.h"
#include "engine/file_tree.h"
#include "framework/format.h"
#include "framework/overrides.h"
#include "framework/string_table.h"
#include "framework/text.h"
#include "platform/machine_identity.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/test_installer.h"
#include "support/wizard_user.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <vector>

namespace {

// The smallest catalogue the main load accepts, for the machine SetUp makes this one.
const char kCatalogue[] = "\r\n[System]\r\nModelName=X100\r\nModelID=Corvane X100\r\nTempInstallPath=C:\\KTLXTMP\r\n";

// Flags of each exit request the code under test made, in call order; SetUp clears it so a test
// sees only its own requests.
std::vector<UINT> g_exitRequests;

// Stands in for ExitWindowsEx: it records the flags and reports success, so the code under test
// goes on as if the restart had been accepted.
BOOL WINAPI RecordExitWindows(UINT flags, DWORD)
{
    g_exitRequests.push_back(flags);
    return TRUE;
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no "CDRoot" unless it writes one itself; TearDown removes it again
        // so no value reaches the next test.
        DeleteConfigValue(L"CDRoot");
        // The product name matches the catalogue's ModelID "Corvane X100", which is what lets
        // kCatalogue pass the load on any machine.
        Overrides().queryMachineIdentity = [](MachineIdentity& identity) {
            identity.productName = L"Corvane X100";
            return true;
        };
        // An automatic run ends with a restart; a real one would end every program of the prefix.
        g_exitRequests.clear();
        Overrides().exitWindowsEx = RecordExitWindows;
    }
    void TearDown() override
    {
        DeleteConfigValue(L"CDRoot");
        // Puts every override back to the real call, including any a test set beyond the two SetUp
        // sets.
        Overrides() = RealOverrides();
    }

    // What the framework gives start-up for a program at <folder>\INSTALL.EXE.
    static void Place(CInstallApp& app, const std::wstring& folder, const std::wstring& commandLine)
    {
        app.m_strExeName = L"INSTALL";
        // InitInstance takes the program folder from this path: the tests find m_strAppDir equal
        // to the lower-cased folder given here.
        app.m_strHelpPath = folder + L"\\INSTALL.HLP";
        app.m_strCmdLine = commandLine;
    }

    // SystemTempPath ends in a backslash, so "C:\Temp\" becomes "C:\Temp", the same form as the
    // folder Place expects.
    static std::wstring TempFolderPath()
    {
        std::wstring temp = SystemTempPath();
        return temp.substr(0, temp.size() - 1);
    }
};

// Polls up to 200 times 50 ms, 10 s in all, for the probe's log to appear, then waits 100 ms more
// so the probe can finish writing before the text is read; a log that never appears gives whatever
// Utf16FileText returns for a missing file.
std::wstring ReadProbeLog(const std::wstring& path)
{
    for (int i = 0; i < 200 && !PathExists(path); ++i)
        Sleep(50);
    Sleep(100);
    return Utf16FileText(path);
}

bool SingleInstanceNameHeld()
{
    // Opening the name reports ERROR_ALREADY_EXISTS when another handle holds it; the probe handle
    // is closed at once so this check does not itself keep the name held.
    HANDLE probe = CreateMutexW(nullptr, FALSE, L"Corvane.KTLX.App");
    bool held = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    return held;
}

// A CD with `program` as its INSTALL.EXE, the catalogue and the help file, read-only as on a CD.
void WriteCD(const TempFolder& cd, const wchar_t* program)
{
    CopyFileW(BuiltProgramPath(program).c_str(), (cd / L"INSTALL.EXE").c_str(), FALSE);
    WriteFileBytes(cd / L"INSTALL.INI", kCatalogue);
    WriteFileBytes(cd / L"install.chm", "help");
    // The read-only attributes let the relaunch tests check that the copies made in the temporary
    // folder come out writable.
    for (const wchar_t* name : {L"INSTALL.EXE", L"INSTALL.INI", L"install.chm"})
        SetFileAttributesW((cd / name).c_str(), FILE_ATTRIBUTE_READONLY);
}

// The folder of the copy named by the probe's logged command line: a folder directly in the
// temporary folder that was not there before; empty when the line names none.
std::wstring StartedCopyFolder(const std::wstring& started)
{
    const std::wstring temp = SystemTempPath();
    const std::wstring program = L"\\INSTALL.EXE\"";
    // The size check keeps the compare in range; the line must open with a quote followed by the
    // temporary folder.
    if (started.size() < temp.size() + 2 || started.compare(0, temp.size() + 1, L"\"" + temp) != 0)
        return std::wstring();
    // The search starts past the quote and the temporary folder, so a line naming the temporary
    // folder's own INSTALL.EXE finds nothing and yields empty: in "\"C:\Temp\INSTALL.EXE\"" the
    // match would sit at index 8, before the start at 9.
    size_t end = started.find(program, temp.size() + 1);
    if (end == std::wstring::npos)
        return std::wstring();
    std::wstring folder = started.substr(1, end - 1);
    // No further backslash after the temporary-folder prefix means the folder is exactly one level
    // down; "\"C:\Temp\CRVINST.X\INSTALL.EXE\" /SIL" gives "C:\Temp\CRVINST.X", provided that
    // folder exists.
    return folder.find(L'\\', temp.size()) == std::wstring::npos && FolderExists(folder) ? folder : std::wstring();
}

} // namespace

TEST(CommandLine, SwitchesAreSubstringsOfTheUpperCasedLine)
{
    // The cases show plain substring matching: "xAUTOMATICx" sets automatic and "-sil" sets
    // silent, while "/SI", "/CUST", "/DISP" and a bare "NB" set nothing, so "-nb" counts only with
    // its dash.
    struct Case {
        const wchar_t* line;
        bool noMaximize, automatic, custom, display, silent;
    } cases[] = {
        {L"/silent /auto", false, true, false, false, true},
        {L"-nb", true, false, false, false, false},
        {L"/Custom -Display", false, false, true, true, false},
        {L"xAUTOMATICx", false, true, false, false, false},
        {L"-sil", false, false, false, false, true},
        {L"/SI /CUST /DISP NB", false, false, false, false, false},
        {L"", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CInstallApp app;
        app.ParseCommandLine(c.line);
        EXPECT_EQ(c.noMaximize, app.m_bNoMaximize) << c.line;
        EXPECT_EQ(c.automatic, app.m_bAuto) << c.line;
        EXPECT_EQ(c.custom, app.m_bCustom) << c.line;
        EXPECT_EQ(c.display, app.m_bDisplay) << c.line;
        EXPECT_EQ(c.silent, app.m_bSilent) << c.line;
    }
}

// The log's path is taken out before the switches are searched: a path that holds "AUTO" or
// "/SIL" sets neither.
TEST(CommandLine, LogSwitchTakesItsPathOut)
{
    // The switch is removed with its path and quotes, while the spaces around it stay: "AUTO
    // /LOG:C:\logs\x.log /NORESTART" leaves "AUTO  /NORESTART"; quotes may wrap the path or the
    // whole switch, and "-LOG:" works in any case.
    struct Case {
        const wchar_t* line;
        const wchar_t* path;
        const wchar_t* rest;
    } cases[] = {
        {L"AUTO /LOG:C:\\logs\\x.log /NORESTART", L"C:\\logs\\x.log", L"AUTO  /NORESTART"},
        {L"/log:\"C:\\my logs\\x.log\" AUTO", L"C:\\my logs\\x.log", L" AUTO"},
        {L"\"-LOG:C:\\auto deploy\\x.log\" /sil", L"C:\\auto deploy\\x.log", L" /sil"},
        {L"AUTO /LOG:C:\\x.log", L"C:\\x.log", L"AUTO "},
        {L"AUTO", L"", L"AUTO"},
    };
    for (const Case& c : cases) {
        LogSwitch log = TakeLogSwitch(c.line);
        EXPECT_EQ(c.path, log.path) << c.line;
        EXPECT_EQ(c.rest, log.rest) << c.line;
    }
    CInstallApp app;
    // The path holds both "AUTO" and "-NB"; they set neither flag only because the path is taken
    // out before the switches are searched.
    app.ParseCommandLine(L"/NORESTART \"/LOG:C:\\Autodeploy\\-NB.log\"");
    EXPECT_TRUE(app.m_bNoRestart);
    EXPECT_FALSE(app.m_bAuto);
    EXPECT_FALSE(app.m_bNoMaximize);
    EXPECT_EQ(L"C:\\Autodeploy\\-NB.log", app.m_strLogPath);
    app.ParseCommandLine(L"");  // the log and the switch are process-wide: none for the tests after
    EXPECT_FALSE(app.m_bNoRestart);
}

TEST(StartUpRules, HardDiskFolderByName)
{
    // The cases show CRVAPINS matched as a whole folder name in any case and at any depth:
    // "CRVAPIN" and "XCRVAPINS2" fail, a bare "CRVAPINS" passes, and an empty folder fails.
    struct Case {
        const wchar_t* appDir;
        bool hardDisk;
    } cases[] = {
        {L"C:\\CRVAPINS", true},      {L"d:\\crvapins", true},   {L"C:\\CRVAPINS\\SUB", true},
        {L"E:\\Copies\\CrvApIns", true}, {L"C:\\CRVAPIN", false}, {L"C:\\XCRVAPINS2", false},
        {L"CRVAPINS", true},          {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hardDisk, IsHardDiskFolder(c.appDir)) << c.appDir;
}

TEST(StartUpRules, HelpPathBecomesTheCompiledHelpFile)
{
    // A ".HLP" ending in any case becomes ".chm" and the whole path is lower-cased; any other path
    // comes back unchanged, case included.
    EXPECT_EQ(L"c:\\cd\\install.chm", HelpPathFor(L"C:\\CD\\INSTALL.HLP"));
    EXPECT_EQ(L"d:\\x.chm", HelpPathFor(L"D:\\X.Hlp"));
    EXPECT_EQ(L"C:\\CD\\INSTALL.TXT", HelpPathFor(L"C:\\CD\\INSTALL.TXT"));
    EXPECT_EQ(L"c:\\cd\\Install2.chm", SecondHelpPath(L"c:\\cd\\install.chm"));
}

TEST_F(StartUp, UndeterminableOSRefuses)
{
    Overrides().getVersionEx = [](OSVERSIONINFOW*) -> BOOL { return FALSE; };
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, L"C:\\CD", L"");
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(L"Cannot determine current OS version.", boxes.shown()[0].text);
    EXPECT_EQ(L"Corvane Application and Driver Installer", boxes.shown()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes.shown()[0].icon());
}

TEST_F(StartUp, CatalogueMissingEverywhereRefuses)
{
    TempFolder cd;
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, cd.path(), L"");
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(1u, boxes.shown().size());
    // The catalogue is looked for beside the program: the message names the lower-cased folder
    // with "\INSTALL.INI" appended, then the program name from m_strExeName.
    std::wstring catalogue = ToLowerCase(cd.path()) + L"\\INSTALL.INI";
    EXPECT_EQ(Format(ResourceString(IDS_CATALOGUE_NOT_FOUND), catalogue, L"INSTALL"), boxes.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.shown()[0].icon());
}

TEST_F(StartUp, CatalogueFallsBackToTheProgramFolderOnce)
{
    TempFolder cd, elsewhere;
    WriteFileBytes(cd / L"INSTALL.INI", kCatalogue);
    // "CDRoot" names an empty folder, so the catalogue is found only beside the program, and every
    // path follows that folder, lower-cased.
    WriteConfigValue(L"CDRoot", elsewhere.path());
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, cd.path(), L"/auto");
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(boxes.shown().empty());
    std::wstring appDir = ToLowerCase(cd.path());
    EXPECT_EQ(appDir, app.m_strAppDir);
    EXPECT_EQ(appDir, app.m_strCDRoot);
    EXPECT_EQ(appDir + L"\\INSTALL.EXE", app.m_strCDExePath);
    EXPECT_EQ(appDir + L"\\INSTALL.INI", app.m_strCatalogPath);
    // With "/auto" the run ends in exactly one reboot request, which RecordExitWindows caught
    // instead of a real restart.
    EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_exitRequests);
}

TEST_F(StartUp, CopyInTemporaryFolderWithoutCDRootRefuses)
{
    std::wstring catalogue = SystemTempPath() + L"INSTALL.INI";
    WriteFileBytes(catalogue, kCatalogue);
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, TempFolderPath(), L"");
    EXPECT_FALSE(app.InitInstance());
    // The shared catalogue is removed before the assertions, since a failing ASSERT would return
    // early and leave it behind for later tests.
    DeleteFileW(catalogue.c_str());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(L"No CDRoot value to indicate the path to this application.", boxes.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes.shown()[0].icon());
}

TEST_F(StartUp, CopyInTemporaryFolderWorksFromCDRootAndCleansUp)
{
    TempFolder cd;
    WriteFileBytes(cd / L"INSTALL.INI", kCatalogue);
    WriteFileBytes(SystemTempPath() + L"INSTALL.INI", kCatalogue);
    WriteConfigValue(L"CDRoot", cd.path());
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, TempFolderPath(), L"");
    {
        // The wizard title joins the product name and the catalogue's ModelID; cancelling it ends
        // InitInstance with false, and the scope closes before the clean-up checks.
        CancellingWizardUser user(L"Corvane Application and Driver Installer - Corvane X100");
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(user.WizardShown());
    }
    DeleteFileW((SystemTempPath() + L"INSTALL.INI").c_str());
    EXPECT_TRUE(boxes.shown().empty());
    // Here the CD root comes back as written to "CDRoot", not lower-cased as in the fall-back
    // case.
    EXPECT_EQ(cd.path(), app.m_strCDRoot);
    EXPECT_EQ(cd.path() + L"\\INSTALL.EXE", app.m_strCDExePath);
    std::wstring left;
    EXPECT_FALSE(ReadConfigValue(L"CDRoot", left)) << "clean-up removes CDRoot";
}

TEST_F(StartUp, ProgramOnTheCDRelaunchesItsCopyFromItsOwnFolder)
{
    const std::wstring temp = SystemTempPath();
    for (const wchar_t* commandLine : {L"", L"/sil"}) {
        SCOPED_TRACE(commandLine);
        TempFolder cd;
        TempFolder logs;
        WriteCD(cd, L"test_probe.exe");
        std::wstring log = logs / L"probe.log";
        SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", log.c_str());

        ScriptedMessageBox boxes;
        CInstallApp app;
        Place(app, cd.path(), commandLine);
        EXPECT_FALSE(app.InitInstance());
        // This copy ends now: the started copy gets the single-instance name without waiting.
        EXPECT_FALSE(SingleInstanceNameHeld());
        std::wstring started = ReadProbeLog(log);
        // Cleared at once so programs started by later tests do not write to this log.
        SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr);

        EXPECT_TRUE(boxes.shown().empty());
        std::wstring cdRoot;
        ASSERT_TRUE(ReadConfigValue(L"CDRoot", cdRoot));
        // The CD program writes "CDRoot" lower-cased for its copy, while its own m_strCDRoot is
        // switched to the temporary folder.
        EXPECT_EQ(ToLowerCase(cd.path()), cdRoot);
        EXPECT_EQ(temp.substr(0, temp.size() - 1), app.m_strCDRoot);
        // The copy was made in a new folder of its own in the temporary folder, and started there.
        std::wstring folder = StartedCopyFolder(started);
        ASSERT_FALSE(folder.empty()) << started;
        // For "/sil" the probe sees "\"<folder>\INSTALL.EXE\" /SIL\n", the switch upper-cased; for
        // the empty line nothing follows the quoted path.
        std::wstring expected = L"\"" + folder + L"\\INSTALL.EXE\"" + (*commandLine ? L" /SIL" : L"") + L"\n";
        EXPECT_EQ(expected, started);
        // INSTALL2.CHM appears in the copy folder although the CD holds only install.chm; each
        // copy must be writable although its source is read-only.
        for (const wchar_t* copy : {L"INSTALL.EXE", L"INSTALL.CHM", L"INSTALL2.CHM"}) {
            DWORD attributes = GetFileAttributesW((folder + L"\\" + copy).c_str());
            ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << copy;
            EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY) << copy;
        }
        // Each pass makes a new copy folder, so each is removed before the next.
        DeleteTree(folder);
    }
}

// A program already lying in the temporary folder under the copy's name, read-only so that it
// cannot be replaced, is never what gets started.
TEST_F(StartUp, ProgramPlantedInTheTemporaryFolderIsNeverStarted)
{
    const std::wstring planted = SystemTempPath() + L"INSTALL.EXE";
    TempFolder cd, logs;
    WriteCD(cd, L"test_probe.exe");
    ASSERT_TRUE(CopyTestInstaller(planted));
    // Read-only so the program under test cannot overwrite it; the marker path goes into the test
    // installer's options, so the marker exists only if the planted program ran.
    SetFileAttributesW(planted.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring marker = logs / L"planted.txt";
    std::wstring log = logs / L"probe.log";
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", log.c_str());
    {
        TestInstallerOptions options(L"/marker=\"" + marker + L"\"");
        ScriptedMessageBox boxes;
        CInstallApp app;
        Place(app, cd.path(), L"");
        EXPECT_FALSE(app.InitInstance());
        std::wstring started = ReadProbeLog(log);
        std::wstring folder = StartedCopyFolder(started);
        // EXPECT rather than ASSERT, so the planted program is still unprotected and deleted at
        // the end when no folder was found.
        EXPECT_FALSE(folder.empty()) << started;
        if (!folder.empty())
            DeleteTree(folder);
    }
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr);
    EXPECT_FALSE(PathExists(marker)) << "the planted program ran";
    // DeleteFileW fails on a read-only file, so the attribute is cleared first.
    SetFileAttributesW(planted.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(planted.c_str());
}

// Without a usable temporary folder no copy can be made: nothing is started and the program
// goes on from the CD (here to the end that /CUSTOM without WinPE takes after the load).
TEST_F(StartUp, CopyThatCannotBeMadeGoesOnFromTheCD)
{
    TempFolder cd, logs;
    WriteCD(cd, L"test_probe.exe");
    std::wstring log = logs / L"probe.log";
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", log.c_str());
    std::wstring savedTmp = EnvironmentValue(L"TMP"), savedTemp = EnvironmentValue(L"TEMP");
    const std::wstring missing = logs / L"missing";
    // Both variables point at a folder that does not exist; m_strTempPath later shows the
    // temporary path is taken from them, with a backslash added.
    SetEnvironmentVariableW(L"TMP", missing.c_str());
    SetEnvironmentVariableW(L"TEMP", missing.c_str());
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, cd.path(), L"/custom");
    EXPECT_FALSE(app.InitInstance());
    SetEnvironmentVariableW(L"TMP", savedTmp.c_str());
    SetEnvironmentVariableW(L"TEMP", savedTemp.c_str());
    // Gives a program, had one been started, time to write its log before its absence is checked.
    Sleep(1000);
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr);

    EXPECT_EQ(missing + L"\\", app.m_strTempPath);
    EXPECT_FALSE(PathExists(log)) << "a program was started";
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(ToLowerCase(cd.path()), app.m_strCDRoot);
    std::wstring cdRoot;
    EXPECT_FALSE(ReadConfigValue(L"CDRoot", cdRoot)) << "no copy will read it";
}

// An automatic start (the startup shortcut's "/auto") runs where it is: no copy, no "CDRoot".
TEST_F(StartUp, AutomaticStartSkipsTheRelaunch)
{
    TempFolder cd, logs;
    WriteCD(cd, L"test_probe.exe");
    std::wstring log = logs / L"probe.log";
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", log.c_str());
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, cd.path(), L"/auto /custom");
    EXPECT_FALSE(app.InitInstance());
    // Same wait as above, so the absent log really means no copy was started.
    Sleep(1000);
    SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr);
    EXPECT_FALSE(PathExists(log)) << "a copy was started";
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(ToLowerCase(cd.path()), app.m_strCDRoot);
    std::wstring cdRoot;
    EXPECT_FALSE(ReadConfigValue(L"CDRoot", cdRoot));
}
