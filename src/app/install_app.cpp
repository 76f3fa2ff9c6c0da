#include "app/install_app.h"

#include "app/boot_delete.h"
#include "app/config_registry.h"
#include "app/continuation.h"
#include "app/environment_file.h"
#include "app/startup_shortcut.h"
#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue/profile_reader.h"
#include "engine/process_runner.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/prompt.h"
#include "framework/text.h"
#include "platform/environment.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "scripts/catalogue_writer.h"
#include "ui/os_chooser.h"

#include <windows.h>
#include <sddl.h>

namespace {

const wchar_t kHardDiskFolderName[] = L"CRVAPINS";
// The relaunched copy's own folder in the temporary folder: its name begins with this.
const wchar_t kCopyFolderPrefix[] = L"CRVINST.";
const int kCopyFolderAttempts = 100;

// A folder made by this run for the copy: a name already taken (by anyone) is never reused. Only
// administrators and the system may write to it; everyone may read and run what is in it.
std::wstring CreateCopyFolder(const std::wstring& tempPath)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;WD)",
                                                         SDDL_REVISION_1, &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    std::wstring created;
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < kCopyFolderAttempts && created.empty(); ++attempt) {
        std::wstring folder = tempPath + kCopyFolderPrefix + Format(L"%08X", static_cast<unsigned>(seed + attempt));
        if (CreateDirectoryW(folder.c_str(), descriptor ? &attributes : nullptr))
            created = folder;
    }
    LocalFree(descriptor);
    return created;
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

} // namespace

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

CInstallApp::CInstallApp() : m_arrOSNames(OSNameTable())
{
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
    std::wstring upper = ToUpperCase(commandLine);
    auto has = [&](const wchar_t* text) { return upper.find(text) != std::wstring::npos; };
    m_bNoMaximize = has(L"-NB") || has(L"/NB");
    m_bAuto = has(L"AUTO");
    m_bCustom = has(L"-CUSTOM") || has(L"/CUSTOM");
    m_bDisplay = has(L"-DISPLAY") || has(L"/DISPLAY");
    m_bSilent = has(L"-SIL") || has(L"/SIL");
}

bool CInstallApp::InitInstance()
{
    m_strTitle = ResourceString(IDS_APP_TITLE);
    if (!IdentifyPlatform())
        return false;
    LocatePaths();
    if (!LocateCatalogue() || !RunFromTemporaryFolder() || !LoadMainCatalogue())
        return false;
    PublishEnvironment();
    if (!PrepareRun())
        return false;
    DispatchRun();
    CleanUp();
    return false;
}

bool CInstallApp::IdentifyPlatform()
{
    if (!EnsureSingleInstance(m_strTitle))
        return false;
    Modes() = ModeFlags();
    CatalogueWriteRequested() = false;
    m_strProductName.clear();
    m_nOSType = QueryOSCode();
    if (m_nOSType == OSUnknown) {
        Prompt(L"Cannot determine current OS version.", MB_OK | MB_ICONERROR);
        return false;
    }
    if (IsNTFamily(m_nOSType) && !IsAdministrator()) {
        PromptString(MB_OK | MB_ICONERROR, IDS_NOT_ADMINISTRATOR);
        return false;
    }
    return true;
}

void CInstallApp::LocatePaths()
{
    ParseCommandLine(m_strCmdLine);
    m_strHelpPath = HelpPathFor(m_strHelpPath);
    size_t lastSlash = m_strHelpPath.find_last_of(L'\\');
    m_strAppDir = lastSlash == std::wstring::npos ? std::wstring() : m_strHelpPath.substr(0, lastSlash);
    Modes().HardDiskFolder = IsHardDiskFolder(m_strAppDir);
    std::wstring cdRoot;
    m_strCDRoot = ReadConfigValue(L"CDRoot", cdRoot) && !cdRoot.empty() ? cdRoot : m_strAppDir;
    RecomputeCDExePath();
    m_strTempPath = QueryTempPath();
    m_wVersion = QueryProductVersion(m_strCDExePath);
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
    if (!ReadSystemPreset(m_catalogue))
        return false;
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

// Step 17: the main load, from the CD root the relaunched copy has read back.
bool CInstallApp::LoadMainCatalogue()
{
    RecomputeCatalogPath();
    if (!FileExists(m_strCatalogPath))
        return ShowCatalogueMissing();
    ShareCatalogueEnvironment();
    if (!ReadCatalogue(m_catalogue, m_bAuto))
        return false;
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
}

bool CInstallApp::ShowCatalogueMissing()
{
    if (Modes().HardDiskFolder)
        m_strTitle = ResourceString(IDS_APP_TITLE_DRIVE_C);
    PromptString(MB_OK | MB_ICONWARNING, IDS_CATALOGUE_NOT_FOUND, m_strCatalogPath, m_strExeName);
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
    std::wstring cdRoot;
    if (!ReadConfigValue(L"CDRoot", cdRoot) || cdRoot.empty()) {
        Prompt(L"No CDRoot value to indicate the path to this application.", MB_OK | MB_ICONERROR);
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
    const std::wstring copies[] = {folder + L"\\" + m_strExeName + L".EXE", folder + L"\\" + m_strExeName + L".CHM",
                                   folder + L"\\" + m_strExeName + L"2.CHM"};
    if (folder.empty() || !CopyFileW(m_strCDExePath.c_str(), copies[0].c_str(), TRUE)) {
        if (!folder.empty())
            RemoveDirectoryW(folder.c_str());
        DeleteConfigValue(L"CDRoot");
        return false;
    }
    CopyFileW(m_strHelpPath.c_str(), copies[1].c_str(), TRUE);
    CopyFileW(m_strHelpPath.c_str(), copies[2].c_str(), TRUE);
    for (const std::wstring& copy : copies)
        SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    m_strCDRoot = m_strTempPath.substr(0, m_strTempPath.size() - 1);
    std::wstring command = L"\"" + copies[0] + L"\"" + (m_bSilent ? L" /SIL" : L"");
    // This copy ends now: the name goes to the new copy without making it wait.
    ReleaseSingleInstance();
    PROCESS_INFORMATION process;
    if (RunProcess(*this, process, L"", L"", command, copies[0], SW_SHOW, false)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return true;
}

// The copy's own folder goes with its files at the next restart (the running copy cannot delete
// itself now).
void CInstallApp::ScheduleCopyFolderDelete()
{
    if (EqualNoCase(m_strTempPath, m_strAppDir + L"\\") || !IsRelaunchedCopyFolder(m_strAppDir, m_strTempPath))
        return;
    for (const wchar_t* suffix : {L".EXE", L".CHM", L"2.CHM"})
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
    if (m_bOSSetDeclared && !RunOSChooserStep(*this))
        return false;
    // A machine the CD is not for leaves nothing behind either.
    if (!ApplyApplicability()) {
        CleanUp();
        return false;
    }
    ReadContinuation();
    PrepareRestartAndEnvironment();
    return true;
}

// Which run resumes, on what queue, is decided by what the interrupted run left.
void CInstallApp::ReadContinuation() { ReadResumeState(*this); }

// The shortcut is in place before any run can restart the machine. The wizard removes it before
// it shows (a run chosen there makes its own once its state is saved, so that a cut before
// that cannot start a fresh run over the catalogue's own choice), so start-up does not make it
// for the wizard.
void CInstallApp::PrepareRestartAndEnvironment()
{
    if (!m_bCustom && !DispatchesToWizard())
        CreateStartupShortcut(*this);
    ApplyEnvironmentFile(*this);
}

void CInstallApp::CleanUp()
{
    // After a restart request the shortcut must stay: it is what resumes the run.
    if (!m_bRestartInitiated)
        DeleteStartupShortcut(*this);
    if (EqualNoCase(m_strTempPath, m_strCDRoot + L"\\"))
        return;
    ScheduleDeleteAtBoot(m_strTempPath + m_strExeName + L".EXE");
    ScheduleCopyFolderDelete();
    DeleteConfigValue(L"CDRoot");
}
