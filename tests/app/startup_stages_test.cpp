// The start-up stages that publish the CD, read the continuation, prepare the startup shortcut and
// the CD's environment, and clean up after the run.
#include "platform/config_registry.h"
#include "engine/continuation.h"
#include "engine/environment_file.h"
#include "app/install_app.h"
#include "engine/startup_shortcut.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/mode_flags.h"
#include "framework/text.h"
#include "platform/os_version.h"
#include "support/pending_renames.h"
#include "support/saved_config_value.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>

struct StartupStageAccess {
    static bool RunFromTemporaryFolder(CInstallApp& app) { return app.RunFromTemporaryFolder(); }
    static void PublishEnvironment(CInstallApp& app) { app.PublishEnvironment(); }
    static void ReadContinuation(CInstallApp& app) { app.ReadContinuation(); }
    static void LoadAutoInstallCatalogue(CInstallApp& app) { app.LoadAutoInstallCatalogue(); }
    static void PrepareRestartAndEnvironment(CInstallApp& app) { app.PrepareRestartAndEnvironment(); }
    static void CleanUp(CInstallApp& app) { app.CleanUp(); }
    static std::wstring StartingCDRoot(const CInstallApp& app) { return app.StartingCDRoot(); }
    static void RemoveLeftCopyFolders(const CInstallApp& app) { app.RemoveLeftCopyFolders(); }
};

namespace {

class StartupStages : public ::testing::Test {
protected:
    StartupStages()
    {
        app.m_nOSType = OSWin7_32;
        app.m_strExeName = L"INSTALL";
        app.m_strCDRoot = cd.path();
        app.m_strCDExePath = cd / L"INSTALL.EXE";
        app.m_strTempPath = temp.path() + L"\\";
        CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
    }
    ~StartupStages() override
    {
        DeleteStartupShortcut(app);
        SetEnvironmentVariableW(L"PATH", savedPath.c_str());
        Modes() = ModeFlags();
    }

    void AddItems(CInstallObjectArray& catalogue, int count)
    {
        for (int i = 0; i < count; ++i)
            catalogue.Add(std::make_unique<CInstallObject>());
    }

    bool ShortcutExists() const { return PathExists(StartupShortcutPath(app.m_nOSType)); }

    CInstallApp app;
    TempFolder cd{L"cd"};
    TempFolder temp{L"temp"};
    std::wstring savedPath = EnvironmentValue(L"PATH");
};

TEST_F(StartupStages, CatalogueSwitchesBeforeTheRelaunch)
{
    struct Case {
        bool silentMode, driveCMode, winpe;
        bool silent;
        const wchar_t* helpPath;
    } cases[] = {
        {true, false, true, true, L"c:\\cd\\install.chm"},
        {false, true, true, false, L"c:\\cd\\Install2.chm"},
    };
    for (const Case& c : cases) {
        SavedConfigValue saved(L"CDRoot");
        DeleteConfigValue(L"CDRoot");
        CInstallApp fresh;
        fresh.m_strHelpPath = L"c:\\cd\\install.chm";
        fresh.m_strAppDir = cd.path();
        fresh.m_strTempPath = temp.path() + L"\\";
        fresh.m_catalogue.WINPE = c.winpe;
        Modes().SilentMode = c.silentMode;
        Modes().DriveCMode = c.driveCMode;
        // Under WinPE the program runs where it is: no relaunch, no "CDRoot".
        EXPECT_TRUE(StartupStageAccess::RunFromTemporaryFolder(fresh));
        std::wstring cdRoot;
        EXPECT_FALSE(ReadConfigValue(L"CDRoot", cdRoot));
        EXPECT_EQ(c.silent, fresh.m_bSilent);
        EXPECT_EQ(c.helpPath, fresh.m_strHelpPath);
        Modes() = ModeFlags();
    }
}

// The copy in its own folder cannot delete itself: its files and the folder go at the next restart.
TEST_F(StartupStages, CleanUpOfTheCopyInItsOwnFolder)
{
    SavedConfigValue savedCDRoot(L"CDRoot");
    const std::wstring folder = temp / L"CRVINST.0000ABCD";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring files[] = {folder + L"\\INSTALL.EXE", folder + L"\\INSTALL.CHM", folder + L"\\INSTALL2.CHM"};
    for (const std::wstring& file : files)
        WriteFileBytes(file, "copy");
    app.m_strAppDir = folder;
    const std::wstring renames = PendingRenames();
    StartupStageAccess::CleanUp(app);
    const std::wstring after = PendingRenames();
    for (const std::wstring& file : files)
        EXPECT_EQ(CountOccurrences(renames, file) + 1, CountOccurrences(after, file)) << file;
    EXPECT_EQ(CountOccurrences(renames, folder) + 1, CountOccurrences(after, folder));
    // The folder is deleted after its files.
    const std::wstring upper = ToUpperCase(after);
    size_t lastFile = upper.rfind(ToUpperCase(files[2]));
    size_t folderEntry = upper.rfind(ToUpperCase(folder) + L'\0');
    ASSERT_NE(std::wstring::npos, lastFile);
    ASSERT_NE(std::wstring::npos, folderEntry);
    EXPECT_LT(lastFile, folderEntry);
}

// The relaunched copy takes its CD root from "CDRoot", whatever start-up found before.
TEST_F(StartupStages, RelaunchedCopyReadsItsCDRootBack)
{
    SavedConfigValue saved(L"CDRoot");
    for (const std::wstring& appDir : {temp.path(), temp / L"CRVINST.0000ABCD"}) {
        SCOPED_TRACE(appDir);
        WriteConfigValue(L"CDRoot", cd.path());
        CInstallApp copy;
        copy.m_strExeName = L"INSTALL";
        copy.m_strAppDir = appDir;
        copy.m_strTempPath = temp.path() + L"\\";
        copy.m_strCDRoot = appDir;  // as the catalogue's fall-back to its own folder leaves it
        copy.m_strCDExePath = appDir + L"\\INSTALL.EXE";
        EXPECT_TRUE(StartupStageAccess::RunFromTemporaryFolder(copy));
        EXPECT_EQ(cd.path(), copy.m_strCDRoot);
        EXPECT_EQ(cd / L"INSTALL.EXE", copy.m_strCDExePath);
    }
}

TEST_F(StartupStages, PublishesTheCDRootAndItsToolFolder)
{
    const std::wstring previous = EnvironmentValue(L"PATH");
    SavedConfigValue saved(L"AppPath");
    DeleteConfigValue(L"AppPath");
    StartupStageAccess::PublishEnvironment(app);
    std::wstring appPath;
    EXPECT_TRUE(ReadConfigValue(L"AppPath", appPath));
    EXPECT_EQ(cd.path(), appPath);
    EXPECT_EQ(cd.path() + L"\\BIN;" + previous, EnvironmentValue(L"PATH"));
}

TEST_F(StartupStages, OperatingSystemSetIsPublishedOnlyWhenAllFourKeysAreThere)
{
    const wchar_t* names[] = {L"AppPath", L"ThisOS", L"OperatingSystems", L"CDLabels", L"OSTagFile"};
    struct Case {
        const char* systemKeys;
        bool automatic;
        bool declared;
        std::vector<std::wstring> published;  // values of ThisOS, OperatingSystems, CDLabels, OSTagFile
    } cases[] = {
        {"ThisOS=Windows XP\r\nOperatingSystems=Windows XP,Windows 7 (32-bit)\r\nCDLabels=CRV_XP,CRV_W7\r\n"
         "OSTagFile=OSTAG.TXT\r\n",
         false, true, {L"Windows XP", L"Windows XP,Windows 7 (32-bit)", L"CRV_XP,CRV_W7", L"OSTAG.TXT"}},
        // The reading stops at the first missing key.
        {"ThisOS=Windows XP\r\nOperatingSystems=Windows XP\r\nOSTagFile=OSTAG.TXT\r\n", false, false,
         {L"Windows XP", L"Windows XP", L"", L""}},
        {"ThisOS=\r\nOperatingSystems=Windows XP\r\n", false, false, {L"", L"", L"", L""}},
        // A resumed run has made its choice already.
        {"ThisOS=Windows XP\r\nOperatingSystems=A\r\nCDLabels=B\r\nOSTagFile=C\r\n", true, false,
         {L"", L"", L"", L""}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<SavedConfigValue>> saved;
        for (const wchar_t* name : names) {
            saved.push_back(std::make_unique<SavedConfigValue>(name));
            DeleteConfigValue(name);
        }
        CInstallApp fresh;
        fresh.m_strCDRoot = cd.path();
        fresh.m_strCatalogPath = cd / L"INSTALL.INI";
        fresh.m_bAuto = c.automatic;
        WriteFileBytes(fresh.m_strCatalogPath, std::string("\r\n[System]\r\n") + c.systemKeys + "[ITEM]\r\nThisOS=x\r\n");
        StartupStageAccess::PublishEnvironment(fresh);
        SetEnvironmentVariableW(L"PATH", savedPath.c_str());
        EXPECT_EQ(c.declared, fresh.m_bOSSetDeclared) << c.systemKeys;
        for (size_t i = 0; i < 4; ++i) {
            std::wstring value;
            ReadConfigValue(names[i + 1], value);
            EXPECT_EQ(c.published[i], value) << c.systemKeys << " " << names[i + 1];
        }
        EXPECT_EQ(c.published[0], fresh.m_strThisOS);
        EXPECT_EQ(c.published[3], fresh.m_strOSTagFile);
    }
}

// The run that wrote the state resumes, in every mode, on the catalogue its queue indexes.
TEST_F(StartupStages, ResumedRunIsTheOneThatWroteTheStateAndItsQueueMustFit)
{
    AddItems(app.m_catalogue, 3);
    struct Case {
        const char* name;
        bool systemInstallMode;
        HistoryRun run;
        IndexList queue;
        ResumeRun expectedRun;
        IndexList expectedQueue;
    } cases[] = {
        {"applications", false, HistoryRun::Applications, {2, 0}, ResumeRun::Applications, {2, 0}},
        {"applications beyond the catalogue", false, HistoryRun::Applications, {2, 7}, ResumeRun::Refused, {}},
        {"applications on a CBCD CD", true, HistoryRun::Applications, {2, 0}, ResumeRun::Applications, {2, 0}},
        // The custom run resumes on its catalogue copy, which is not there.
        {"custom without its copy", true, HistoryRun::Custom, {2, 0}, ResumeRun::Refused, {}},
    };
    app.m_bAuto = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modes().CBCDMode = c.systemInstallMode;
        ResumeState state;
        state.run = c.run;
        state.queue = c.queue;
        state.position = 1;
        ASSERT_TRUE(WriteContinueFile(app, state));
        StartupStageAccess::ReadContinuation(app);
        EXPECT_TRUE(app.m_bResumed);
        EXPECT_EQ(c.expectedRun, app.m_resumeRun);
        EXPECT_EQ(c.expectedQueue, app.m_arrContinue);
        EXPECT_EQ(c.expectedQueue.empty() ? 0 : 1, app.m_nContinueValue);
    }
}

// The silent CTO run resumes on the automatic-install catalogue, not on the catalogue copy: its
// queue is fitted to the catalogue it will actually use.
TEST_F(StartupStages, SilentRunFitsItsQueueToTheAutomaticInstallCatalogue)
{
    const CatalogueEnvironment savedEnvironment = CatalogueEnv();
    auto item = [](const wchar_t* name) {
        return std::wstring(L"[") + name + L"]\r\nTitle=" + name + L"\r\nLevel=1\r\nFactory=yes\r\nMinimum=no\r\n"
               L"Reboot=no\r\nManualPath=APP\r\nManualCommand=SETUP.EXE\r\n";
    };
    const std::wstring system = L"[System]\r\nModelName=X\r\nModelID=X100\r\nTempInstallPath=C:\\KTLXTMP\r\n"
                                L"SupportCTO=1\r\n";
    app.m_strCatalogPath = cd / L"INSTALL.INI";
    WriteFileBytes(app.m_strCatalogPath, Utf16Bytes(system + item(L"A") + item(L"B") + item(L"C")));
    CatalogueEnv().catalogPath = app.m_strCatalogPath;
    CatalogueEnv().tempPath = app.m_strTempPath;
    app.m_bAuto = true;
    app.m_bSilent = true;
    struct Case {
        IndexList queue;
        ResumeRun expectedRun;
        IndexList expectedQueue;
    } cases[] = {
        {{2, 0}, ResumeRun::Silent, {2, 0}},  // the copy holds one item; the catalogue of the run holds three
        {{5, 0}, ResumeRun::Refused, {}},
    };
    for (const Case& c : cases) {
        Modes().CTOMode = true;
        WriteFileBytes(temp / L"INSTALL.INI", Utf16Bytes(system + item(L"0")));
        ResumeState state;
        state.run = HistoryRun::Silent;
        state.queue = c.queue;
        state.position = 1;
        ASSERT_TRUE(WriteContinueFile(app, state));
        StartupStageAccess::ReadContinuation(app);
        StartupStageAccess::LoadAutoInstallCatalogue(app);
        EXPECT_EQ(3u, app.m_autoInstallCatalogue.GetSize());
        EXPECT_EQ(c.expectedRun, app.m_resumeRun);
        EXPECT_EQ(c.expectedQueue, app.m_arrContinue);
        EXPECT_EQ(c.expectedQueue.empty() ? 0 : 1, app.m_nContinueValue);
        app.m_autoInstallCatalogue = CInstallObjectArray();
        app.m_continuationCatalogue = CInstallObjectArray();
    }
    CatalogueEnv() = savedEnvironment;
}

// The wizard removes the shortcut before it shows, so only a run without it gets one here.
TEST_F(StartupStages, ShortcutForARunWithoutTheWizardUnlessCustomAndTheCDsEnvironment)
{
    WriteFileBytes(cd / L"BIN\\CENV.BAT", Utf16Bytes(L"set CENV_STAGE=applied\r\n"));
    struct Case {
        bool custom, automatic, shortcut;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "custom " << c.custom << ", automatic " << c.automatic);
        SetEnvironmentVariableW(L"CENV_STAGE", nullptr);
        app.m_bCustom = c.custom;
        app.m_bAuto = c.automatic;
        StartupStageAccess::PrepareRestartAndEnvironment(app);
        EXPECT_EQ(c.shortcut, ShortcutExists());
        EXPECT_EQ(L"applied", EnvironmentValue(L"CENV_STAGE"));
        DeleteStartupShortcut(app);
    }
    SetEnvironmentVariableW(L"CENV_STAGE", nullptr);
}

// A file of the program's name in the temporary folder is not this run's (its copy lives in a
// folder of its own): the clean-up leaves it alone.
TEST_F(StartupStages, CleanUpKeepsTheShortcutOnlyForAPendingRestart)
{
    const std::wstring copy = temp / L"INSTALL.EXE";
    SavedConfigValue savedCDRoot(L"CDRoot");
    for (bool restartInitiated : {false, true}) {
        SCOPED_TRACE(restartInitiated);
        WriteFileBytes(copy, "copy");
        WriteConfigValue(L"CDRoot", cd.path());
        ASSERT_TRUE(CreateStartupShortcut(app, app));
        app.m_bRestartInitiated = restartInitiated;
        size_t pendingBefore = CountOccurrences(PendingRenames(), copy);
        StartupStageAccess::CleanUp(app);
        EXPECT_EQ(restartInitiated, ShortcutExists());
        std::wstring cdRoot;
        EXPECT_FALSE(ReadConfigValue(L"CDRoot", cdRoot));
        EXPECT_EQ(pendingBefore, CountOccurrences(PendingRenames(), copy));
        DeleteStartupShortcut(app);
    }
}

// "CDRoot" names the CD only for the relaunched copy in its own folder; any other start was left
// the value by a copy killed before its clean-up, and must neither use it nor leave it.
TEST_F(StartupStages, OnlyTheRelaunchedCopyTakesItsCDRootFromTheRegistry)
{
    SavedConfigValue saved(L"CDRoot");
    struct Case {
        std::wstring appDir;
        std::wstring cdRoot;
        bool valueKept;
    } cases[] = {
        {temp / L"CRVINST.0123456789ABCDEF", cd.path(), true},
        {L"D:\\CD", L"D:\\CD", false},
        {L"\\\\server\\share\\q100", L"\\\\server\\share\\q100", false},
        {temp / L"CRVINST.0123456789ABCDEF\\SUB", temp / L"CRVINST.0123456789ABCDEF\\SUB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appDir);
        WriteConfigValue(L"CDRoot", cd.path());
        app.m_strAppDir = c.appDir;
        EXPECT_EQ(c.cdRoot, StartupStageAccess::StartingCDRoot(app));
        std::wstring value;
        EXPECT_EQ(c.valueKept, ReadConfigValue(L"CDRoot", value));
    }
}

// Copy folders of runs that no longer run go at the next start, with the files a relaunch puts
// there; a running copy's folder (its program file held open) and this start's own stay, and so
// does what someone else put into a folder.
TEST_F(StartupStages, LeftCopyFoldersOfEndedRunsGo)
{
    const std::wstring left = temp / L"CRVINST.00000000DEADBEEF", running = temp / L"CRVINST.1111111111111111",
                       own = temp / L"CRVINST.2222222222222222", foreign = temp / L"CRVINST.3333333333333333";
    for (const std::wstring& folder : {left, running, own, foreign}) {
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const wchar_t* name : {L"\\INSTALL.EXE", L"\\INSTALL.CHM", L"\\INSTALL2.CHM"})
            WriteFileBytes(folder + name, "copy");
    }
    WriteFileBytes(foreign + L"\\VERSION.DLL", "someone else's");
    HANDLE held = CreateFileW((running + L"\\INSTALL.EXE").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    app.m_strAppDir = own;
    StartupStageAccess::RemoveLeftCopyFolders(app);
    EXPECT_FALSE(FolderExists(left));
    EXPECT_TRUE(FileExists(running + L"\\INSTALL.EXE"));
    EXPECT_TRUE(FileExists(own + L"\\INSTALL.EXE"));
    EXPECT_TRUE(FileExists(foreign + L"\\VERSION.DLL"));
    EXPECT_FALSE(FileExists(foreign + L"\\INSTALL.EXE"));
    CloseHandle(held);
}

// The relaunch starts the copy only from a folder that holds exactly the files it copied, each
// with its source's bytes.
TEST(RelaunchFolder, HoldsExactlyTheFilesCopied)
{
    TempFolder folder;
    const std::vector<CopiedFile> copied = {{folder / L"INSTALL.EXE", "program"}, {folder / L"INSTALL.CHM", "help"}};
    struct Case {
        const char* name;
        std::function<void()> change;
        bool holds;
    } cases[] = {
        {"as copied", [] {}, true},
        {"a file added", [&] { WriteFileBytes(folder / L"VERSION.DLL", "planted"); }, false},
        {"a copy changed", [&] { WriteFileBytes(folder / L"INSTALL.EXE", "progran"); }, false},
        {"a copy grown", [&] { WriteFileBytes(folder / L"INSTALL.CHM", "help+"); }, false},
        {"a copy missing", [&] { DeleteFileW((folder / L"INSTALL.CHM").c_str()); }, false},
        {"a folder added", [&] { CreateDirectoryW((folder / L"SUB").c_str(), nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CopiedFile& file : copied)
            WriteFileBytes(file.path, file.bytes);
        c.change();
        EXPECT_EQ(c.holds, CopyFolderHoldsExactly(folder.path(), copied));
        DeleteFileW((folder / L"VERSION.DLL").c_str());
        RemoveDirectoryW((folder / L"SUB").c_str());
    }
}

} // namespace
