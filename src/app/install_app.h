#pragma once
// The program's single application object: the shared context of every subsystem, and the
// start-up operation that does the program's whole work.
#include "catalogue/install_object.h"
#include "framework/win_app.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What happens when a run has finished.
enum RestartMode { RestartNone = 0, RestartRequested = 1, RestartByCommandLine = 2, ShutdownRequested = 5 };
// Which device is made the boot device before the restart.
enum BootDevice { BootDeviceNone = 0, BootDeviceCD = 1, BootDeviceDiskette = 2 };
// Install types offered by the wizard.
enum InstallType { InstallApps = 0, InstallRestore = 1, InstallBuilder = 2, InstallReinstall = 3 };
// The run an automatic start resumes: the one whose state it found, or none to resume, or a
// resume refused because that state is damaged or incomplete.
enum class ResumeRun { None, Applications, Custom, Silent, Refused };
// How the install run of this start ended.
enum class RunOutcome { NothingRun, Completed, StoppedByUser, GaveUp, ResumeRefused, Restarting };

class CInstallApp : public CWinApp {
public:
    CInstallApp();
    ~CInstallApp() override;

    bool InitInstance() override;
    // How this start ended, as the codes deployment engines read (docs/deploy.md).
    int ExitCode(bool unexpectedError) const override;

    // The one current application object.
    static CInstallApp& Get();

    void QueryBitness();
    int QueryOSCode() const;
    std::wstring QueryOSDisplayName() const;

    // Parses the switches out of a command line (found as substrings of its upper-cased copy).
    void ParseCommandLine(const std::wstring& commandLine);

    // Step 24: which install types are offered; false ends start-up.
    bool ApplyApplicability();
    // Step 29: the one run start-up makes, with or without the wizard.
    void DispatchRun();
    // The restore always starts from the CD; a reinstall where the applicability rule says so.
    bool StartsFromCD() const;

    // The diskette and WinPE preparation flows: 1 when done, 0 when stopped or failed.
    int PrepareCustomDiskette();
    int PrepareCustomWinPE();
    int PrepareBootDiskette();

    bool m_bNoMaximize = false;
    std::wstring m_strCDRoot;
    std::wstring m_strAppDir;
    std::wstring m_strCDExePath;
    std::wstring m_strCatalogPath;
    std::wstring m_strTempPath;
    std::array<uint16_t, 4> m_wVersion = {};
    bool m_bResumed = false;
    std::vector<std::wstring> m_arrOSNames;
    std::vector<std::wstring> m_arrOEMStrings;
    std::wstring m_strModel;
    bool m_bAuto = false;
    bool m_bAppsEnabled = false;
    bool m_bAutoAppsEnabled = false;
    bool m_bRestoreEnabled = false;
    bool m_bBuilderEnabled = false;
    bool m_bReinstallEnabled = false;
    bool m_bBootFromCD = false;
    int m_nInstallType = InstallApps;
    bool m_bAppsInstalledInWizard = false;
    int m_nPartitions = 0;
    int m_nRestartMode = RestartNone;
    int m_nBootDevice = BootDeviceNone;
    bool m_bCustom = false;
    bool m_bDisplay = false;
    bool m_bSilent = false;
    bool m_bNoRestart = false;      // "/NORESTART": restarts are left to whoever started the program
    std::wstring m_strLogPath;      // "/LOG:<path>": where this start's history is also written
    CInstallObjectArray m_catalogue;
    std::vector<unsigned> m_arrContinue;
    int m_nContinueValue = 0;
    CInstallObjectArray m_continuationCatalogue;
    bool m_bContinuationLoaded = false;
    CInstallObjectArray m_autoInstallCatalogue;
    bool m_bRestartInitiated = false;
    ResumeRun m_resumeRun = ResumeRun::None;
    std::wstring m_strResumeDamage;            // what made the resume refused, for the message
    std::vector<unsigned> m_arrInterrupted;    // queue positions of items a cut came during
    int m_nCutDuring = -1;                     // the one of them the last cut came during, or -1
    RunOutcome m_runOutcome = RunOutcome::NothingRun;
    int m_nOSType = 0;
    std::wstring m_strThisOS;
    bool m_bOSSetDeclared = false;
    std::wstring m_strOSTagFile;
    std::wstring m_strCDModels;
    std::wstring m_strMachineName;
    std::wstring m_strProductName;
    std::wstring m_strVendor;
    std::wstring m_strVersionTag;
    std::wstring m_strOEMTag;
    std::wstring m_strBitness;

private:
    friend struct StartupStageAccess;  // tests drive single stages

    // Start-up in stages; each returns false when start-up ends there.
    void StartUpAndRun();
    bool IdentifyPlatform();            // steps 3 to 5
    void LocatePaths();                 // steps 6 to 12
    bool LocateCatalogue();             // step 13
    bool RunFromTemporaryFolder();      // steps 14 to 16
    bool LoadMainCatalogue();           // steps 17 to 19
    void PublishEnvironment();          // steps 20 to 22
    bool PrepareRun();                  // steps 23 to 28
    void CleanUp();                     // step 30

    void ReadContinuation();            // steps 25 and 26
    void PrepareRestartAndEnvironment(); // the startup shortcut and the CD's environment file

    std::wstring StartingCDRoot() const;
    void RemoveLeftCopyFolders() const;
    bool RestartFinishedTheLastRun() const;
    void LeaveRestartDueMark() const;
    void HoldOwnProgramFile() const;
    void RecomputeCDExePath();
    void RecomputeCatalogPath();
    bool PreReadCatalogue();
    void ShareCatalogueEnvironment();
    void ApplyLoadedCatalogue();
    bool ShowCatalogueMissing();
    void ReadOperatingSystemSet();
    bool Relaunch();
    std::wstring RelaunchSwitches() const;
    void HandOnExitCodeOf(HANDLE copy);
    void ScheduleCopyFolderDelete();

    bool DispatchesToWizard() const;
    void LoadAutoInstallCatalogue();
    void DispatchSilentSystemInstall();
    void DispatchAutomaticRun();
    void DispatchWizard();
    void StartApplicationsInstall();
    void StartRestore();
    void StartConfigurationBuilder();
    void StartReinstall();
    void RefuseResume();
};

// "/LOG:<path>" taken out of a command line: the path (the switch or the path may be quoted) and
// the rest of the line, in which the other switches are searched.
struct LogSwitch {
    std::wstring path;
    std::wstring rest;
};
LogSwitch TakeLogSwitch(const std::wstring& commandLine);

// A file the relaunch wrote into the copy's folder, and its bytes.
struct CopiedFile {
    std::wstring path;
    std::string bytes;
};
// The copy folder holds exactly the files copied, each with the bytes it was written with:
// nothing was added to it or swapped in it before the copy starts (a DLL put there would be
// loaded with it).
bool CopyFolderHoldsExactly(const std::wstring& folder, const std::vector<CopiedFile>& copied);

// The applications folder copied to a hard disk, at the root of a drive, is recognised by its name.
bool IsHardDiskFolder(const std::wstring& appDir);
// The help file is the compiled one: a ".hlp" path becomes the lower-cased ".chm" path.
std::wstring HelpPathFor(const std::wstring& helpPath);
// The help file of the drive-C install: the last eleven characters become "Install2.chm".
std::wstring SecondHelpPath(const std::wstring& helpPath);
