#include "ui/os_chooser.h"

#include "platform/config_registry.h"
#include "catalogue/mode_flags.h"
#include "engine/process_runner.h"
#include "framework/string_table.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/start_record.h"
#include "resources/string_ids.h"
#include "ui/os_chooser_dialog.h"

namespace {

// The choice a chooser left for this run is used once.
bool TakeReturnedOS()
{
    std::wstring chosen;
    if (!ReadConfigValue(L"ReturnedOS", chosen) || chosen.empty())
        return false;
    DeleteConfigValue(L"ReturnedOS");
    return true;
}

bool ChooseHere(const StartRecord& start, const MachineRecord& machine, const OfferRecord& offer,
                const std::wstring& catalogueName)
{
    COSChooserDialog dialog;
    dialog.m_strProductTitle = ChooserProductTitle();
    dialog.m_strInstalledOS = InstalledSystemName(machine.m_nOSType, machine.m_strBitness);
    dialog.m_strCatalogueName = catalogueName;
    dialog.m_about = AboutFactsOf(start, machine, offer);
    if (dialog.DoModal() == IDCANCEL)
        return false;
    return TakeReturnedOS();
}

// The chooser program runs from a copy in the temporary folder, so the CD can be changed under
// it; it reports the choice through "ReturnedOS" to the installer it starts again.
void StartChooserProgram(StartRecord& start, const MachineRecord& machine)
{
    std::wstring copy = start.m_strTempPath + L"osapply.exe";
    // A copy left by an earlier CD must not run in place of this CD's chooser.
    if (!CopyFileW((start.m_strCDRoot + L"\\ossel.exe").c_str(), copy.c_str(), FALSE))
        DeleteFileW(copy.c_str());
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    start.m_strCDRoot = start.m_strTempPath.substr(0, start.m_strTempPath.size() - 1);
    PROCESS_INFORMATION process;
    if (RunProcess(start, machine, process, L"", L"\\", L"\"" + copy + L"\"", L"", SW_SHOWNORMAL, true)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

std::wstring ChooserProductTitle()
{
    return ResourceString(Modes().CBCDMode ? IDS_APP_TITLE_CTO_CBCD : IDS_APP_TITLE);
}

bool RunOSChooserStep(StartRecord& start, const MachineRecord& machine, const OfferRecord& offer,
                      const std::wstring& catalogueName)
{
    if (TakeReturnedOS())
        return true;
    if (offer.m_catalogue.WINPE)
        return ChooseHere(start, machine, offer, catalogueName);
    StartChooserProgram(start, machine);
    return false;
}
