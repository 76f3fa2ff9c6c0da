/*
 * Works out which install types the wizard may offer from the catalogue's switches, the machine's
 * OS set and the start switches, and writes them into the offer. An unsupported machine keeps apps
 * and restore under the display switch; otherwise it loses them, is told why, and start-up either
 * ends or goes on with the builder alone. A WinPE CD then drops apps and reinstall for a custom
 * start, or builder and reinstall otherwise.
 */
#include "records/applicability.h"

#include "catalogue/mode_flags.h"
#include "framework/prompt.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"

#include <windows.h>

bool ApplyApplicability(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer)
{
    const CInstallObjectArray& cd = offer.m_catalogue;
    const ModeFlags& modes = Modes();
    // The OS counts as matching only when the catalogue declares an OS set and the display name
    // for the machine's OS type and bitness appears somewhere within m_strThisOS.
    bool thisOSMatches = machine.m_bOSSetDeclared &&
                         machine.m_strThisOS.find(QueryOSDisplayName(machine.m_nOSType, machine.m_strBitness)) !=
                             std::wstring::npos;

    offer.m_bAutoAppsEnabled = !thisOSMatches && cd.AutoAppsInstall;
    offer.m_bReinstallEnabled = !thisOSMatches && cd.OSReinstall;
    offer.m_bBootFromCD = !thisOSMatches && cd.BootCDDevice;
    offer.m_bBuilderEnabled = cd.CustomSystemInstall;

    if (cd.MachineSupported) {
        offer.m_bAppsEnabled = !machine.m_bOSSetDeclared || thisOSMatches;
        offer.m_bRestoreEnabled = true;
    } else if (start.m_bDisplay) {
        offer.m_bAppsEnabled = true;
        offer.m_bRestoreEnabled = true;
    } else {
        offer.m_bAppsEnabled = offer.m_bRestoreEnabled = offer.m_bReinstallEnabled = false;
        bool bothSystemModes = modes.CBCDMode && modes.CTOMode;
        // With both system modes on, this test is skipped and one of the two returns below always
        // ends start-up; otherwise only a CD that allows the builder, started without the auto
        // switch, gets past it.
        if (!bothSystemModes && (!cd.CustomSystemInstall || start.m_bAuto)) {
            PromptString(MB_OK | MB_ICONWARNING, IDS_MACHINE_NOT_SUPPORTED, machine.m_strMachineName,
                         machine.m_strCDModels);
            return false;
        }
        if (modes.DriveCMode) {
            PromptString(MB_OK | MB_ICONINFORMATION, IDS_MACHINE_NOT_SUPPORTED_DRIVE_C, machine.m_strMachineName,
                         machine.m_strCDModels);
            return false;
        }
        if (bothSystemModes) {
            PromptString(MB_OK | MB_ICONINFORMATION, IDS_MACHINE_NOT_SUPPORTED_CTO_CBCD);
            return false;
        }
        PromptString(MB_OK | MB_ICONINFORMATION, IDS_MACHINE_BUILDER_ONLY);
    }

    if (cd.WINPE) {
        if (start.m_bCustom) {
            offer.m_bAppsEnabled = offer.m_bReinstallEnabled = false;
            return offer.m_bBuilderEnabled;
        }
        offer.m_bBuilderEnabled = offer.m_bReinstallEnabled = false;
        return offer.m_bAppsEnabled;
    }
    return true;
}
