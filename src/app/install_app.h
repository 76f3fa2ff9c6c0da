#pragma once
// The program's single application object: it owns the records of this start, runs start-up
// stage by stage and dispatches the one run the start makes, handing each the records it needs.
#include "engine/install_run.h"
#include "framework/win_app.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/queue_record.h"
#include "records/restart_plan.h"
#include "records/start_record.h"
#include "ui/diskette_flows.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Owns the records of this start and hands each stage the ones it needs.
class CInstallApp : public CWinApp,
                    public StartRecord,
                    public MachineRecord,
                    public OfferRecord,
                    public RestartPlan,
                    public QueueRecord {
public:
    CInstallApp();
    ~CInstallApp() override;

    bool InitInstance() override;
    // How this start ended, as the codes deployment engines read (docs/deploy.md).
    int ExitCode(bool unexpectedError) const override;

    void QueryBitness();
    int QueryOSCode() const;
    std::wstring QueryOSDisplayName() const;

    // Parses the switches out of a command line (found as substrings of its upper-cased copy).
    void ParseCommandLine(const std::wstring& commandLine);

    // The one run start-up makes, with or without the wizard.
    void DispatchRun();

private:
    friend struct StartupStageAccess;  // tests drive single stages

    // Start-up in stages; each returns false when start-up ends there.
    void StartUpAndRun();
    bool IdentifyPlatform();            // one copy running, the system known, administrator rights
    void LocatePaths();                 // CD root, program, temporary and applications folders
    bool LocateCatalogue();             // the catalogue next to the program, pre-read
    bool RunFromTemporaryFolder();      // the relaunch from a copy, so the CD can be changed
    bool LoadMainCatalogue();           // the main load and the modes it sets
    void PublishEnvironment();          // the CD's tool folder and variables for started programs
    bool PrepareRun();                  // the chooser, the offer, the resume state
    void CleanUp();                     // the shortcut unless restarting, the copy folder removed

    void ReadContinuation();            // what an interrupted run left to resume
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

    // The records a run, or a diskette flow, is handed: all of them this object's.
    InstallRunRecords RunRecords() { return {*this, *this, *this, *this}; }
    DisketteFlowRecords FlowRecords() { return {*this, *this, *this, *this}; }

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
