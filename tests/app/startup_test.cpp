/*
 * Checks how the installer's start-up turns a command line, a program folder and a help path into
 * settings, and when InitInstance refuses to go on. The StartUp fixture deletes the CDRoot
 * configuration value before and after each test. It also makes the machine report the product
 * name Corvane X100, which matches the ModelID in kCatalogue, and TearDown puts the real overrides
 * back. ScriptedMessageBox records message boxes, so tests check their text, caption and icon. The
 * relaunch test copies a probe program in as INSTALL.EXE and reads back, from a log file, the
 * command line the copy was started with.
 */
#include "app/config_registry.h"
#include "app/install_app.h"
#include "framework/format.h"
#include "framework/overrides.h"
#include "framework/string_table.h"
#include "framework/text.h"
#include "platform/machine_identity.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/wizard_user.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The smallest catalogue the main load accepts, for the machine SetUp makes this one.
const char kCatalogue[] = "\r\n[System]\r\nModelName=X100\r\nModelID=Corvane X100\r\nTempInstallPath=C:\\KTLXTMP\r\n";

class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deleting first means a CDRoot left by an earlier test or run cannot change where
        // start-up looks for the catalogue.
        DeleteConfigValue(L"CDRoot");
        Overrides().queryMachineIdentity = [](MachineIdentity& identity) {
            identity.productName = L"Corvane X100";
            return true;
        };
    }
    void TearDown() override
    {
        // Some tests write CDRoot themselves, so it is removed again here.
        DeleteConfigValue(L"CDRoot");
        Overrides() = RealOverrides();
    }

    // What the framework gives start-up for a program at <folder>\INSTALL.EXE.
    static void Place(CInstallApp& app, const std::wstring& folder, const std::wstring& commandLine)
    {
        app.m_strExeName = L"INSTALL";
        app.m_strHelpPath = folder + L"\\INSTALL.HLP";
        app.m_strCmdLine = commandLine;
    }

    static std::wstring TempFolderPath()
    {
        std::wstring temp = SystemTempPath();
        return temp.substr(0, temp.size() - 1);
    }
};

std::wstring ReadProbeLog(const std::wstring& path)
{
    // Waits up to 200 × 50 ms, ten seconds, for the relaunched probe to create its log; the extra
    // 100 ms gives it time to finish writing.
    for (int i = 0; i < 200 && !PathExists(path); ++i)
        Sleep(50);
    Sleep(100);
    std::string bytes = ReadFileBytes(path);
    // The log is read as UTF-16 with no byte-order check; an odd trailing byte is dropped by the
    // division.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

} // namespace

// The table shows each switch is found anywhere in the line, whatever its case, but only when
// spelled out far enough: -sil sets silent and xAUTOMATICx sets auto, while /SI, /CUST, /DISP and
// a bare NB set nothing.
TEST(CommandLine, SwitchesAreSubstringsOfTheUpperCasedLine)
{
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

// A folder counts as the hard-disk copy when one of its path parts is CRVAPINS in any case, a
// relative path included; CRVAPIN and XCRVAPINS2 don't match, and an empty path is false.
TEST(StartUpRules, HardDiskFolderByName)
{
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

// A .HLP path of either case becomes the lower-cased path with a .chm extension, and other
// extensions pass through unchanged. The second help file adds 2 to the name: install.chm gives
// Install2.chm.
TEST(StartUpRules, HelpPathBecomesTheCompiledHelpFile)
{
    EXPECT_EQ(L"c:\\cd\\install.chm", HelpPathFor(L"C:\\CD\\INSTALL.HLP"));
    EXPECT_EQ(L"d:\\x.chm", HelpPathFor(L"D:\\X.Hlp"));
    EXPECT_EQ(L"C:\\CD\\INSTALL.TXT", HelpPathFor(L"C:\\CD\\INSTALL.TXT"));
    EXPECT_EQ(L"c:\\cd\\Install2.chm", SecondHelpPath(L"c:\\cd\\install.chm"));
}

TEST_F(StartUp, UndeterminableOSRefuses)
{
    // A failing GetVersionEx must stop start-up with a single error box under the installer's
    // caption.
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
    // The message names INSTALL.INI in the lower-cased program folder, and the program name
    // INSTALL.
    std::wstring catalogue = ToLowerCase(cd.path()) + L"\\INSTALL.INI";
    EXPECT_EQ(Format(ResourceString(IDS_CATALOGUE_NOT_FOUND), catalogue, L"INSTALL"), boxes.shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.shown()[0].icon());
}

TEST_F(StartUp, CatalogueFallsBackToTheProgramFolderOnce)
{
    TempFolder cd, elsewhere;
    WriteFileBytes(cd / L"INSTALL.INI", kCatalogue);
    // CDRoot points at an empty folder, so the only catalogue is the one beside the program; with
    // /auto no message is expected, yet InitInstance still returns false.
    WriteConfigValue(L"CDRoot", elsewhere.path());
    ScriptedMessageBox boxes;
    CInstallApp app;
    Place(app, cd.path(), L"/auto");
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(boxes.shown().empty());
    // All four paths end up in the lower-cased program folder, not in the CDRoot folder.
    std::wstring appDir = ToLowerCase(cd.path());
    EXPECT_EQ(appDir, app.m_strAppDir);
    EXPECT_EQ(appDir, app.m_strCDRoot);
    EXPECT_EQ(appDir + L"\\INSTALL.EXE", app.m_strCDExePath);
    EXPECT_EQ(appDir + L"\\INSTALL.INI", app.m_strCatalogPath);
}

TEST_F(StartUp, CopyInTemporaryFolderWithoutCDRootRefuses)
{
    std::wstring catalogue = SystemTempPath() + L"INSTALL.INI";
    WriteFileBytes(catalogue, kCatalogue);
    ScriptedMessageBox boxes;
    CInstallApp app;
    // The program appears to run from the temporary folder, with a catalogue there but no CDRoot.
    Place(app, TempFolderPath(), L"");
    EXPECT_FALSE(app.InitInstance());
    // The catalogue is removed before the ASSERT, which returns early on failure and would leave
    // the file in the shared temporary folder.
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
        // The wizard is recognised by its caption, the installer title followed by the model ID,
        // and cancelled; the inner scope destroys user before the files and CDRoot are checked.
        CancellingWizardUser user(L"Corvane Application and Driver Installer - Corvane X100");
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(user.WizardShown());
    }
    DeleteFileW((SystemTempPath() + L"INSTALL.INI").c_str());
    EXPECT_TRUE(boxes.shown().empty());
    // Here CDRoot is taken exactly as written to the configuration, not lower-cased.
    EXPECT_EQ(cd.path(), app.m_strCDRoot);
    EXPECT_EQ(cd.path() + L"\\INSTALL.EXE", app.m_strCDExePath);
    std::wstring left;
    EXPECT_FALSE(ReadConfigValue(L"CDRoot", left)) << "clean-up removes CDRoot";
}

TEST_F(StartUp, ProgramOnTheCDRelaunchesItsCopyFromTheTemporaryFolder)
{
    const std::wstring temp = SystemTempPath();
    const std::wstring copies[] = {temp + L"INSTALL.EXE", temp + L"INSTALL.CHM", temp + L"INSTALL2.CHM"};
    // Runs once with no switches and once with /sil, which must reach the relaunched copy
    // upper-cased.
    for (const wchar_t* commandLine : {L"", L"/sil"}) {
        TempFolder cd;
        TempFolder logs;
        // The probe copied in as INSTALL.EXE writes its command line to the log named by
        // CORVANE_PROBE_LOG.
        CopyFileW(BuiltProgramPath(L"test_probe.exe").c_str(), (cd / L"INSTALL.EXE").c_str(), FALSE);
        WriteFileBytes(cd / L"INSTALL.INI", kCatalogue);
        WriteFileBytes(cd / L"install.chm", "help");
        // The source files are made read-only so the test can check that the copies in the
        // temporary folder are not.
        for (const wchar_t* name : {L"INSTALL.EXE", L"INSTALL.INI", L"install.chm"})
            SetFileAttributesW((cd / name).c_str(), FILE_ATTRIBUTE_READONLY);
        std::wstring log = logs / L"probe.log";
        SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", log.c_str());

        ScriptedMessageBox boxes;
        CInstallApp app;
        Place(app, cd.path(), commandLine);
        EXPECT_FALSE(app.InitInstance());
        std::wstring started = ReadProbeLog(log);
        SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr);

        EXPECT_TRUE(boxes.shown().empty());
        std::wstring cdRoot;
        ASSERT_TRUE(ReadConfigValue(L"CDRoot", cdRoot));
        // The configuration keeps the lower-cased CD folder, while the app now uses the temporary
        // folder, without its trailing backslash, as its CD root.
        EXPECT_EQ(ToLowerCase(cd.path()), cdRoot);
        EXPECT_EQ(temp.substr(0, temp.size() - 1), app.m_strCDRoot);
        for (const std::wstring& copy : copies) {
            DWORD attributes = GetFileAttributesW(copy.c_str());
            ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << copy;
            EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY) << copy;
        }
        std::wstring expected = L"\"" + copies[0] + L"\"" + (*commandLine ? L" /SIL" : L"") + L"\n";
        EXPECT_EQ(expected, started);
        // Deleting the copies lets the second pass prove they are made again.
        for (const std::wstring& copy : copies)
            DeleteFileW(copy.c_str());
    }
}
