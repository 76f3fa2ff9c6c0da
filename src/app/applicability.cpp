/*
 * Decides from the catalogue's flags, the machine check and the running OS which install types
 * CInstallApp offers, warning the user and returning false when none can run.
 */
#include "app/install_app.h"

#include "catalogue/mode_flags.h"
#include "framework/prompt.h"
#include "resources/string_ids.h"

#include <windows.h>

// Which install types this machine and this CD allow; false ends start-up.
bool CInstallApp::ApplyApplicability()
{
    const CInstallObjectArray& cd = m_catalogue;
    const ModeFlags& modes = Modes();
    // A match needs a declared OS set whose text contains this OS's display name as a substring.
    bool thisOSMatches = m_bOSSetDeclared && m_strThisOS.find(QueryOSDisplayName()) != std::wstring::npos;

    m_bAutoAppsEnabled = !thisOSMatches && cd.AutoAppsInstall;
    m_bReinstallEnabled = !thisOSMatches && cd.OSReinstall;
    m_bBootFromCD = !thisOSMatches && cd.BootCDDevice;
    m_bBuilderEnabled = cd.CustomSystemInstall;

    if (cd.MachineSupported) {
        m_bAppsEnabled = !m_bOSSetDeclared || thisOSMatches;
        m_bRestoreEnabled = true;
    } else if (m_bDisplay) {
        m_bAppsEnabled = true;
        m_bRestoreEnabled = true;
    } else {
        // An unsupported machine loses apps, restore and reinstall; only the builder can remain.
        m_bAppsEnabled = m_bRestoreEnabled = m_bReinstallEnabled = false;
        bool bothSystemModes = modes.CBCDMode && modes.CTOMode;
        // Start-up goes on past here only on a CD with a custom system install that was not
        // started automatically, or in both CBCD and CTO mode.
        if (!bothSystemModes && (!cd.CustomSystemInstall || m_bAuto)) {
            PromptString(MB_OK | MB_ICONWARNING, IDS_MACHINE_NOT_SUPPORTED, m_strMachineName, m_strCDModels);
            return false;
        }
        if (modes.DriveCMode) {
            PromptString(MB_OK | MB_ICONINFORMATION, IDS_MACHINE_NOT_SUPPORTED_DRIVE_C, m_strMachineName,
                         m_strCDModels);
            return false;
        }
        if (bothSystemModes) {
            PromptString(MB_OK | MB_ICONINFORMATION, IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD);
            return false;
        }
        // Reached only when neither Drive C mode nor both system modes apply; start-up continues
        // builder-only.
        PromptString(MB_OK | MB_ICONINFORMATION, IDS_MACHINE_BUILDER_ONLY);
    }

    // A WinPE CD keeps only the builder in custom mode, otherwise only apps, and start-up depends
    // on that flag.
    if (cd.WINPE) {
        if (m_bCustom) {
            m_bAppsEnabled = m_bReinstallEnabled = false;
            return m_bBuilderEnabled;
        }
        m_bBuilderEnabled = m_bReinstallEnabled = false;
        return m_bAppsEnabled;
    }
    return true;
}
