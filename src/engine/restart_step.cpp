/*
 * Ends a run by setting the boot device, then restarting or shutting down. PlanBootDeviceChange
 * picks either a CD boot-order tool or a firmware register value. The tool comes from the first
 * manufacturer switch that is set. RestartStep gets the needed privileges and loads firmware
 * access only when no tool is named. It applies the change, unloads the driver, asks Windows to
 * restart and records the outcome through NoteProgramEnd.
 */
#include "engine/restart_step.h"

#include "records/program_exit.h"
#include "catalogue/mode_flags.h"
#include "engine/process_runner.h"
#include "framework/overrides.h"
#include "framework/prompt.h"
#include "platform/environment.h"
#include "platform/firmware.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"

namespace {

// Links a manufacturer switch, through a pointer to a ModeFlags member, to its tool, the file
// name, the fixed argument text and the numbers passed for a CD or a diskette boot.
struct BootToolRow {
    bool ModeFlags::*manufacturerSwitch;
    BootTool tool;
    const wchar_t* fileName;
    const wchar_t* fixedArguments;  // the number follows directly
    int cdNumber;
    int disketteNumber;
};

// Order matters: SelectedBootTool takes the first row whose switch is set, so when two switches
// are set the earlier row wins.
const BootToolRow kBootTools[] = {
    {&ModeFlags::NoSciMode, BootTool::PrioA, L"PRIOA.EXE", L" /C ", 7, 1},
    {&ModeFlags::InventecMode, BootTool::PrioB, L"PRIOB.EXE", L" ", 5, 3},
    {&ModeFlags::QuantaMode, BootTool::PrioC, L"PRIOC.EXE", L" ", 2, 0},
    {&ModeFlags::AsusMode, BootTool::CmosPut, L"CMOSPUT.EXE", L" /W 29 F", 1, 2},
};

// The values written to the firmware boot register when no manufacturer switch names a tool.
const uint32_t kFirmwareBootCD = 4;
const uint32_t kFirmwareBootDiskette = 0;
const DWORD kToolPollMilliseconds = 200;

const BootToolRow& RowOf(BootTool tool)
{
    for (const BootToolRow& row : kBootTools)
        if (row.tool == tool)
            return row;
    // Every BootTool value has a row, so this fallback only serves a value outside the enum.
    return kBootTools[0];
}

// The first manufacturer switch that is set names the tool; none means the firmware interface.
const BootToolRow* SelectedBootTool()
{
    for (const BootToolRow& row : kBootTools)
        if (Modes().*row.manufacturerSwitch)
            return &row;
    return nullptr;
}

void ChooseFirmwareAccessLoadingTheDriver(int osCode, const std::wstring& cdRoot)
{
    // The driver is loaded only when the chosen access needs it, and a failed load records
    // FirmwareNothingToDo in place of the driver method.
    if (ChooseFirmwareAccess(osCode) == FirmwareDriverNeeded)
        FirmwareAccessMethod() = LoadFirmwareDriver(osCode, cdRoot) ? FirmwareViaDriver : FirmwareNothingToDo;
}

void ApplyBootDeviceChange(const StartRecord& start, const MachineRecord& machine, const BootDeviceChange& change)
{
    if (change.kind == BootDeviceChange::Tool)
        RunBootTool(start, machine, change.tool, change.number);
    else if (change.kind == BootDeviceChange::FirmwareRegister)
        Overrides().writeFirmwareBootRegister(static_cast<uint32_t>(change.number));
}

} // namespace

BootDeviceChange PlanBootDeviceChange(const RestartPlan& plan, const OfferRecord& offer)
{
    // A CD boot also needs the catalogue's boot-from-CD command: asking for the CD with an empty
    // BootCDCommand gives a change of kind None.
    const bool toCD = plan.m_nBootDevice == BootDeviceCD && !offer.m_catalogue.BootCDCommand.empty();
    const bool toDiskette = plan.m_nBootDevice == BootDeviceDiskette;
    BootDeviceChange change;
    if (!toCD && !toDiskette)
        return change;
    if (const BootToolRow* row = SelectedBootTool()) {
        change.kind = BootDeviceChange::Tool;
        change.tool = row->tool;
        // With only QuantaMode set, a CD boot gives PrioC with 2, run as "<root>\BIN\PRIOC.EXE 2".
        change.number = toCD ? row->cdNumber : row->disketteNumber;
    } else {
        change.kind = BootDeviceChange::FirmwareRegister;
        change.number = static_cast<int>(toCD ? kFirmwareBootCD : kFirmwareBootDiskette);
    }
    return change;
}

bool BootToolNamed() { return SelectedBootTool() != nullptr; }

std::wstring BootToolCommand(const std::wstring& cdRoot, BootTool tool, int number)
{
    const BootToolRow& row = RowOf(tool);
    // The number is appended directly: CmosPut with 1 gives "<cdRoot>\BIN\CMOSPUT.EXE /W 29 F1".
    return cdRoot + L"\\BIN\\" + row.fileName + row.fixedArguments + std::to_wstring(number);
}

void RunBootTool(const StartRecord& start, const MachineRecord& machine, BootTool tool, int number)
{
    PROCESS_INFORMATION process;
    // An empty disk skips the CD-set check, and BIN is the working folder. A failed start has
    // already been reported by RunProcess, so the tool is simply skipped.
    if (!RunProcess(start, machine, process, L"", L"BIN", BootToolCommand(start.m_strCDRoot, tool, number), RowOf(tool).fileName,
                    SW_HIDE, true))
        return;
    WaitWhileActive(process.hProcess, kToolPollMilliseconds, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void RestartStep(const StartRecord& start, const MachineRecord& machine, const OfferRecord& offer,
                 const RestartPlan& plan)
{
    if (plan.m_nRestartMode == RestartNone)
        return;
    // Under /NORESTART the caller restarts (or shuts down) the machine: no boot device, no
    // request. The restart the command-line modes make at every end is the caller's to make or
    // not; one the run asked for is due.
    if (start.m_bNoRestart) {
        // A RestartByCommandLine restart is left to the caller without a note. Any other mode is
        // noted as due.
        if (plan.m_nRestartMode != RestartByCommandLine)
            NoteProgramEnd(ProgramEnd::RestartDue);
        return;
    }
    const bool shutdown = plan.m_nRestartMode == ShutdownRequested;
    if (shutdown)
        PromptString(MB_OK, IDS_SHUTDOWN_NOTICE);
    const bool ntFamily = IsNTFamily(machine.m_nOSType);
    // Without the right to change firmware settings the boot device cannot be set: the user
    // changes it by hand before restarting.
    if (ntFamily && !EnablePrivilege(L"SeSystemEnvironmentPrivilege")) {
        PromptString(MB_OK | MB_ICONWARNING, IDS_BOOT_DEVICE_FAILED);
        NoteProgramEnd(ProgramEnd::RestartDue);
        return;
    }
    // A named tool changes the boot order itself, so firmware access is chosen only for the
    // register route.
    if (!BootToolNamed())
        ChooseFirmwareAccessLoadingTheDriver(machine.m_nOSType, start.m_strCDRoot);
    ApplyBootDeviceChange(start, machine, PlanBootDeviceChange(plan, offer));
    if (FirmwareDriverLoaded())
        UnloadFirmwareDriver();
    if (ntFamily)
        EnablePrivilege(L"SeShutdownPrivilege");
    // On success the end is noted as RestartStarted. On failure the user is told, and the restart
    // stays due.
    if (Overrides().exitWindowsEx(shutdown ? EWX_SHUTDOWN : EWX_REBOOT, 0)) {
        NoteProgramEnd(ProgramEnd::RestartStarted);
    } else {
        PromptString(MB_OK | MB_ICONWARNING, IDS_SHUTDOWN_FAILED);
        NoteProgramEnd(ProgramEnd::RestartDue);
    }
}
