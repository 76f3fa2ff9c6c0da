/*
 * Drives a whole program run for the scenario tests: the constructor clears what earlier runs left
 * and sets aside the machine's install history, MakeCD lays a CD folder down, and Start or Run
 * launch INSTALL.EXE from it. A simulated restart goes through EndWhatWineRestarted, Shortcut and
 * StartFromShortcut, which share the single-instance mutex held in instanceName_ so that the copy
 * Wine starts on its own stays idle. Results come back through the installers' log, their marker
 * files, the history file and the continuation files in the system temporary folder. The
 * destructor undoes each change and puts the saved history back.
 */
#include "install_scenario.h"

#include "engine/continuation.h"
#include "support/test_program.h"
#include "records/resume_check.h"
#include "engine/startup_shortcut.h"
#include "scripts/catalogue_writer.h"
#include "scripts/custom_install_list.h"
#include "engine/file_tree.h"
#include "engine/install_history.h"
#include "support/history_log.h"
#include "platform/environment.h"
#include "platform/os_version.h"
#include "support/test_installer.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <map>
#include <regex>

namespace {

const char kMachine[] =
    "[Win32_ComputerSystemProduct]\r\nName=Corvane X100\r\nVendor=Corvane\r\nVersion=1234567U-A1\r\n"
    "Caption=Computer System Product\r\nDescription=Computer System Product\r\n"
    "IdentifyingNumber=CX100-000123\r\nUUID=4C4C4544-0042-3510-8052-B4C04F4D3132\r\n"
    "[Win32_BIOS]\r\nSMBIOSBIOSVersion=1.02\r\nManufacturer=Corvane\r\nReleaseDate=20100301000000.000000+000\r\n"
    "[Win32_BaseBoard]\r\nProduct=CX100-MB\r\n"
    "[Win32_ComputerSystem]\r\nOEMStringArray=@strings:[Corvane]|Corvane,X100,AB7";

// Per-program Wine settings key: the Version value under it picks the Windows version Wine reports
// to INSTALL.EXE only.
const wchar_t kWineVersionKey[] = L"Software\\Wine\\AppDefaults\\INSTALL.EXE";
// The one OS that StartupShortcutPath is asked about, so that every lookup and deletion of the
// startup shortcut in this file uses the same path.
const int kInstallerOS = OSWin7_64;

// Each wide character is cut to a single byte, so only plain ASCII names and paths keep their
// meaning in the catalogue and the log.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string SystemSection(CDKind kind)
{
    // Both CTO kinds set SupportCTO; only CTOSilent adds SupportSilent, and only CBCD sets
    // SupportCBCD. For CTOSilent that gives SupportCBCD=0, SupportCTO=1, SupportSilent=1.
    bool cto = kind == CDKind::CTO || kind == CDKind::CTOSilent;
    return std::string("[System]\r\nInstallVersion=1.070\r\nInstallStart=1\r\nVersion=2.10\r\n"
                       "ModelName=Corvane X100 Series\r\nModelID=Corvane X100,CX100-MB\r\nProduction=no\r\n"
                       "AutoAppsInstall=yes\r\nCustomSystemInstall=no\r\nOSReinstall=no\r\nPartitions=2\r\n"
                       "SciFunctionSupported=1\r\nInventec=0\r\nQuanta=0\r\nAsus=0\r\nWINPE=no\r\n") +
           "SupportCBCD=" + (kind == CDKind::CBCD ? "1" : "0") + "\r\n" +
           "SupportCTO=" + (cto ? "1" : "0") + "\r\nSupportSilent=" + (kind == CDKind::CTOSilent ? "1" : "0") +
           "\r\nInstallFromDriveC=0\r\nTempInstallPath=C:\\KTLXTMP\r\nBootCDCommand=\r\nBootCDDevice=no\r\n"
           "BootDisketteDisk=1\r\nBootDiskettePath=BOOT\r\nBootDisketteCommand=\r\nMakeDisketteDisk=1\r\n"
           "MakeDiskettePath=BOOT\r\nMakeDisketteCommand=\r\nPreInstallDisk=1\r\nPreInstallPath=BIN\r\n"
           "PreInstallCommand=\r\nPostInstallDisk=1\r\nPostInstallPath=BIN\r\nPostInstallCommand=\r\n";
}

void SetWineVersionForInstaller(const wchar_t* version)
{
    // The size is counted in bytes and includes the terminating null, as REG_SZ expects.
    RegSetKeyValueW(HKEY_CURRENT_USER, kWineVersionKey, L"Version", REG_SZ, version,
                    static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
}

void TerminateProcessesNamed(const wchar_t* name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) != 0)
            continue;
        // Entries the test cannot open are skipped; the wait of up to five seconds makes sure a
        // killed copy is gone before the caller continues.
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

bool IsProcessRunning(const wchar_t* name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool running = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !running; more = Process32NextW(snapshot, &entry))
        running = _wcsicmp(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return running;
}

void KillInstallers() { TerminateProcessesNamed(L"TESTINST.EXE"); }

} // namespace

void RemoveRunState()
{
    // Whichever form sits at that path is removed, whether a plain file or a folder tree.
    DeleteFileW(L"c:\\KTLXTMP");
    DeleteTree(L"c:\\KTLXTMP");
    DeleteFileW(L"C:\\CBCDDEL.BAT");
    DeleteRunOnceCleanup();
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\VazizoVodiduv", L"RestartDue");
    DeleteFileW((SystemTempPath() + L"CONTINUE.ST").c_str());
    DeleteFileW((SystemTempPath() + L"INSTALL.INI").c_str());
    DeleteFileW(StartupShortcutPath(kInstallerOS).c_str());
    ForgetRunUnderWay();
}

InstallScenario::InstallScenario(const std::wstring& cdParent)
    : wmi_(kMachine), cdRoot_(L"Software\\VazizoVodiduv", L"CDRoot"), cd_(L"scenario-cd", cdParent)
{
    // The saved value is cleared at once, so that a CD root left by an earlier run cannot point
    // the program at another CD.
    cdRoot_.Delete();
    SetWineVersionForInstaller(L"win7");
    RemoveRunState();
    history_ = DefaultInstallHistoryPath();
    // The machine's history is moved aside, so that History() later reads only what this
    // scenario's runs wrote; the destructor moves it back.
    MoveFileExW(history_.c_str(), savedHistory_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

InstallScenario::~InstallScenario()
{
    // The order matters: Wine's restart copy is ended and the mutex released before the installers
    // are killed and the run state is cleared, so that nothing is still writing the files being
    // removed.
    program_.reset();
    EndWhatWineRestarted();
    ReleaseInstanceName();
    KillInstallers();
    RemoveRunState();
    RegDeleteKeyW(HKEY_CURRENT_USER, kWineVersionKey);
    DeleteFileW(history_.c_str());
    MoveFileExW(savedHistory_.c_str(), history_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void InstallScenario::MakeCD(CDKind kind, const std::vector<ScenarioItem>& items, int installerMilliseconds)
{
    // This has to be set before the loop, because ItemCommand reads it to fill in each item's
    // /run= value.
    installerMilliseconds_ = installerMilliseconds;
    ASSERT_TRUE(CopyFileW(BuiltProgramPath().c_str(), (cd_ / L"INSTALL.EXE").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(BuiltProgramPath(L"RemoveKtlxTmp.exe").c_str(), (cd_ / L"RemoveKtlxTmp.exe").c_str(), FALSE));
    CreateFolderPath(cd_ / L"DISK.1");
    CreateFolderPath(cd_ / L"BIN");
    WriteFileBytes(cd_ / L"BIN\\CBCDDEL.BAT", "rd /s /q C:\\KTLXTMP\r\ndel C:\\CBCDDEL.BAT\r\n");
    std::string catalogue = SystemSection(kind);
    for (const ScenarioItem& item : items) {
        std::wstring folder = L"APPS\\" + item.name;
        ASSERT_TRUE(CreateFolderPath(cd_ / folder));
        ASSERT_TRUE(CopyTestInstaller(cd_ / (folder + L"\\TESTINST.EXE")));
        // For item A with the default 300 this gives "TESTINST.EXE /run=300
        // /log=<work>\installs.log /name=A /marker=<work>\A.marker".
        std::wstring command = ItemCommand(item);
        // Sections are appended after [System] in the order of `items`, and each runs its
        // installer from APPS\<name> on disk 1.
        catalogue += "\r\n[ITEM" + Narrow(item.name) + "]\r\nTitle=Item " + Narrow(item.name) +
                     "\r\nLevel=" + std::to_string(item.level) + "\r\nFactory=yes\r\nMinimum=yes\r\nReboot=" +
                     item.reboot + "\r\nAutoDisk=1\r\nAutoPath=" + Narrow(folder) + "\r\nAutoCommand=" +
                     Narrow(command) + "\r\nManualPath=" + Narrow(folder) + "\r\nManualCommand=TESTINST.EXE\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(cd_ / L"INSTALL.INI", catalogue));
}

void InstallScenario::SetSystemValue(const std::string& name, const std::string& value)
{
    std::string catalogue = ReadFileBytes(cd_ / L"INSTALL.INI");
    // The search includes the preceding line break and the "=", so "Version" does not match
    // "InstallVersion".
    size_t line = catalogue.find("\r\n" + name + "=");
    if (line == std::string::npos) {
        // A new value goes straight after the first line, the [System] header.
        catalogue.insert(catalogue.find("\r\n") + 2, name + "=" + value + "\r\n");
    } else {
        // The 3 covers the two line-break bytes and the "=". For "Partitions" found at offset p,
        // the value starts at p + 13 and is replaced up to its line break.
        size_t start = line + name.size() + 3;
        catalogue.replace(start, catalogue.find("\r\n", start) - start, value);
    }
    ASSERT_TRUE(WriteFileBytes(cd_ / L"INSTALL.INI", catalogue));
}

void InstallScenario::PlayWindows(const wchar_t* version) { SetWineVersionForInstaller(version); }

void InstallScenario::AddCDTools(const std::vector<std::wstring>& tools)
{
    for (const std::wstring& tool : tools)
        ASSERT_TRUE(CopyFileW(BuiltProgramPath(tool.c_str()).c_str(), (cd_ / (L"BIN\\" + tool)).c_str(), FALSE));
}

std::wstring InstallScenario::ItemCommand(const ScenarioItem& item) const
{
    return L"TESTINST.EXE /run=" + std::to_wstring(installerMilliseconds_) + L" /log=" + log_ + L" /name=" + item.name +
           L" /marker=" + (work_ / (item.name + L".marker"));
}

void InstallScenario::PrepareCustomInstall(const std::vector<ScenarioItem>& items)
{
    const std::map<std::string, int> rebootModes = {
        {"no", RebootNo}, {"yes", RebootYes}, {"before", RebootBefore}, {"after", RebootAfter}, {"both", RebootBoth}};
    TestProgram app;
    app.m_strTempPath = SystemTempPath();
    // The Configuration Builder's checks, which the applications install's own leave alone.
    CInstallObjectArray main;
    main.InstallVersion = L"1.070";
    main.InstallStart = L"1";
    for (const ScenarioItem& source : items) {
        auto item = std::make_unique<CInstallObject>();
        item->Title = L"Item " + source.name;
        item->Level = source.level;
        // at() throws for a reboot word outside these five, which fails the test.
        item->Reboot = rebootModes.at(source.reboot);
        item->Factory = item->MinimumSelected = true;
        item->Selected = false;
        item->AutoDisk = item->ManualDisk = L"1";
        item->AutoPath = item->ManualPath = L"APPS\\" + source.name;
        item->AutoCommand = ItemCommand(source);
        item->ManualCommand = L"TESTINST.EXE";
        main.Add(std::move(item));
    }
    CInstallObjectArray& list = app.m_continuationCatalogue;
    // The builder has to return 1 and keep every item, so the queue below can number them 0 to
    // n-1.
    ASSERT_EQ(1, BuildCustomInstallList(main, list, 0));
    ASSERT_EQ(items.size(), list.GetSize());
    for (size_t i = 0; i < list.GetSize(); ++i)
        app.m_arrContinue.push_back(static_cast<unsigned>(i));
    ASSERT_EQ(1, WriteWorkCatalogue(app, app, list, 0));
    ResumeState state;
    state.run = HistoryRun::Custom;
    state.queue = app.m_arrContinue;
    // The checksum is taken from the copy that WriteWorkCatalogue has just written, so this step
    // has to follow it.
    ASSERT_TRUE(ReadCheckedCopy(SystemTempPath() + L"INSTALL.INI", state.copyCheck));
    ASSERT_TRUE(WriteContinueFile(app, state));
}

void InstallScenario::Start(const std::wstring& arguments)
{
    // The mutex is released first, otherwise the new copy would find its instance name taken.
    ReleaseInstanceName();
    program_ = std::make_unique<StartedProgram>(L"\"" + (cd_ / L"INSTALL.EXE") + L"\" " + arguments);
}

bool InstallScenario::WaitForEnd(DWORD timeout)
{
    if (!program_ || !program_->started())
        return false;
    if (program_->WaitForExit(timeout)) {
        // As soon as the program exits, the name is taken if it left a startup shortcut, before
        // Wine's copy can claim it.
        HoldInstanceNameForARestart();
        return true;
    }
    // On a timeout, the text of any message box still showing is reported with the failure.
    MessageBoxView box = WaitForMessageBox(L"", 500);
    ADD_FAILURE() << "INSTALL.EXE did not end; message box shown: " << Narrow(box.text);
    return false;
}

bool InstallScenario::Run(const std::wstring& arguments)
{
    Start(arguments);
    return WaitForEnd();
}

// A program that has not yet exited gives no value from the zero wait.
bool InstallScenario::Running() const { return program_ && program_->started() && !program_->WaitForExit(0); }

std::optional<DWORD> InstallScenario::ExitCode() const
{
    // Gives no value until a started program has exited.
    return program_ && program_->started() ? program_->WaitForExit(0) : std::nullopt;
}

void InstallScenario::Kill()
{
    // The installers are ended separately, by image name.
    program_.reset();
    KillInstallers();
}

std::optional<ShortcutCommand> InstallScenario::Shortcut() const
{
    std::wstring path = StartupShortcutPath(kInstallerOS);
    if (!FileExists(path))
        return std::nullopt;
    // The matching CoUninitialize is called only when this initialisation succeeded, so a caller's
    // COM state is left as it was.
    bool initialised = SUCCEEDED(CoInitialize(nullptr));
    std::optional<ShortcutCommand> command;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        wchar_t target[MAX_PATH] = {}, arguments[MAX_PATH] = {};
        // SLGP_RAWPATH returns the target without expanding environment variables.
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetArguments(arguments, MAX_PATH);
        command = ShortcutCommand{target, arguments};
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    if (initialised)
        CoUninitialize();
    return command;
}

void WaitForRestartPlayed()
{
    // Polls every 100 ms for up to 60 s; the unsigned subtraction of tick counts stays correct
    // across a wrap.
    for (DWORD start = GetTickCount(); IsProcessRunning(L"wineboot.exe"); Sleep(100)) {
        if (GetTickCount() - start > 60000) {
            ADD_FAILURE() << "the restart is still being played";
            return;
        }
    }
}

void InstallScenario::EndWhatWineRestarted()
{
    // Only when no program of the scenario is running, because the kill below ends every
    // INSTALL.EXE, the scenario's own included.
    if (!Running())
        HoldInstanceNameForARestart();
    WaitForRestartPlayed();
    // What remains is the copy Wine's restart started, still blocked on the held name.
    if (!Running())
        TerminateProcessesNamed(L"INSTALL.EXE");
}

// A program that asked for a restart leaves its startup shortcut in place.
void InstallScenario::HoldInstanceNameForARestart()
{
    // Taken at most once, and only when a shortcut exists, that is, when the program asked for a
    // restart.
    if (!instanceName_ && FileExists(StartupShortcutPath(kInstallerOS)))
        instanceName_ = CreateMutexW(nullptr, FALSE, L"Corvane.KTLX.App");
}

void InstallScenario::ReleaseInstanceName()
{
    if (instanceName_)
        CloseHandle(instanceName_);
    instanceName_ = nullptr;
}

bool InstallScenario::StartFromShortcut()
{
    // Wine's copy has to be gone before the shortcut is read and the name released, otherwise two
    // copies would race.
    EndWhatWineRestarted();
    std::optional<ShortcutCommand> shortcut = Shortcut();
    if (!shortcut)
        return false;
    ReleaseInstanceName();
    program_ = std::make_unique<StartedProgram>(L"\"" + shortcut->target + L"\" " + shortcut->arguments);
    return true;
}

bool InstallScenario::RestartFromShortcut() { return StartFromShortcut() && WaitForEnd(); }

bool InstallScenario::RestartFromShortcutNoting(std::vector<std::wstring>& notices)
{
    if (!StartFromShortcut())
        return false;
    // Each round waits 100 ms for the exit and 100 ms for the notice, for 90 s in all.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 90000;) {
        if (program_->WaitForExit(100)) {
            HoldInstanceNameForARestart();
            return true;
        }
        MessageBoxView notice = AnswerMessageBox(L"was interrupted by a restart", IDOK, 100);
        if (notice.window)
            notices.push_back(notice.text);
    }
    // When time runs out, this reports the failure and any message box still showing.
    return WaitForEnd(0);
}

std::vector<std::wstring> InstallScenario::LoggedNames(const char* event) const
{
    std::string bytes = ReadFileBytes(log_);
    std::string prefix = std::string(event) + " ";
    std::vector<std::wstring> names;
    // Only lines ending in CRLF are scanned, and the rest of each matching line is widened byte by
    // byte: "end A" becomes "A".
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        if (bytes.compare(start, prefix.size(), prefix) == 0)
            names.emplace_back(bytes.begin() + start + prefix.size(), bytes.begin() + end);
    return names;
}

std::vector<std::wstring> InstallScenario::Installed() const { return LoggedNames("end"); }
std::vector<std::wstring> InstallScenario::Started() const { return LoggedNames("start"); }

bool InstallScenario::LogHas(const std::wstring& line) const
{
    return ReadFileBytes(log_).find(Narrow(line) + "\r\n") != std::string::npos;
}

std::wstring InstallScenario::InstallerFolder(const std::wstring& name) const
{
    // Reads the marker file that ItemCommand's /marker argument named for this item.
    return ReadInstallerMarker(work_ / (name + L".marker")).folder;
}

std::vector<std::wstring> InstallScenario::History() const
{
    std::vector<std::wstring> events;
    for (const std::wstring& event : HistoryEvents(history_))
        events.push_back(WithoutDuration(event));
    return events;
}

void ExpectHistoryOfRestartedRun(const InstallScenario& scenario, const std::wstring& run,
                                 const std::vector<std::wstring>& installed, int restarts, bool resumedFirst)
{
    // The "#" stands where WithoutDuration puts the elapsed time.
    const std::wregex item(L"\\[" + run + L"\\] item \"Item (\\w+)\": exit code 0 after # s; command .*");
    const std::wregex request(L"\\[" + run + L"\\] restart (before|after) \"Item \\w+\": requested; the run resumes at position (\\d+)");
    const std::wregex resume(L"\\[" + run + L"\\] run resumed after a restart at position (\\d+) of \\d+");
    const std::wstring started = L"[" + run + L"] run started: ";
    const std::wstring restarting = L"[" + run + L"] run ended: the system restarts";
    const std::wstring completed = L"[" + run + L"] run ended: completed";

    std::vector<std::wstring> events = scenario.History(), items;
    int starts = 0, resumes = 0, ends = 0;
    std::wstring resumePosition;  // the position the last restart request named
    for (const std::wstring& event : events) {
        std::wsmatch match;
        if (std::regex_match(event, match, item)) {
            items.push_back(match[1]);
        } else if (std::regex_match(event, match, request)) {
            resumePosition = match[2];
        } else if (std::regex_match(event, match, resume)) {
            // With resumedFirst, the first resume continues a run that no request in this history
            // announced, so it is not checked.
            if (resumes > 0 || !resumedFirst) {
                EXPECT_EQ(resumePosition, match[1].str()) << "resumed elsewhere than the request said";
            }
            ++resumes;
        } else if (event.compare(0, started.size(), started) == 0) {
            ++starts;
        } else if (event == restarting || event == completed) {
            ++ends;
        }
    }
    EXPECT_EQ(installed, items) << "one entry per installer run";
    // For restarts = 2 without resumedFirst this expects 1 start, 2 resumes and 3 ends, and 2 of
    // those ends are restarts; with resumedFirst it expects 0 starts and 3 resumes.
    EXPECT_EQ(resumedFirst ? 0 : 1, starts);
    EXPECT_EQ(restarts + (resumedFirst ? 1 : 0), resumes);
    EXPECT_EQ(restarts + 1, ends);
    EXPECT_EQ(static_cast<size_t>(restarts),
              static_cast<size_t>(std::count(events.begin(), events.end(), restarting)));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(completed, events.back());
}

std::wstring InstallScenario::ContinueFile() const
{
    std::wstring text;
    // "(none)" marks a file that is missing or unreadable.
    return ReadUtf16File(SystemTempPath() + L"CONTINUE.ST", text) ? text : L"(none)";
}

std::wstring InstallScenario::CatalogueCopy() const
{
    std::wstring text;
    // Same rule as ContinueFile, for the catalogue copy in the system temporary folder.
    return ReadUtf16File(SystemTempPath() + L"INSTALL.INI", text) ? text : L"(none)";
}
