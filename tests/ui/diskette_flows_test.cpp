// The diskette and WinPE preparation flows, run on records set up as start-up leaves them, with a
// folder of the prefix as the diskette in drive A: and the CD's FLOPPREP.EXE.
#include "engine/restart_step.h"
#include "catalogue/mode_flags.h"
#include "engine/system_install_runs.h"
#include "framework/overrides.h"
#include "framework/win_app.h"
#include "platform/environment.h"
#include "ui/oem_id_notice.h"
#include "platform/os_version.h"
#include "resources/diskette_ids.h"
#include "resources/string_ids.h"
#include "scripts/catalogue_writer.h"
#include "scripts/copy_install_script.h"
#include "ui/diskette_dialogs.h"
#include "ui/diskette_flows.h"
#include "scripts/preboot_scripts.h"
#include "scripts/script_test_support.h"
#include "support/cd_tools_log.h"
#include "support/removable_drive.h"
#include "support/scripted_message_box.h"
#include "support/window_driver.h"

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <map>

namespace {

// Put in Overrides().exitWindowsEx around RestartStep; it reports success and does nothing else.
BOOL WINAPI AcceptExitWindows(UINT, DWORD) { return TRUE; }

// The records the flows and the restart dialog are handed, held together as the application
// object holds them; as the current application it gives every window the program's title.
class FlowApp : public CWinApp, public StartRecord, public MachineRecord, public OfferRecord, public RestartPlan {
public:
    // Returning false marks the application as not started; the object is only used as the current
    // application and as the four records.
    bool InitInstance() override { return false; }
};

// The exact bytes every tag file the flows write is expected to hold.
const std::string kTagBytes("\x31\x30\x00\x00", 4);
// The same folder as the catalogue's TempInstallPath set in FillCatalogue.
const wchar_t kWorkFolder[] = L"C:\\KTLXTMP";

using FolderContent = std::map<std::wstring, std::string>;

// The files directly in `folder`, by name, with their bytes.
FolderContent FilesIn(const std::wstring& folder)
{
    // A std::map orders the names by UTF-16 code unit, so upper-case names come before lower-case
    // ones, as in "WINXP.TAG" before "fat32.tag".
    FolderContent files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that does not exist gives an empty result.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        // Subfolders are skipped, so only files at the top level are listed.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files[found.cFileName] = ReadFileBytes(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

void EmptyFolder(const std::wstring& folder)
{
    // Deletes files only; a subfolder put in a file's place survives and has to be removed by the
    // test itself.
    for (const auto& file : FilesIn(folder))
        DeleteFileW((folder + L"\\" + file.first).c_str());
}

std::vector<std::wstring> Names(const FolderContent& files)
{
    // Names in the map's order, which is the order the expected lists below are written in.
    std::vector<std::wstring> names;
    for (const auto& file : files)
        names.push_back(file.first);
    return names;
}

bool ProgramRunning(const wchar_t* exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool running = false;
    // The name match ignores case and the loop ends at the first match.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !running; more = Process32NextW(snapshot, &entry))
        running = _wcsicmp(entry.szExeFile, exeName) == 0;
    CloseHandle(snapshot);
    return running;
}

int FloppyPrepRuns()
{
    int runs = 0;
    // A run counts only once it has put a line in the CD tools log; a run ended before that is not
    // counted.
    for (const std::wstring& line : CdToolsLogLines())
        runs += line.find(L"FLOPPREP.EXE") != std::wstring::npos;
    return runs;
}

// The title every window of the program carries.
const std::wstring& AppTitle()
{
    // Loaded once and kept for every later call.
    static const std::wstring title = ResourceString(IDS_APP_TITLE);
    return title;
}

// The program's dialog of this title that holds control `id`.
HWND WaitForDialogWith(int id)
{
    HWND found = nullptr;
    WaitUntil([&] {
        // "#32770" is the window class of standard dialogs. The progress window and the restart
        // dialog share the program's title, so the control id decides which one is meant.
        found = FindWindowW(L"#32770", AppTitle().c_str());
        return found && IsWindowVisible(found) && FindControl(found, id);
    });
    return found;
}

// The user's answer in the restart dialog, after looking at it.
void ChooseInRestartDialog(int button, const std::wstring& screenshot = L"")
{
    // The restart dialog is the one holding IDC_RESTART_EXIT.
    HWND dialog = WaitForDialogWith(IDC_RESTART_EXIT);
    ASSERT_TRUE(dialog);
    // An empty name means no screenshot is saved.
    if (!screenshot.empty()) {
        EXPECT_TRUE(SaveScreenshotWhenPainted(dialog, screenshot));
    }
    ASSERT_TRUE(PressButton(dialog, button));
    // Waiting for the dialog to go keeps the session from ending while the flow is still closing
    // it.
    EXPECT_TRUE(WaitForWindowGone(dialog));
}

class DisketteFlows : public ::testing::Test {
protected:
    DisketteFlows()
    {
        // The fixture sets up the records as start-up leaves them: title, CD root, temp path,
        // Windows XP, and a model.
        app.m_strTitle = AppTitle();
        app.m_strCDRoot = cd.path();
        app.m_strTempPath = SystemTempPath();
        app.m_nOSType = OSWinXP;
        app.m_strModel = L"Corvane X100";
        // The flows run the tools from the CD's BIN folder, so the built FLOPPREP.EXE and
        // PRIOA.EXE are copied there.
        CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
        for (const wchar_t* tool : {L"FLOPPREP.EXE", L"PRIOA.EXE"})
            CopyFileW(BuiltProgramPath(tool).c_str(), (cd.path() + L"\\BIN\\" + tool).c_str(), FALSE);
        // FLOPPREP.EXE succeeds by default; single tests change this with SetFloppyPrep.
        SetFloppyPrep(0);
        FillCatalogue(app.m_catalogue);
        // A diskette used before: preparing it formats it.
        WriteFileBytes(floppy / L"OLD.TXT", "old");
        // Clearing the log makes FloppyPrepRuns count only this test's runs.
        ClearCdToolsLog();
        RemoveWinPEFiles();
    }
    ~DisketteFlows() override
    {
        // Moves the current directory out of the test folders before the TempFolder members are
        // destroyed after this body.
        SetCurrentDirectoryW(SystemTempPath().c_str());
        // Mode flags are global, so they are reset for the tests that follow.
        Modes() = ModeFlags();
        ClearCdToolsLog();
        RemoveWinPEFiles();
    }

    // A chosen item with a static detection, whose installer is the one file it copies from disk 1.
    static void AddChosenItem(CInstallObjectArray& c, const wchar_t* title, int level, const wchar_t* detectCommand,
                              const wchar_t* path, const wchar_t* installer)
    {
        // AddItem hands the new item to the lambda to fill in.
        AddItem(c, [&](CInstallObject& i) {
            i.Title = title;
            i.Level = level;
            i.Detect = DetectModeStatic;
            i.DetectCommand = detectCommand;
            i.AutoPath = path;
            i.AutoCommand = installer;
            i.AutoDisk = L"1";
            i.AutoFiles = {installer};
            i.MinimumSelected = true;
        });
    }

    static void FillCatalogue(CInstallObjectArray& c)
    {
        // The catalogue the writers turn into the diskette's files; Partitions = 2 shows up in
        // SETPART.BAT as "@set PARTITIONS=2".
        c.InstallVersion = L"1.07";
        c.InstallStart = L"5";
        c.TempInstallPath = L"C:\\KTLXTMP";
        c.Partitions = 2;
        c.MachineSupported = true;
        c.ModelName = L"Corvane X100 Series";
        AddChosenItem(c, L"Chipset", 1, L"DETECT.EXE", L"APPS\\CHIPSET", L"SETUP.BAT");
        AddChosenItem(c, L"Video", 6, L"VDETECT.EXE", L"APPS\\VIDEO", L"SETUP.EXE");
        // An item without MinimumSelected, a detection or disk fields, for contrast with the two
        // chosen items.
        AddItem(c, [](CInstallObject& i) {
            i.Title = L"Not chosen";
            i.Level = 7;
            i.AutoPath = L"APPS\\OTHER";
            i.AutoCommand = L"SETUP.EXE";
        });
    }

    void SetFloppyPrep(int exitCode, int runMilliseconds = 0)
    {
        // Writes FLOPPREP.INI beside the tool on the CD with the exit code it must give and how
        // long it must run; SetFloppyPrep(0, 30000) keeps a run going long enough for a test to
        // cancel it.
        WriteFileBytes(cd / L"BIN\\FLOPPREP.INI", "[FLOPPREP]\r\nExitCode=" + std::to_string(exitCode) +
                                                      "\r\nRunMilliseconds=" + std::to_string(runMilliseconds) +
                                                      "\r\n");
    }

    static void RemoveWinPEFiles()
    {
        // Removes the WinPE tags on drive C: and empties the work folder, so each case starts
        // without them.
        for (const wchar_t* name : {L"C:\\FAT32.TAG", L"C:\\WINXP.TAG"})
            DeleteFileW(name);
        EmptyFolder(kWorkFolder);
    }

    // What the writers themselves produce for the main catalogue, in a fresh target folder.
    FolderContent WritersOutput(const std::wstring& folder)
    {
        // Emptying `folder` first means the result holds only what the four writers produce; each
        // of them must report 1.
        EmptyFolder(folder);
        const CInstallObjectArray& c = app.m_catalogue;
        EXPECT_EQ(1, WriteDisketteCatalogue(c, 0, app.m_bWriteCatalogue));
        EXPECT_EQ(1, WriteDetectionScript(c, 0));
        EXPECT_EQ(1, WritePartitionScript(c));
        EXPECT_EQ(1, MarkVersionScript(c, 0));
        return FilesIn(folder);
    }

    std::string InstallScriptAsWritten(int bitness)
    {
        // The old script is deleted first, so the bytes returned are only what this write
        // produced. Callers read the flow's own script before calling this.
        DeleteFileW(L"C:\\KTLXTMP\\COPYINST32.BAT");
        EXPECT_EQ(1, WriteCopyInstallScript(app.m_catalogue, 0, bitness, app.m_bCustom));
        return ReadFileBytes(L"C:\\KTLXTMP\\COPYINST32.BAT");
    }

    // The single FlowApp serves as all four records the flows take.
    DisketteFlowRecords Records() { return {app, app, app, app}; }

    TempFolder cd{L"cd"};
    TempFolder floppy{L"floppy"};
    // Members are built in order, so `floppy` exists before the drive is pointed at its path, and
    // `app` is destroyed first.
    RemovableDriveA drive{floppy.path()};
    FlowApp app;
};

TEST_F(DisketteFlows, CustomDisketteHoldsTheTagsCatalogueAndScriptsThenRestartsFromIt)
{
    struct Case {
        int osCode;
        const wchar_t* osTagFile;
        int button;
        std::vector<std::wstring> files;
        int restartMode;
        int bootDevice;
        std::vector<std::wstring> restartLog;  // what the restart step then makes the CD's tool do
    } cases[] = {
        {OSWinXP, L"WINXP.TAG", IDC_RESTART_INSTALL,
         {L"BVER.BAT", L"DETECT.BAT", L"INSTALL.INI", L"SETPART.BAT", L"WINXP.TAG", L"fat32.tag", L"fdd.tag"},
         RestartRequested, BootDeviceDiskette, {L"PRIOA.EXE /C 1", L"boot device: diskette drive"}},
        // Windows NT 4 cannot take FAT32 partitions; no operating-system set, no tag for it.
        {OSWinNT, L"", IDC_RESTART_EXIT,
         {L"BVER.BAT", L"DETECT.BAT", L"INSTALL.INI", L"SETPART.BAT", L"fdd.tag"}, RestartNone, BootDeviceNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "OS " << c.osCode);
        // The fixture's app persists across cases, so every field a case relies on is set again
        // here.
        app.m_nOSType = c.osCode;
        app.m_strOSTagFile = c.osTagFile;
        app.m_nInstallType = InstallBuilder;
        app.m_nRestartMode = RestartByCommandLine;
        app.m_nBootDevice = BootDeviceNone;
        // A stale BVER.BAT; the comparison below shows it was replaced after formatting.
        WriteFileBytes(floppy / L"BVER.BAT", "left from before");
        // OK answers Install's restart notice; with Exit no box is expected.
        ScriptedMessageBox boxes({IDOK});
        int result = 0;
        {
            // The session chooses the case's button while the flow runs on this thread.
            UserSession user([&] { ChooseInRestartDialog(c.button); });
            result = PrepareCustomDiskette(Records());
        }
        EXPECT_EQ(1, result);
        EXPECT_EQ(c.restartMode, app.m_nRestartMode);
        EXPECT_EQ(c.bootDevice, app.m_nBootDevice);
        EXPECT_EQ(1, FloppyPrepRuns());

        FolderContent onDiskette = FilesIn(floppy.path());
        // The expected lists follow the map's ordering, upper-case names first.
        EXPECT_EQ(c.files, Names(onDiskette));
        for (const auto& file : onDiskette) {
            // Only the tag files are compared byte for byte; the others are checked against the
            // writers below.
            if (file.first.find(L".tag") != std::wstring::npos || file.first.find(L".TAG") != std::wstring::npos) {
                EXPECT_EQ(kTagBytes, file.second) << file.first;
            }
        }
        EXPECT_EQ(Utf16Bytes(L"@set PARTITIONS=2\r\n"), onDiskette[L"SETPART.BAT"]);
        EXPECT_EQ(Utf16Bytes(L"@echo Custom\r\n"), onDiskette[L"BVER.BAT"]);  // the diskette was formatted
        // Read before InstallScriptAsWritten, which deletes and rewrites this file.
        const std::string script = ReadFileBytes(L"C:\\KTLXTMP\\COPYINST32.BAT");
        EXPECT_FALSE(script.empty());
        // The diskette flow is expected to write the script with bitness 0; the WinPE flow uses
        // 32.
        EXPECT_EQ(InstallScriptAsWritten(0), script);
        // WritersOutput empties the diskette folder; the comparison uses the copy taken in
        // onDiskette.
        const FolderContent written = WritersOutput(floppy.path());
        for (const wchar_t* name : {L"INSTALL.INI", L"DETECT.BAT", L"SETPART.BAT", L"BVER.BAT"})
            EXPECT_EQ(written.at(name), onDiskette[name]) << name;

        // Install showed the restart notice once; Exit shows nothing.
        const bool installed = c.button == IDC_RESTART_INSTALL;
        // Install shows exactly one restart notice, Exit none.
        ASSERT_EQ(installed ? 1u : 0u, boxes.shown().size());
        if (installed) {
            EXPECT_EQ(BuildOEMIDNotice(app, true), boxes.shown()[0].text);
            EXPECT_EQ(UINT(MB_OKCANCEL), boxes.shown()[0].buttons());
            EXPECT_EQ(UINT(MB_ICONINFORMATION), boxes.shown()[0].icon());
        }

        // The choice reaches the restart step.
        ClearCdToolsLog();
        // NoSciMode and the ExitWindowsEx override are set only around RestartStep and restored at
        // once, so later cases and tests see the real ones.
        Modes().NoSciMode = true;
        Overrides().exitWindowsEx = AcceptExitWindows;
        RestartStep(app, app, app, app);
        Overrides().exitWindowsEx = RealOverrides().exitWindowsEx;
        Modes().NoSciMode = false;
        std::vector<std::wstring> log = CdToolsLogLines();
        if (c.restartLog.empty()) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(1u, log.size());
            // The logged line must start with the tool's full path on the CD, its arguments and "
            // [", and must name the boot device somewhere after.
            EXPECT_EQ(0u, log[0].find(cd.path() + L"\\BIN\\" + c.restartLog[0] + L" ["));
            EXPECT_NE(std::wstring::npos, log[0].find(c.restartLog[1]));
        }
        ClearCdToolsLog();
        // Empties the diskette for the next case, which writes BVER.BAT again.
        EmptyFolder(floppy.path());
    }
}

TEST_F(DisketteFlows, RestoreAndReinstallDisketteHoldOnlyTheirTags)
{
    struct Case {
        int installType;
        const wchar_t* osTagFile;
        std::vector<std::wstring> files;
    } cases[] = {
        {InstallRestore, L"", {L"fdd.tag"}},
        {InstallReinstall, L"", {L"fdd.tag", L"res.tag"}},
        {InstallReinstall, L"WINXP.TAG", {L"WINXP.TAG", L"fdd.tag", L"res.tag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.installType << ", OS tag " << c.osTagFile);
        // OLD.TXT is put back in every case; its absence afterwards shows that the diskette was
        // formatted.
        WriteFileBytes(floppy / L"OLD.TXT", "old");
        app.m_nInstallType = c.installType;
        app.m_strOSTagFile = c.osTagFile;
        ScriptedMessageBox boxes({IDOK});
        int result = 0;
        {
            UserSession user([&] { ChooseInRestartDialog(IDC_RESTART_INSTALL); });
            result = PrepareBootDiskette(Records());
        }
        EXPECT_EQ(1, result);
        EXPECT_EQ(RestartRequested, app.m_nRestartMode);
        EXPECT_EQ(BootDeviceDiskette, app.m_nBootDevice);
        FolderContent onDiskette = FilesIn(floppy.path());
        EXPECT_EQ(c.files, Names(onDiskette));
        // Every file these diskettes get is a tag, so every one must hold the tag bytes.
        for (const auto& file : onDiskette)
            EXPECT_EQ(kTagBytes, file.second) << file.first;
        EmptyFolder(floppy.path());
    }
}

TEST_F(DisketteFlows, BootDisketteIsNotNeededWhenTheCDsToolSetsTheBootDevice)
{
    struct Case {
        bool asus;
        int osCode;
        bool diskette;  // the diskette is prepared
    } cases[] = {
        {true, OSWinXP, false},
        {true, OSWin7_64, false},
        // Windows 98 has no boot tool support from this program: the diskette is still made.
        {true, OSWin98, true},
        {false, OSWinXP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Asus " << c.asus << ", OS " << c.osCode);
        Modes().AsusMode = c.asus;
        app.m_nOSType = c.osCode;
        app.m_nInstallType = InstallRestore;
        app.m_nRestartMode = RestartNone;
        app.m_nBootDevice = BootDeviceNone;
        ScriptedMessageBox boxes({IDOK});
        int result = 0;
        {
            UserSession user([&] {
                // When no diskette is prepared no restart dialog appears, so the session does
                // nothing.
                if (c.diskette)
                    ChooseInRestartDialog(IDC_RESTART_INSTALL);
            });
            result = PrepareBootDiskette(Records());
        }
        EXPECT_EQ(1, result);
        // A restart is requested in every case; only the boot device differs, CD when the diskette
        // is skipped.
        EXPECT_EQ(RestartRequested, app.m_nRestartMode);
        EXPECT_EQ(c.diskette ? BootDeviceDiskette : BootDeviceCD, app.m_nBootDevice);
        EXPECT_EQ(c.diskette ? 1 : 0, FloppyPrepRuns());
        EXPECT_EQ(c.diskette, PathExists(floppy / L"fdd.tag"));
        ClearCdToolsLog();
        EmptyFolder(floppy.path());
    }
}

TEST_F(DisketteFlows, WinPEPreparationFillsTheWorkFolderAndTheSystemDrive)
{
    // WINPE sends the custom preparation to drive C: and the work folder instead of the diskette.
    app.m_catalogue.WINPE = true;
    app.m_nInstallType = InstallBuilder;
    app.m_strOSTagFile = L"WINXP.TAG";
    app.m_nRestartMode = RestartByCommandLine;
    // No answers are scripted, because no box is expected.
    ScriptedMessageBox boxes;
    EXPECT_EQ(1, PrepareCustomWinPE(Records()));
    EXPECT_TRUE(boxes.shown().empty());  // no restart dialog under WinPE
    EXPECT_EQ(RestartByCommandLine, app.m_nRestartMode);
    EXPECT_EQ(0, FloppyPrepRuns());
    // Both tags land in the root of drive C: rather than on A:.
    EXPECT_EQ(kTagBytes, ReadFileBytes(L"C:\\FAT32.TAG"));
    EXPECT_EQ(kTagBytes, ReadFileBytes(L"C:\\WINXP.TAG"));
    FolderContent work = FilesIn(kWorkFolder);
    EXPECT_EQ((std::vector<std::wstring>{L"BVER.BAT", L"COPYINST32.BAT", L"DETECT.BAT", L"INSTALL.INI",
                                         L"SETPART.BAT"}),
              Names(work));
    EXPECT_EQ((FolderContent{{L"OLD.TXT", "old"}}), FilesIn(floppy.path()));  // the diskette is not touched
    const std::string script = work[L"COPYINST32.BAT"];
    // Under WinPE the install script is written with bitness 32.
    EXPECT_EQ(InstallScriptAsWritten(32), script);
    // The work folder's contents are already copied in `work` before WritersOutput empties it.
    FolderContent written = WritersOutput(kWorkFolder);
    for (const wchar_t* name : {L"INSTALL.INI", L"DETECT.BAT", L"SETPART.BAT", L"BVER.BAT"})
        EXPECT_EQ(written.at(name), work[name]) << name;

    // On Windows NT 4 no FAT32 tag; a refused file stops the preparation without a restart.
    RemoveWinPEFiles();
    app.m_nOSType = OSWinNT;
    // A folder in SETPART.BAT's place makes the file impossible to create; Cancel in the prompt
    // ends the flow.
    CreateDirectoryW(L"C:\\KTLXTMP\\SETPART.BAT", nullptr);
    ScriptedMessageBox refused({IDCANCEL});
    EXPECT_EQ(0, PrepareCustomWinPE(Records()));
    // Removed at once, so later cleanup can empty the work folder.
    RemoveDirectoryW(L"C:\\KTLXTMP\\SETPART.BAT");
    EXPECT_EQ(RestartNone, app.m_nRestartMode);
    EXPECT_FALSE(PathExists(L"C:\\FAT32.TAG"));
    ASSERT_EQ(1u, refused.shown().size());
    EXPECT_EQ(Format(ResourceString(IDS_FILE_CREATE_FAILED), std::wstring(L"C:\\KTLXTMP\\SETPART.BAT")),
              refused.shown()[0].text);
    // SETPART.BAT and BVER.BAT are absent; the files written before the failure stay.
    EXPECT_EQ((std::vector<std::wstring>{L"COPYINST32.BAT", L"DETECT.BAT", L"INSTALL.INI"}), Names(FilesIn(kWorkFolder)));
}

TEST_F(DisketteFlows, FloppyPrepFailureIsRetriedOrGivenUp)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        std::function<void()> before;       // the machine as the flow finds it
        std::function<void()> fixOnRetry;   // what the user does before pressing Retry
        int result;
        int runs;
    } cases[] = {
        {"fails once, then succeeds", {IDRETRY}, [&] { SetFloppyPrep(1); }, [&] { SetFloppyPrep(0); }, 1, 2},
        {"no diskette until the user inserts one", {IDRETRY}, [&] { drive.Eject(); }, [&] { drive.Insert(); }, 1, 2},
        {"fails, the user gives up", {IDCANCEL}, [&] { SetFloppyPrep(3); }, [] {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        app.m_nInstallType = InstallRestore;
        app.m_nRestartMode = RestartByCommandLine;
        // The prompt gets the case's answer; any later box, such as the restart notice, gets OK.
        ScriptedMessageBox boxes(c.answers, IDOK);
        // The repair runs before the first answer is given, so a Retry finds a working tool or an
        // inserted diskette.
        boxes.BeforeAnswer([&](size_t index) {
            if (index == 0)
                c.fixOnRetry();
        });
        int result = -1;
        {
            UserSession user([&] {
                // Only a successful flow reaches the restart dialog; Exit there leaves the restart
                // mode at RestartNone.
                if (c.result)
                    ChooseInRestartDialog(IDC_RESTART_EXIT);
            });
            result = PrepareBootDiskette(Records());
        }
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(RestartNone, app.m_nRestartMode);
        EXPECT_EQ(c.runs, FloppyPrepRuns());
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(ResourceString(IDS_BOOT_DISKETTE_FAILED), boxes.shown()[0].text);
        EXPECT_EQ(UINT(MB_RETRYCANCEL), boxes.shown()[0].buttons());
        EXPECT_EQ(UINT(MB_ICONEXCLAMATION), boxes.shown()[0].icon());
        // fdd.tag exists only when the preparation finished.
        EXPECT_EQ(c.result == 1, PathExists(floppy / L"fdd.tag"));
        EXPECT_FALSE(FindWindowW(L"#32770", AppTitle().c_str()));  // the progress window is closed
        // Resets the tool's exit code for the next case, since a case may have left it failing.
        SetFloppyPrep(0);
        ClearCdToolsLog();
        EmptyFolder(floppy.path());
    }
}

TEST_F(DisketteFlows, CancelConfirmedWhileFloppyPrepRunsEndsItAndWritesNoTag)
{
    struct Way {
        const char* name;
        std::function<bool(HWND)> cancel;
    } ways[] = {
        {"Cancel button", [](HWND progress) { return PressButton(progress, IDCANCEL); }},
        // Escape reaches the window through the flow's own message loop.
        {"Escape key",
         [](HWND progress) {
             HWND button = FindControl(progress, IDCANCEL);
             // Both key messages go to the Cancel button, and the flow's own message loop must
             // turn them into a cancel.
             return PostMessageW(button, WM_KEYDOWN, VK_ESCAPE, 0) && PostMessageW(button, WM_KEYUP, VK_ESCAPE, 0);
         }},
    };
    // A 30-second run gives the session time to cancel while the tool is still working.
    SetFloppyPrep(0, 30000);
    app.m_nInstallType = InstallBuilder;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        app.m_nRestartMode = RestartByCommandLine;
        // OK answers the stop question, which confirms the cancel.
        ScriptedMessageBox boxes({IDOK});
        int result = -1;
        bool progressGone = false;
        {
            UserSession user([&] {
                HWND progress = WaitForDialogWith(IDCANCEL);
                ASSERT_TRUE(progress);
                // Cancel is pressed only once the tool's process is seen, so the cancel lands
                // during the run.
                EXPECT_TRUE(WaitUntil([] { return ProgramRunning(L"FLOPPREP.EXE"); }));
                EXPECT_TRUE(SaveScreenshotWhenPainted(progress, L"diskette_progress"));
                ASSERT_TRUE(way.cancel(progress));
                // Kept in a variable, because the check runs on this thread after the session has
                // ended.
                progressGone = WaitForWindowGone(progress);
            });
            result = PrepareCustomDiskette(Records());
        }
        EXPECT_EQ(0, result);
        EXPECT_TRUE(progressGone);
        EXPECT_EQ(RestartNone, app.m_nRestartMode);
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(ResourceString(IDS_CONFIRM_EXIT), boxes.shown()[0].text);
        EXPECT_EQ(UINT(MB_OKCANCEL), boxes.shown()[0].buttons());
        EXPECT_EQ(UINT(MB_ICONQUESTION), boxes.shown()[0].icon());
        // The tool, set to run for 30 seconds, must be gone within 3, so the cancel has to end it.
        EXPECT_TRUE(WaitUntil([] { return !ProgramRunning(L"FLOPPREP.EXE"); }, 3000));
        EXPECT_EQ(0, FloppyPrepRuns());  // it never finished
        // OLD.TXT still there shows the diskette was not even formatted.
        EXPECT_EQ((FolderContent{{L"OLD.TXT", "old"}}), FilesIn(floppy.path()));
    }
}

TEST_F(DisketteFlows, CancelNotConfirmedLetsFloppyPrepGoOn)
{
    // A 6-second run: long enough to cancel during it, short enough to wait for it to finish.
    SetFloppyPrep(0, 6000);
    app.m_nInstallType = InstallRestore;
    // The stop question answered with Cancel, then Install's restart notice with OK.
    ScriptedMessageBox boxes({IDCANCEL, IDOK});
    int result = -1;
    {
        UserSession user([&] {
            HWND progress = WaitForDialogWith(IDCANCEL);
            ASSERT_TRUE(progress);
            EXPECT_TRUE(WaitUntil([] { return ProgramRunning(L"FLOPPREP.EXE"); }));
            ASSERT_TRUE(PressButton(progress, IDCANCEL));
            // The progress window closes on Cancel even though the stop was not confirmed.
            EXPECT_TRUE(WaitForWindowGone(progress));
            // Not confirming leaves the tool running, and the flow waits for it before showing the
            // restart dialog.
            EXPECT_TRUE(ProgramRunning(L"FLOPPREP.EXE"));
            ChooseInRestartDialog(IDC_RESTART_INSTALL);
        });
        result = PrepareBootDiskette(Records());
    }
    EXPECT_EQ(1, result);
    EXPECT_EQ(RestartRequested, app.m_nRestartMode);
    EXPECT_EQ(BootDeviceDiskette, app.m_nBootDevice);
    EXPECT_EQ(1, FloppyPrepRuns());
    // Only the boot tag: OLD.TXT went with the formatting.
    EXPECT_EQ((std::vector<std::wstring>{L"fdd.tag"}), Names(FilesIn(floppy.path())));
    ASSERT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(ResourceString(IDS_CONFIRM_EXIT), boxes.shown()[0].text);
}

TEST_F(DisketteFlows, CancelConfirmedBetweenTheFilesStopsBeforeTheNextOne)
{
    app.m_nInstallType = InstallBuilder;
    app.m_nRestartMode = RestartByCommandLine;
    // The install script cannot be created at first; while its prompt is open the user presses
    // the progress window's Cancel, then fixes the cause and answers Retry.
    const std::wstring script = L"C:\\KTLXTMP\\COPYINST32.BAT";
    // The work folder is created first, so the folder that blocks the script can be made inside
    // it.
    CreateDirectoryW(kWorkFolder, nullptr);
    DeleteFileW(script.c_str());
    CreateDirectoryW(script.c_str(), nullptr);
    ScriptedMessageBox boxes({IDRETRY, IDOK});
    // The first prompt is the failed script; before Retry is answered the cause is removed and a
    // Cancel click is posted to the progress window. The second box, the stop question, gets OK.
    boxes.BeforeAnswer([&](size_t index) {
        if (index != 0)
            return;
        RemoveDirectoryW(script.c_str());
        // Posted, not sent, so the click is handled by the flow's message loop after the prompt
        // closes.
        PostMessageW(FindWindowW(L"#32770", AppTitle().c_str()), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(0, PrepareCustomDiskette(Records()));
    EXPECT_EQ(RestartNone, app.m_nRestartMode);
    ASSERT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(ResourceString(IDS_CONFIRM_EXIT), boxes.shown()[1].text);
    // The Retry wrote the script before the cancel took effect.
    EXPECT_TRUE(FileExists(script));
    // The detection script follows the install script before the next look at Cancel.
    EXPECT_EQ((std::vector<std::wstring>{L"DETECT.BAT", L"INSTALL.INI", L"fat32.tag", L"fdd.tag"}),
              Names(FilesIn(floppy.path())));
    EXPECT_FALSE(FindWindowW(L"#32770", AppTitle().c_str()));
}

TEST_F(DisketteFlows, TagThatCannotBeWrittenStopsTheFlowWithoutARestart)
{
    app.m_nInstallType = InstallReinstall;
    app.m_nRestartMode = RestartByCommandLine;
    // The tag's folder does not exist on A:, so both tries to write it fail.
    app.m_strOSTagFile = L"NOFOLDER\\WINXP.TAG";
    // Retry fails the same way, and Cancel gives up.
    ScriptedMessageBox boxes({IDRETRY, IDCANCEL});
    EXPECT_EQ(0, PrepareBootDiskette(Records()));
    EXPECT_EQ(RestartNone, app.m_nRestartMode);
    ASSERT_EQ(2u, boxes.shown().size());
    for (const ShownMessage& shown : boxes.shown()) {
        // The message names the path on drive A:, written with a lower-case letter.
        EXPECT_EQ(Format(ResourceString(IDS_FILE_CREATE_FAILED), std::wstring(L"a:\\NOFOLDER\\WINXP.TAG")), shown.text);
        EXPECT_EQ(UINT(MB_RETRYCANCEL), shown.buttons());
    }
    // What was written before stays; the progress window is gone.
    EXPECT_EQ((std::vector<std::wstring>{L"fdd.tag", L"res.tag"}), Names(FilesIn(floppy.path())));
    EXPECT_FALSE(FindWindowW(L"#32770", AppTitle().c_str()));
}

TEST(ReinstallTag, WrittenOnDriveCOrRefusedAfterTheUsersCancel)
{
    const std::wstring tag = L"c:\\res.tag";
    DeleteFileW(tag.c_str());
    {
        ScriptedMessageBox boxes;
        // With no folder in the way the tag is written without a prompt.
        EXPECT_TRUE(WriteReinstallTag());
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(kTagBytes, ReadFileBytes(tag));
    }
    // A folder in the tag's place: the user is asked, Retry after removing it writes the tag.
    DeleteFileW(tag.c_str());
    CreateDirectoryW(tag.c_str(), nullptr);
    {
        ScriptedMessageBox boxes({IDRETRY});
        // Removing the folder before Retry is answered lets the second try succeed.
        boxes.BeforeAnswer([&](size_t) { RemoveDirectoryW(tag.c_str()); });
        EXPECT_TRUE(WriteReinstallTag());
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(Format(ResourceString(IDS_FILE_CREATE_FAILED), tag), boxes.shown()[0].text);
        EXPECT_EQ(UINT(MB_ICONWARNING), boxes.shown()[0].icon());
        EXPECT_EQ(kTagBytes, ReadFileBytes(tag));
    }
    DeleteFileW(tag.c_str());
    CreateDirectoryW(tag.c_str(), nullptr);
    {
        ScriptedMessageBox boxes({IDCANCEL});
        // Cancel makes the function report failure after one prompt.
        EXPECT_FALSE(WriteReinstallTag());
        EXPECT_EQ(1u, boxes.shown().size());
    }
    // Leaves drive C: without the folder this test put there.
    RemoveDirectoryW(tag.c_str());
}

class RestartDialog : public ::testing::Test {
protected:
    RestartDialog()
    {
        app.m_strTitle = AppTitle();
        app.m_strModel = L"Corvane X100";
        app.m_nOSType = OSWinXP;
    }

    // Shows the dialog; once it offers `button`, `user` looks at it and `button` is pressed. The
    // dialog's result.
    INT_PTR ShowAndPress(int button, const std::function<void(HWND)>& user = [](HWND) {})
    {
        // The fixture's app serves as both records the dialog takes.
        CDlgCustomRestart dialog(app, app);
        INT_PTR result = 0;
        {
            UserSession session([&] {
                HWND window = WaitForDialogWith(button);
                ASSERT_TRUE(window);
                user(window);
                ASSERT_TRUE(PressButton(window, button));
                EXPECT_TRUE(WaitForWindowGone(window));
            });
            // DoModal runs on this thread while the session drives the dialog.
            result = dialog.DoModal();
        }
        return result;
    }

    FlowApp app;
};

TEST_F(RestartDialog, TextsFollowTheInstallTypeAndTheMachine)
{
    struct Case {
        int installType;
        bool bootCDDevice;
        bool machineSupported;
        const wchar_t* prepared;
        // A case with message 0 expects the wrong-machine text, built from the model "Corvane
        // X100".
        UINT message;  // 0: the wrong-machine text
    } cases[] = {
        {InstallRestore, false, true, L"The factory system install boot diskette is prepared.", IDS_RESTART_DLG_DEFAULT},
        {InstallBuilder, true, true, L"The custom system install boot diskette is prepared.", IDS_RESTART_DLG_CUSTOM_CD},
        {InstallBuilder, false, true, L"The custom system install boot diskette is prepared.",
         IDS_RESTART_DLG_CUSTOM_DISKETTE},
        {InstallReinstall, true, true, L"The operating system install boot diskette is prepared.",
         IDS_RESTART_DLG_REINSTALL_CD},
        {InstallReinstall, false, true, L"The operating system install boot diskette is prepared.",
         IDS_RESTART_DLG_REINSTALL_DISKETTE},
        {InstallBuilder, false, false, L"The custom system install boot diskette is prepared.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.installType << ", CD " << c.bootCDDevice << ", supported "
                                        << c.machineSupported);
        app.m_nInstallType = c.installType;
        app.m_catalogue.BootCDDevice = c.bootCDDevice;
        app.m_catalogue.MachineSupported = c.machineSupported;
        const std::wstring message =
            c.message ? ResourceString(c.message)
                      : L"This boot diskette can only be used on a Corvane X100. It cannot be used on this machine.";
        // The word the dialog puts into the use-any-time sentence for this install type.
        const std::wstring word = CDlgCustomRestart::InstallWord(c.installType);
        INT_PTR result = ShowAndPress(IDC_RESTART_EXIT, [&](HWND window) {
            EXPECT_EQ(AppTitle(), WindowText(window));
            EXPECT_EQ(c.prepared, ControlText(window, IDC_RESTART_PREPARED));
            EXPECT_EQ(L"You can use this diskette to apply your " + word +
                          L" system install at any time by inserting the diskette and CD and restarting your "
                          L"system.",
                      ControlText(window, IDC_RESTART_USE_ANY_TIME));
            EXPECT_EQ(message, ControlText(window, IDC_RESTART_MESSAGE));
            // Install is enabled only for a supported machine; Exit is enabled in every case.
            EXPECT_EQ(c.machineSupported, ControlEnabled(window, IDC_RESTART_INSTALL));
            EXPECT_TRUE(ControlEnabled(window, IDC_RESTART_EXIT));
            EXPECT_TRUE(SendMessageW(FindControl(window, IDC_RESTART_ICON), STM_GETICON, 0, 0));
            // Screenshots for the custom dialogs and for the diskette wordings of the other types,
            // the longest texts.
            if (c.installType == InstallBuilder) {
                EXPECT_TRUE(SaveScreenshotWhenPainted(window, c.machineSupported ? L"custom_restart"
                                                                                 : L"custom_restart_wrong_machine"));
            } else if (!c.bootCDDevice) {
                // The longest wordings: nothing may be clipped.
                EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"restart_dialog_" + word));
            }
        });
        // Exit was pressed in every case, so every case must end with ResultExit.
        EXPECT_EQ(CDlgCustomRestart::ResultExit, result);
    }
}

// Cancel at the restart notice brings up the exit confirmation, and Cancel there shows the notice
// again. For {IDCANCEL, IDCANCEL, IDOK}: notice cancelled, leaving refused, notice accepted, so
// the result is ResultInstall.
TEST_F(RestartDialog, InstallAsksUntilTheUserRestartsOrConfirmsLeaving)
{
    const std::wstring notice = BuildOEMIDNotice(app, true);
    const std::wstring confirm = ResourceString(IDS_CONFIRM_EXIT);
    struct Case {
        std::vector<int> answers;
        std::vector<std::wstring> shown;
        INT_PTR result;
    } cases[] = {
        {{IDOK}, {notice}, CDlgCustomRestart::ResultInstall},
        {{IDCANCEL, IDOK}, {notice, confirm}, CDlgCustomRestart::ResultExit},
        {{IDCANCEL, IDCANCEL, IDOK}, {notice, confirm, notice}, CDlgCustomRestart::ResultInstall},
    };
    app.m_nInstallType = InstallBuilder;
    app.m_catalogue.MachineSupported = true;
    for (const Case& c : cases) {
        // The number of answers differs in each case, so it identifies the case.
        SCOPED_TRACE(c.answers.size());
        // Any box beyond the scripted answers gets Cancel.
        ScriptedMessageBox boxes(c.answers, IDCANCEL);
        INT_PTR result = ShowAndPress(IDC_RESTART_INSTALL);
        EXPECT_EQ(c.result, result);
        ASSERT_EQ(c.shown.size(), boxes.shown().size());
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(c.shown[i], boxes.shown()[i].text);
    }
}

std::wstring ImageState()
{
    wchar_t value[100] = {};
    DWORD size = sizeof(value);
    // The size is in bytes; a missing value or one that is not a string gives "missing".
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\State", L"ImageState",
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"missing";
    return value;
}

// Leaving without the restart ends a CTO system install on Vista and 7: the image state held
// for it is released.
TEST_F(RestartDialog, LeavingReleasesTheImageStateOnlyForACTOInstallOnVistaAnd7)
{
    HKEY key;
    // Makes sure the Setup\State key exists before the state is set.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\State",
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    struct Case {
        int osCode;
        bool ctoMode;
        bool released;
    } cases[] = {
        {OSWin7_64, true, true},
        {OSVista32, true, true},
        {OSWinXP, true, false},
        {OSWin7_32, false, false},
    };
    app.m_nInstallType = InstallBuilder;
    app.m_catalogue.MachineSupported = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "OS " << c.osCode << ", CTO " << c.ctoMode);
        // Each case starts from the held state, so only this case's leaving can release it.
        ASSERT_TRUE(SetImageState(ImageStateHold));
        app.m_nOSType = c.osCode;
        Modes().CTOMode = c.ctoMode;
        // Cancel at the restart notice, then OK to leave, so the dialog ends with Exit.
        ScriptedMessageBox boxes({IDCANCEL, IDOK});
        INT_PTR result = ShowAndPress(IDC_RESTART_INSTALL);
        // Mode flags are reset right after the dialog, before the checks that may fail.
        Modes() = ModeFlags();
        EXPECT_EQ(CDlgCustomRestart::ResultExit, result);
        // A released state reads IMAGE_STATE_COMPLETE; a held one keeps the audit value that
        // SetImageState wrote.
        EXPECT_EQ(c.released ? L"IMAGE_STATE_COMPLETE" : L"IMAGE_STATE_SPECIALIZE_RESEAL_TO_AUDIT", ImageState());
    }
    // Releases the state at the end whatever the cases left.
    SetImageState(ImageStateRelease);
}

} // namespace
