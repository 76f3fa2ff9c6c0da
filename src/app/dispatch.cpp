#include "app/install_app.h"

#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "engine/applications_install_run.h"
#include "engine/continuation.h"
#include "engine/install_history.h"
#include "engine/process_runner.h"
#include "engine/restart_step.h"
#include "engine/startup_shortcut.h"
#include "engine/system_install_runs.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/property_sheet.h"
#include "platform/config_registry.h"
#include "platform/environment.h"
#include "platform/os_version.h"
#include "records/program_exit.h"
#include "resources/string_ids.h"
#include "scripts/custom_install_list.h"
#include "ui/diskette_flows.h"
#include "ui/install_guard.h"
#include "ui/install_progress_dialog.h"
#include "ui/oem_id_notice.h"
#include "ui/wizard_install.h"

#include <windows.h>

namespace {

// The system's setup image state is held only on Vista and 7, and by default only in CTO mode.
void SetImageStateFor(const CInstallApp& app, int mode, bool requireCTOMode = true)
{
    if (IsVistaOrWindows7(app.m_nOSType) && (!requireCTOMode || Modes().CTOMode))
        SetImageState(mode);
}

void QuitIfRestarting(const CInstallApp& app)
{
    if (app.m_bRestartInitiated)
        PostQuitMessage(0);
}

template <typename Run>
void RunGuarded(Run run)
{
    InstallGuardWindow guard;
    guard.Create();
    run();
    guard.Destroy();
}

// The CD's network-configuration tool asks for a restart through a non-zero exit code.
void RunNetworkConfigurationTool(CInstallApp& app)
{
    if (!FileExists(app.m_strCDRoot + L"\\LANPREP.INI"))
        return;
    std::wstring tool = app.m_strCDRoot + L"\\LANPREP.EXE";
    PROCESS_INFORMATION process;
    if (!RunProcess(app, app, process, L"", L"", tool, L"LANPREP.EXE", SW_SHOW, false))
        return;
    WaitWhileActive(process.hProcess, 200, INFINITE);
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode) && exitCode != 0 && exitCode != STILL_ACTIVE)
        app.m_nRestartMode = RestartRequested;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The diskette and WinPE flows end with 0 when the user stopped them or a step failed; each
// failure has told the user, and the user's Cancel is the common case.
void NoteFlowResult(int result)
{
    if (result == 0)
        NoteProgramEnd(ProgramEnd::Cancelled);
}

} // namespace

bool CInstallApp::DispatchesToWizard() const { return !(m_bSilent && Modes().CTOMode) && !m_bAuto; }

void CInstallApp::DispatchRun()
{
    if (DispatchesToWizard())
        DispatchWizard();
    else if (m_resumeRun == ResumeRun::Refused)
        RefuseResume();
    else if (m_bSilent && Modes().CTOMode)
        DispatchSilentSystemInstall();
    else
        DispatchAutomaticRun();
}

// The resume state is damaged or incomplete: nothing is guessed, the user is told, and nothing
// starts the program again at the next log-on.
void CInstallApp::RefuseResume()
{
    PromptString(MB_OK | MB_ICONWARNING, IDS_RESUME_REFUSED, m_strResumeDamage);
    DeleteStartupShortcut(*this);
    bool systemInstallMode = Modes().CBCDMode || Modes().CTOMode;
    HistoryRun run = m_bSilent && Modes().CTOMode ? HistoryRun::Silent
                     : systemInstallMode          ? HistoryRun::Custom
                                                  : HistoryRun::Applications;
    InstallHistory(run, InstallRunHistoryPath()).ResumeRefused(m_strResumeDamage);
    m_nRestartMode = RestartNone;
    m_runOutcome = RunOutcome::ResumeRefused;
}

void CInstallApp::LoadAutoInstallCatalogue()
{
    if (!FileExists(m_strCatalogPath))
        DeleteStartupShortcut(*this);
    else
        ReadAutoInstallCatalogue(m_autoInstallCatalogue, m_bAuto);
    // A resumed queue names items of the catalogue this run works on.
    if (!QueueFitsCatalogue(*this, m_autoInstallCatalogue))
        RefuseResumeState(*this, IDS_RESUME_FILE_DAMAGED, ContinueFilePath(*this));
}

void CInstallApp::DispatchSilentSystemInstall()
{
    if (m_resumeRun != ResumeRun::None && m_resumeRun != ResumeRun::Silent)
        RefuseResumeState(*this, IDS_RESUME_FILE_DAMAGED, ContinueFilePath(*this));
    else
        LoadAutoInstallCatalogue();
    if (m_resumeRun == ResumeRun::Refused) {
        RefuseResume();
        return;
    }
    m_nRestartMode = RestartByCommandLine;
    SetImageStateFor(*this, ImageStateHold);
    RunGuarded([this] { RunSilentSystemInstall(RunRecords(), InstallProgressWindows(*this)); });
    SetImageStateFor(*this, ImageStateRelease);
    QuitIfRestarting(*this);
    m_nBootDevice = BootDeviceNone;
}

// The run that was interrupted is the one that resumes, whatever the mode: an applications
// install started from the wizard on a CBCD or CTO CD resumes as the applications install. A
// fresh automatic start runs the applications install; in CBCD and CTO mode the system install
// has nothing to run without a list made by the Configuration Builder, and no restart follows.
void CInstallApp::DispatchAutomaticRun()
{
    bool systemInstallMode = Modes().CBCDMode || Modes().CTOMode;
    ResumeRun run = m_resumeRun;
    if (run == ResumeRun::None && !systemInstallMode)
        run = ResumeRun::Applications;
    if (run == ResumeRun::Silent)
        RefuseResumeState(*this, IDS_RESUME_FILE_DAMAGED, ContinueFilePath(*this));
    if (m_resumeRun == ResumeRun::Refused) {
        RefuseResume();
        return;
    }
    if (run == ResumeRun::None) {
        DeleteStartupShortcut(*this);
        return;
    }
    m_nRestartMode = RestartByCommandLine;
    if (run == ResumeRun::Applications) {
        RunGuarded([this] { RunApplicationsInstall(RunRecords(), *this, InstallProgressWindows(*this)); });
    } else {
        SetImageStateFor(*this, ImageStateHold);
        RunGuarded([this] { RunCustomSystemInstall(RunRecords(), InstallProgressWindows(*this)); });
        SetImageStateFor(*this, ImageStateRelease);
    }
    QuitIfRestarting(*this);
    RunNetworkConfigurationTool(*this);
    if (!systemInstallMode && !m_bRestartInitiated)
        WriteRunOnceCleanup(L"CBCDDEL.BAT");
    m_nBootDevice = BootDeviceNone;
    // A user who stopped the run, or gave up at a prompt, is not restarted on.
    if (m_runOutcome == RunOutcome::StoppedByUser || m_runOutcome == RunOutcome::GaveUp)
        m_nRestartMode = RestartNone;
    if (Modes().CTOMode)
        SetImageStateFor(*this, ImageStateRelease);
    else
        RestartStep(*this, *this, *this, *this);
}

void CInstallApp::DispatchWizard()
{
    DeleteStartupShortcut(*this);
    if (RunInstallWizard(*this, *this, *this) != ID_WIZFINISH) {
        SetImageStateFor(*this, ImageStateRelease);
        NoteProgramEnd(ProgramEnd::Cancelled);
        return;
    }
    switch (m_nInstallType) {
    case InstallApps: StartApplicationsInstall(); break;
    case InstallRestore: StartRestore(); break;
    case InstallBuilder: StartConfigurationBuilder(); break;
    case InstallReinstall: StartReinstall(); break;
    }
    if (!Modes().CTOMode) {
        RestartStep(*this, *this, *this, *this);
        return;
    }
    SetImageStateFor(*this, ImageStateRelease);
    // On a factory machine the setup image state is released first; a restart the user was told
    // of (the restart question answered OK, the reinstall's restart from the CD) is then kept.
    if (m_nRestartMode == RestartRequested)
        RestartStep(*this, *this, *this, *this);
}

void CInstallApp::StartApplicationsInstall()
{
    // The manual install has already run inside the wizard.
    if (m_bAppsInstalledInWizard)
        return;
    // A run resumed after a restart goes on without the wizard.
    if (IsNTFamily(m_nOSType))
        m_bAuto = true;
    RunApplicationsInstall(RunRecords(), *this, InstallProgressWindows(*this));
}

void CInstallApp::StartRestore()
{
    ShowOEMIDNotice(*this, *this);
    // Cancel on the notice asks for no restart: nothing is restored.
    if (m_nRestartMode == RestartNone)
        NoteProgramEnd(ProgramEnd::Cancelled);
}

void CInstallApp::StartConfigurationBuilder()
{
    if (m_catalogue.WINPE) {
        NoteFlowResult(PrepareCustomWinPE(FlowRecords()));
        return;
    }
    if (!Modes().CBCDMode && !Modes().CTOMode) {
        NoteFlowResult(PrepareCustomDiskette(FlowRecords()));
        return;
    }
    SetImageStateFor(*this, ImageStateHold);
    RunGuarded([this] {
        if (!BuildCustomInstallList(m_catalogue, m_continuationCatalogue, 0)) {
            m_nRestartMode = RestartNone;
            NoteProgramEnd(ProgramEnd::Failed);
        }
        RunCustomSystemInstall(RunRecords(), InstallProgressWindows(*this));
        m_continuationCatalogue = CInstallObjectArray();
    });
    SetImageStateFor(*this, ImageStateRelease);
    QuitIfRestarting(*this);
}

void CInstallApp::StartReinstall()
{
    if (!StartsFromCD()) {
        NoteFlowResult(PrepareBootDiskette(FlowRecords()));
        return;
    }
    if (WriteReinstallTag()) {
        m_nRestartMode = RestartRequested;
        m_nBootDevice = BootDeviceCD;
    } else {
        PromptString(MB_OK | MB_ICONSTOP, IDS_REINSTALL_TAG_FAILED);
        NoteProgramEnd(ProgramEnd::Failed);
    }
}
