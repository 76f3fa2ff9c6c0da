#include "app/install_app.h"

#include "app/config_registry.h"
#include "app/continuation.h"
#include "app/install_guard.h"
#include "app/program_exit.h"
#include "app/restart_step.h"
#include "app/startup_shortcut.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "engine/applications_install_run.h"
#include "engine/process_runner.h"
#include "engine/system_install_runs.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/property_sheet.h"
#include "platform/environment.h"
#include "platform/oem_id_notice.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "scripts/custom_install_list.h"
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
    if (!RunProcess(app, process, L"", L"", tool, L"LANPREP.EXE", SW_SHOW, false))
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
    else if (m_bSilent && Modes().CTOMode)
        DispatchSilentSystemInstall();
    else
        DispatchAutomaticRun();
}

void CInstallApp::LoadAutoInstallCatalogue()
{
    if (!FileExists(m_strCatalogPath))
        DeleteStartupShortcut(*this);
    else
        ReadAutoInstallCatalogue(m_autoInstallCatalogue, m_bAuto);
    // A resumed queue names items of the catalogue this run works on.
    FitContinuationToCatalogue(*this, m_autoInstallCatalogue);
}

void CInstallApp::DispatchSilentSystemInstall()
{
    LoadAutoInstallCatalogue();
    m_nRestartMode = RestartByCommandLine;
    SetImageStateFor(*this, ImageStateHold);
    RunGuarded([this] { RunSilentSystemInstall(*this); });
    SetImageStateFor(*this, ImageStateRelease);
    QuitIfRestarting(*this);
    m_nBootDevice = BootDeviceNone;
}

void CInstallApp::DispatchAutomaticRun()
{
    m_nRestartMode = RestartByCommandLine;
    bool systemInstallMode = Modes().CBCDMode || Modes().CTOMode;
    if (!systemInstallMode) {
        RunGuarded([this] { RunApplicationsInstall(*this); });
    } else {
        SetImageStateFor(*this, ImageStateHold);
        RunGuarded([this] { RunCustomSystemInstall(*this); });
        SetImageStateFor(*this, ImageStateRelease);
    }
    QuitIfRestarting(*this);
    RunNetworkConfigurationTool(*this);
    if (!systemInstallMode && !m_bRestartInitiated)
        WriteRunOnceCleanup(L"CBCDDEL.BAT");
    m_nBootDevice = BootDeviceNone;
    if (Modes().CTOMode)
        SetImageStateFor(*this, ImageStateRelease);
    else
        RestartStep(*this);
}

void CInstallApp::DispatchWizard()
{
    DeleteStartupShortcut(*this);
    if (RunInstallWizard(*this) != ID_WIZFINISH) {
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
    if (Modes().CTOMode)
        SetImageStateFor(*this, ImageStateRelease);
    else
        RestartStep(*this);
}

void CInstallApp::StartApplicationsInstall()
{
    // The manual install has already run inside the wizard.
    if (m_bAppsInstalledInWizard)
        return;
    // A run resumed after a restart goes on without the wizard.
    if (IsNTFamily(m_nOSType))
        m_bAuto = true;
    if (!m_bCustom)
        CreateStartupShortcut(*this);
    RunApplicationsInstall(*this);
}

void CInstallApp::StartRestore()
{
    if (m_bBootFromCD)
        ShowOEMIDNotice();
    else
        NoteFlowResult(PrepareBootDiskette());
    // Cancel on the notice asks for no restart: nothing is restored.
    if (m_bBootFromCD && m_nRestartMode == RestartNone)
        NoteProgramEnd(ProgramEnd::Cancelled);
}

void CInstallApp::StartConfigurationBuilder()
{
    if (m_catalogue.WINPE) {
        NoteFlowResult(PrepareCustomWinPE());
        return;
    }
    if (!Modes().CBCDMode && !Modes().CTOMode) {
        NoteFlowResult(PrepareCustomDiskette());
        return;
    }
    SetImageStateFor(*this, ImageStateHold);
    RunGuarded([this] {
        if (!BuildCustomInstallList(m_catalogue, m_continuationCatalogue, 0)) {
            m_nRestartMode = RestartNone;
            NoteProgramEnd(ProgramEnd::Failed);
        }
        RunCustomSystemInstall(*this);
        m_continuationCatalogue = CInstallObjectArray();
    });
    SetImageStateFor(*this, ImageStateRelease);
    QuitIfRestarting(*this);
}

void CInstallApp::StartReinstall()
{
    if (!m_bBootFromCD) {
        NoteFlowResult(PrepareBootDiskette());
        return;
    }
    if (WriteReinstallTag(*this)) {
        m_nRestartMode = RestartRequested;
        m_nBootDevice = BootDeviceCD;
    } else {
        PromptString(MB_OK | MB_ICONSTOP, IDS_REINSTALL_TAG_FAILED);
        NoteProgramEnd(ProgramEnd::Failed);
    }
}
