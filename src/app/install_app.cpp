// rand_s: random numbers from the system, for a name nobody can tell in advance.
#define _CRT_RAND_S
#include "app/install_app.h"

#include "platform/boot_delete.h"
#include "platform/config_registry.h"
#include "engine/continuation.h"
#include "engine/environment_file.h"
#include "records/applicability.h"
#include "records/program_exit.h"
#include "engine/startup_shortcut.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue/profile_reader.h"
#include "engine/install_history.h"
#include "engine/process_runner.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/prompt.h"
#include "framework/text.h"
#include "platform/environment.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "ui/os_chooser.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>

namespace {

const wchar_t kHardDiskFolderName[] = L"CRVAPINS";
// The relaunched copy's own folder in the temporary folder: its name begins with this.
const wchar_t kCopyFolderPrefix[] = L"CRVINST.";
const int kCopyFolderAttempts = 100;
// What the relaunch copies into that folder: the program and its help file twice, named after
// the program (INSTALL.EXE, INSTALL.CHM, INSTALL2.CHM).
const wchar_t* const kCopySuffixes[] = {L".EXE", L".CHM", L"2.CHM"};
// Under /NORESTART: the CD root of a run that has finished but for the restart it needs.
const wchar_t kRestartDueValue[] = L"RestartDue";

// A name nobody can tell in advance (not from the time or the process id): a watcher must not
// be able to make the folder, or put files into it, before this run does.
std::wstring UnguessableName()
{
    unsigned high = 0, low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0)
        return std::wstring();
    return Format(L"%08X%08X", high, low);
}

// A folder made by this run for the copy: a name already taken (by anyone) is never reused. Only
// administrators and the system may write to it; everyone may read and run what is in it.
std::wstring CreateCopyFolder(const std::wstring& tempPath)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;WD)",
                                                         SDDL_REVISION_1, &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    std::wstring created;
    for (int attempt = 0; attempt < kCopyFolderAttempts && created.empty(); ++attempt) {
        std::wstring name = UnguessableName();
        std::wstring folder = tempPath + kCopyFolderPrefix + name;
        if (!name.empty() && CreateDirectoryW(folder.c_str(), descriptor ? &attributes : nullptr))
            created = folder;
    }
    LocalFree(descriptor);
    return created;
}

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

} // namespace

bool CopyFolderHoldsExactly(const std::wstring& folder, const std::vector<CopiedFile>& copied)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    size_t entries = 0;
    bool known = true;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        ++entries;
        known = known && std::any_of(copied.begin(), copied.end(),
                                     [&](const CopiedFile& file) { return EqualNoCase(FileNameOf(file.path), name); });
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    if (!known || entries != copied.size())
        return false;
    return std::all_of(copied.begin(), copied.end(), [](const CopiedFile& file) {
        std::string bytes;
        return ReadWholeFile(file.path, bytes) && bytes == file.bytes;
    });
}

namespace {

// Removes the files a relaunch puts into a copy folder, then the folder if nothing else is left.
void RemoveCopyFolder(const std::wstring& folder, const std::wstring& exeName)
{
    for (const wchar_t* suffix : kCopySuffixes)
        DeleteFileW((folder + L"\\" + exeName + suffix).c_str());
    RemoveDirectoryW(folder.c_str());
}

// A new file with these bytes; false when the name is taken or the file could not be written whole.
bool WriteNewFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    return CloseHandle(file) && whole;
}

// The program and its help file (twice), each read from the CD once: from a share every read
// crosses the network, and the check of the copies needs no second one.
std::vector<CopiedFile> CopyProgramAndHelp(const std::wstring& program, const std::wstring& help,
                                           const std::wstring& copy)
{
    std::vector<CopiedFile> files(1, CopiedFile{copy + kCopySuffixes[0], std::string()});
    if (!ReadWholeFile(program, files[0].bytes))
        return {};
    std::string helpBytes;
    if (ReadWholeFile(help, helpBytes)) {
        files.push_back({copy + kCopySuffixes[1], helpBytes});
        files.push_back({copy + kCopySuffixes[2], helpBytes});
    }
    std::vector<CopiedFile> copied;
    for (CopiedFile& file : files)
        if (WriteNewFile(file.path, file.bytes))
            copied.push_back(std::move(file));
    return copied;
}

// The relaunched copy runs from the temporary folder itself or from its own folder there.
bool IsRelaunchedCopyFolder(const std::wstring& appDir, const std::wstring& tempPath)
{
    if (EqualNoCase(tempPath, appDir + L"\\"))
        return true;
    size_t prefix = wcslen(kCopyFolderPrefix);
    return appDir.size() > tempPath.size() + prefix && EqualNoCase(appDir.substr(0, tempPath.size()), tempPath) &&
           EqualNoCase(appDir.substr(tempPath.size(), prefix), kCopyFolderPrefix) &&
           appDir.find(L'\\', tempPath.size()) == std::wstring::npos;
}

std::wstring QueryTempPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, buffer);
    if (length == 0 || length > MAX_PATH)
        return L"C:\\";
    return buffer;
}

std::array<uint16_t, 4> QueryProductVersion(const std::wstring& path)
{
    std::array<uint16_t, 4> version = {};
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return version;
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info)
        return version;
    version = {HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
               HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS)};
    return version;
}

// The full path, so that the log stays where it was named while runs change the current folder.
std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    return length == 0 || length >= MAX_PATH ? path : std::wstring(buffer, length);
}

} // namespace

LogSwitch TakeLogSwitch(const std::wstring& commandLine)
{
    std::wstring upper = ToUpperCase(commandLine);
    size_t at = upper.find(L"/LOG:");
    if (at == std::wstring::npos)
        at = upper.find(L"-LOG:");
    if (at == std::wstring::npos)
        return {L"", commandLine};
    size_t begin = at, value = at + 5;
    wchar_t stop = L' ';
    if (at > 0 && commandLine[at - 1] == L'"') {  // "/LOG:C:\a b.log"
        --begin;
        stop = L'"';
    } else if (value < commandLine.size() && commandLine[value] == L'"') {  // /LOG:"C:\a b.log"
        ++value;
        stop = L'"';
    }
    size_t valueEnd = std::min(commandLine.find(stop, value), commandLine.size());
    size_t end = stop == L'"' && valueEnd < commandLine.size() ? valueEnd + 1 : valueEnd;
    return {commandLine.substr(value, valueEnd - value), commandLine.substr(0, begin) + commandLine.substr(end)};
}

bool IsHardDiskFolder(const std::wstring& appDir)
{
    size_t n = wcslen(kHardDiskFolderName);
    bool atRoot = appDir.size() >= 3 + n && EqualNoCase(appDir.substr(3, n), kHardDiskFolderName);
    bool atEnd = appDir.size() >= n && EqualNoCase(appDir.substr(appDir.size() - n), kHardDiskFolderName);
    return atRoot || atEnd;
}

std::wstring HelpPathFor(const std::wstring& helpPath)
{
    std::wstring lower = ToLowerCase(helpPath);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, L".hlp") == 0)
        return lower.substr(0, lower.size() - 4) + L".chm";
    return helpPath;
}

std::wstring SecondHelpPath(const std::wstring& helpPath)
{
    const size_t replaced = 11;  // the length of "install.chm"
    return helpPath.substr(0, helpPath.size() > replaced ? helpPath.size() - replaced : 0) + L"Install2.chm";
}

CInstallApp::CInstallApp()
{
    m_arrOSNames = OSNameTable();
    QueryBitness();
}

CInstallApp::~CInstallApp() { ReleaseSingleInstance(); }

CInstallApp& CInstallApp::Get()
{
    return *static_cast<CInstallApp*>(CWinApp::Current());
}

void CInstallApp::QueryBitness() { m_strBitness = ::QueryBitness(); }
int CInstallApp::QueryOSCode() const { return ::QueryOSCode(m_strBitness); }
std::wstring CInstallApp::QueryOSDisplayName() const { return ::QueryOSDisplayName(m_nOSType, m_strBitness); }

void CInstallApp::ParseCommandLine(const std::wstring& commandLine)
{
    // The log's path is no switch: one named C:\AUTO\x.log does not start an automatic run.
    LogSwitch log = TakeLogSwitch(commandLine);
    m_strLogPath = log.path.empty() ? log.path : FullPath(log.path);
    std::wstring upper = ToUpperCase(log.rest);
    auto has = [&](const wchar_t* text) { return upper.find(text) != std::wstring::npos; };
    m_bNoMaximize = has(L"-NB") || has(L"/NB");
    m_bAuto = has(L"AUTO");
    m_bCustom = has(L"-CUSTOM") || has(L"/CUSTOM");
    m_bDisplay = has(L"-DISPLAY") || has(L"/DISPLAY");
    m_bSilent = has(L"-SIL") || has(L"/SIL");
    m_bNoRestart = has(L"-NORESTART") || has(L"/NORESTART");
    LeaveRestartsToCaller(m_bNoRestart);
    SetRunLogPath(m_strLogPath);
}

bool CInstallApp::InitInstance()
{
    ForgetProgramEnd();
    m_strTitle = ResourceString(IDS_APP_TITLE);
    // The switches are known before anything can end start-up, so every end reaches the log.
    ParseCommandLine(m_strCmdLine);
    StartUpAndRun();
    AppendProgramEnd(ProgramEndText(NotedProgramEnd()), ExitCodeOf(NotedProgramEnd()));
    return false;
}

int CInstallApp::ExitCode(bool unexpectedError) const
{
    return ExitCodeOf(unexpectedError ? ProgramEnd::Failed : NotedProgramEnd());
}

void CInstallApp::StartUpAndRun()
{
    if (!IdentifyPlatform())
        return;
    LocatePaths();
    RemoveLeftCopyFolders();
    if (RestartFinishedTheLastRun())
        return;
    if (!LocateCatalogue() || !RunFromTemporaryFolder() || !LoadMainCatalogue())
        return;
    PublishEnvironment();
    if (!PrepareRun())
        return;
    DispatchRun();
    CleanUp();
}

bool CInstallApp::IdentifyPlatform()
{
    if (!EnsureSingleInstance(m_strTitle)) {
        NoteProgramEnd(ProgramEnd::AlreadyRunning);
        return false;
    }
    Modes() = ModeFlags();
    m_bWriteCatalogue = false;
    m_strProductName.clear();
    m_nOSType = QueryOSCode();
    if (m_nOSType == OSUnknown) {
        Prompt(L"Cannot determine current OS version.", MB_OK | MB_ICONERROR);
        NoteProgramEnd(ProgramEnd::Failed);
        return false;
    }
    if (IsNTFamily(m_nOSType) && !IsAdministrator()) {
        PromptString(MB_OK | MB_ICONERROR, IDS_NOT_ADMINISTRATOR);
        NoteProgramEnd(ProgramEnd::Failed);
        return false;
    }
    return true;
}

void CInstallApp::LocatePaths()
{
    m_strHelpPath = HelpPathFor(m_strHelpPath);
    size_t lastSlash = m_strHelpPath.find_last_of(L'\\');
    m_strAppDir = lastSlash == std::wstring::npos ? std::wstring() : m_strHelpPath.substr(0, lastSlash);
    Modes().HardDiskFolder = IsHardDiskFolder(m_strAppDir);
    m_strTempPath = QueryTempPath();
    m_strCDRoot = StartingCDRoot();
    RecomputeCDExePath();
    m_wVersion = QueryProductVersion(m_strCDExePath);
    // Under /NORESTART the caller's next start plays the startup shortcut's part: it resumes.
    if (m_bNoRestart && FileExists(ContinueFilePath(*this)))
        m_bAuto = true;
}

// Only the relaunched copy, started from its own folder, takes the CD root from "CDRoot". For any
// other start a value there was left by a copy that was killed before its clean-up: it would
// make this start work on another CD, so it goes.
std::wstring CInstallApp::StartingCDRoot() const
{
    std::wstring cdRoot;
    if (!IsRelaunchedCopyFolder(m_strAppDir, m_strTempPath)) {
        DeleteConfigValue(L"CDRoot");
        return m_strAppDir;
    }
    return ReadConfigValue(L"CDRoot", cdRoot) && !cdRoot.empty() ? cdRoot : m_strAppDir;
}

// Copy folders of runs that no longer run go: a running copy's program file cannot be deleted
// (the system holds a running image, and the copy holds its own file too), so a folder whose
// program file can be deleted is left over. Only the files a relaunch puts there are removed,
// and the folder when that empties it.
void CInstallApp::RemoveLeftCopyFolders() const
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((m_strTempPath + kCopyFolderPrefix + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring folder = m_strTempPath + entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || EqualNoCase(folder, m_strAppDir))
            continue;
        std::wstring program = folder + L"\\" + m_strExeName + L".EXE";
        if (DeleteFileW(program.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
            RemoveCopyFolder(folder, m_strExeName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// Held open without delete sharing until the process ends, so that a later start sees this
// copy's folder in use.
void CInstallApp::HoldOwnProgramFile() const
{
    std::wstring program = m_strAppDir + L"\\" + m_strExeName + L".EXE";
    CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CInstallApp::RecomputeCDExePath()
{
    m_strCDExePath = m_strCDRoot + L"\\" + m_strExeName + L".EXE";
}

void CInstallApp::RecomputeCatalogPath()
{
    m_strCatalogPath = m_strCDRoot + L"\\" + m_strExeName + L".INI";
}

bool CInstallApp::LocateCatalogue()
{
    for (;;) {
        RecomputeCatalogPath();
        if (FileExists(m_strCatalogPath))
            return PreReadCatalogue();
        if (EqualNoCase(m_strCDRoot, m_strAppDir))
            return ShowCatalogueMissing();
        m_strCDRoot = m_strAppDir;
        RecomputeCDExePath();
    }
}

// The switches start-up needs before the main load.
bool CInstallApp::PreReadCatalogue()
{
    ShareCatalogueEnvironment();
    if (!ReadSystemPreset(m_catalogue)) {
        NoteProgramEnd(ProgramEnd::Failed);
        return false;
    }
    ApplyLoadedCatalogue();
    return true;
}

// The loaders find the catalogue, the program and the running system here.
void CInstallApp::ShareCatalogueEnvironment()
{
    CatalogueEnvironment& environment = CatalogueEnv();
    environment.catalogPath = m_strCatalogPath;
    environment.exeName = m_strExeName;
    environment.tempPath = m_strTempPath;
    environment.currentOSName = m_nOSType >= 0 && static_cast<size_t>(m_nOSType) < m_arrOSNames.size()
                                    ? m_arrOSNames[m_nOSType]
                                    : std::wstring();
}

// The main load, from the CD root the relaunched copy has read back.
bool CInstallApp::LoadMainCatalogue()
{
    RecomputeCatalogPath();
    if (!FileExists(m_strCatalogPath))
        return ShowCatalogueMissing();
    ShareCatalogueEnvironment();
    if (!ReadCatalogue(m_catalogue, m_bAuto)) {
        NoteProgramEnd(ProgramEnd::Failed);
        return false;
    }
    m_strCDModels = CatalogueEnv().modelIdText;
    m_strMachineName = CatalogueEnv().machineModel;
    ApplyLoadedCatalogue();
    if (Modes().CBCDMode || Modes().CTOMode)
        m_strTitle = ResourceString(IDS_APP_TITLE_CTO_CBCD);
    // Without WinPE the Configuration Builder alone has nothing to run here.
    return !(m_bCustom && !m_catalogue.WINPE);
}

// The members every successful catalogue read refreshes.
void CInstallApp::ApplyLoadedCatalogue()
{
    m_nRestartMode = RestartNone;
    m_nBootDevice = BootDeviceNone;
    m_nInstallType = InstallApps;
    m_nPartitions = m_catalogue.Partitions;
    m_strModel = m_strMachineName;
    const MachineIdentity& identity = CatalogueEnv().identity;
    m_strProductName = identity.productName;
    m_strVendor = identity.vendor;
    m_strVersionTag = identity.versionTag;
    m_arrOEMStrings = identity.oemStrings;
    m_strOEMTag = identity.oemTag;
}

bool CInstallApp::ShowCatalogueMissing()
{
    if (Modes().HardDiskFolder)
        m_strTitle = ResourceString(IDS_APP_TITLE_DRIVE_C);
    PromptString(MB_OK | MB_ICONWARNING, IDS_CATALOGUE_NOT_FOUND, m_strCatalogPath, m_strExeName);
    NoteProgramEnd(ProgramEnd::Failed);
    return false;
}

bool CInstallApp::RunFromTemporaryFolder()
{
    if (Modes().SilentMode)
        m_bSilent = true;
    if (Modes().DriveCMode) {
        m_strHelpPath = SecondHelpPath(m_strHelpPath);
        m_strTitle = ResourceString(IDS_APP_TITLE_DRIVE_C);
    }
    if (m_catalogue.WINPE || m_bAuto)
        return true;
    // A copy that cannot be made leaves the program running from the CD.
    if (!IsRelaunchedCopyFolder(m_strAppDir, m_strTempPath))
        return !Relaunch();
    HoldOwnProgramFile();
    std::wstring cdRoot;
    if (!ReadConfigValue(L"CDRoot", cdRoot) || cdRoot.empty()) {
        Prompt(L"No CDRoot value to indicate the path to this application.", MB_OK | MB_ICONERROR);
        NoteProgramEnd(ProgramEnd::Failed);
        return false;
    }
    m_strCDRoot = cdRoot;
    RecomputeCDExePath();
    return true;
}

// The CD copy ends after starting a copy of itself from the temporary folder, so the CD can
// be changed while the program runs. The copy gets a folder of its own, made by this run: the
// program runs elevated, and whatever else lies in the temporary folder (a DLL, a program of the
// same name) must not be loaded or started in its place. False when the copy could not be made;
// then nothing is started and the program goes on from the CD.
bool CInstallApp::Relaunch()
{
    WriteConfigValue(L"CDRoot", m_strCDRoot);
    std::wstring folder = CreateCopyFolder(m_strTempPath);
    const std::wstring copy = folder + L"\\" + m_strExeName;
    std::vector<CopiedFile> copied;
    if (!folder.empty())
        copied = CopyProgramAndHelp(m_strCDExePath, m_strHelpPath, copy);
    const std::wstring program = copy + kCopySuffixes[0];
    bool programCopied = !copied.empty() && copied.front().path == program;
    if (!programCopied || !CopyFolderHoldsExactly(folder, copied)) {
        if (!folder.empty())
            RemoveCopyFolder(folder, m_strExeName);
        DeleteConfigValue(L"CDRoot");
        return false;
    }
    m_strCDRoot = m_strTempPath.substr(0, m_strTempPath.size() - 1);
    std::wstring command = L"\"" + program + L"\"" + RelaunchSwitches();
    // This copy ends now: the name goes to the new copy without making it wait.
    ReleaseSingleInstance();
    PROCESS_INFORMATION process;
    if (RunProcess(*this, *this, process, L"", L"", command, program, SW_SHOW, false)) {
        HandOnExitCodeOf(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return true;
}

std::wstring CInstallApp::RelaunchSwitches() const
{
    std::wstring switches = m_bSilent ? L" /SIL" : L"";
    if (m_bNoRestart)
        switches += L" /NORESTART";
    if (!m_strLogPath.empty())
        switches += L" \"/LOG:" + m_strLogPath + L"\"";
    return switches;
}

// A caller that restarts the machine itself (/NORESTART) reads how the install ended from the
// program it started, so this copy waits for its copy and ends as it did. Without the switch it
// ends at once, as the CD may be changed while the copy runs.
void CInstallApp::HandOnExitCodeOf(HANDLE copy)
{
    DWORD exitCode = 0;
    if (!m_bNoRestart || WaitForSingleObject(copy, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(copy, &exitCode))
        return;
    NoteProgramEnd(ProgramEndOfExitCode(static_cast<int>(exitCode)));
}

// The copy's own folder goes with its files at the next restart (the running copy cannot delete
// itself now).
void CInstallApp::ScheduleCopyFolderDelete()
{
    if (EqualNoCase(m_strTempPath, m_strAppDir + L"\\") || !IsRelaunchedCopyFolder(m_strAppDir, m_strTempPath))
        return;
    for (const wchar_t* suffix : kCopySuffixes)
        ScheduleDeleteAtBoot(m_strAppDir + L"\\" + m_strExeName + suffix);
    ScheduleDeleteAtBoot(m_strAppDir);
}

// The chooser program finds the CD through "AppPath"; the CD's tools are found on the search path.
void CInstallApp::PublishEnvironment()
{
    WriteConfigValue(L"AppPath", m_strCDRoot);
    PrependBinToPath(*this);
    if (!m_bAuto)
        ReadOperatingSystemSet();
}

// A CD of a set names its siblings' operating systems; the chooser reads them from the registry.
// The set counts as declared only when all four keys are there.
void CInstallApp::ReadOperatingSystemSet()
{
    ProfileReader profile;
    profile.Load(m_strCatalogPath);
    for (const wchar_t* key : {L"ThisOS", L"OperatingSystems", L"CDLabels", L"OSTagFile"}) {
        std::wstring value = profile.GetString(L"System", key, L"");
        if (value.empty() || value.size() == ProfileReader::kBufferSize - 1)
            return;
        WriteConfigValue(key, value);
        if (EqualNoCase(key, L"ThisOS"))
            m_strThisOS = value;
        else if (EqualNoCase(key, L"OSTagFile"))
            m_strOSTagFile = value;
    }
    m_bOSSetDeclared = true;
}

bool CInstallApp::PrepareRun()
{
    if (m_bOSSetDeclared && !RunOSChooserStep(*this, *this, *this, m_strExeName + L".INI")) {
        // Without WinPE the chooser program has taken over; with it, the user cancelled.
        NoteProgramEnd(m_catalogue.WINPE ? ProgramEnd::Cancelled : ProgramEnd::Done);
        return false;
    }
    // A machine the CD is not for leaves nothing behind either.
    if (!ApplyApplicability(*this, *this, *this)) {
        NoteProgramEnd(ProgramEnd::Failed);
        CleanUp();
        return false;
    }
    ReadContinuation();
    PrepareRestartAndEnvironment();
    return true;
}

// Which run resumes, on what queue, is decided by what the interrupted run left.
void CInstallApp::ReadContinuation() { ReadResumeState(*this, *this, *this, m_catalogue); }

// The shortcut is in place before any run can restart the machine. The wizard removes it before
// it shows (a run chosen there makes its own once its state is saved, so that a cut before
// that cannot start a fresh run over the catalogue's own choice), so start-up does not make it
// for the wizard.
void CInstallApp::PrepareRestartAndEnvironment()
{
    if (!m_bCustom && !DispatchesToWizard())
        CreateStartupShortcut(*this, *this);
    ApplyEnvironmentFile(*this);
}

// A run that has finished but for its restart leaves no continuation: under /NORESTART the
// caller's next start of the same CD, after that restart, must not install everything again.
// It finds this mark and only ends, done.
bool CInstallApp::RestartFinishedTheLastRun() const
{
    std::wstring cdRoot;
    if (!m_bNoRestart || !ReadConfigValue(kRestartDueValue, cdRoot))
        return false;
    DeleteConfigValue(kRestartDueValue);
    return EqualNoCase(cdRoot, m_strCDRoot) && !FileExists(ContinueFilePath(*this));
}

void CInstallApp::LeaveRestartDueMark() const
{
    if (m_bNoRestart && NotedProgramEnd() == ProgramEnd::RestartDue && !FileExists(ContinueFilePath(*this)))
        WriteConfigValue(kRestartDueValue, m_strCDRoot);
}

void CInstallApp::CleanUp()
{
    LeaveRestartDueMark();
    // After a restart request the shortcut must stay: it is what resumes the run.
    if (!m_bRestartInitiated)
        DeleteStartupShortcut(*this);
    if (EqualNoCase(m_strTempPath, m_strCDRoot + L"\\"))
        return;
    // Only the copy folder this copy runs from is ours; a file of our name beside it is not.
    ScheduleCopyFolderDelete();
    DeleteConfigValue(L"CDRoot");
}
