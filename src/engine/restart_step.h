#pragma once
// The end of a run: the boot device the flow chose, then the restart or shutdown it asked for.
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/restart_plan.h"
#include "records/start_record.h"

#include <string>

// The CD's boot-order tools, one per family of machines; the catalogue's manufacturer switch
// chooses the tool.
enum class BootTool { PrioA, PrioB, PrioC, CmosPut };

// How the restart step changes the boot order: not at all, through a tool of the CD, or by
// writing the firmware's boot register.
struct BootDeviceChange {
    enum Kind { None, Tool, FirmwareRegister };
    Kind kind = None;
    BootTool tool = BootTool::PrioA;
    int number = 0;  // the tool's argument, or the register's new value
};

// Decided from the boot device asked for, the catalogue's boot-from-CD command and the
// manufacturer switches; the operating system does not enter into it.
BootDeviceChange PlanBootDeviceChange(const RestartPlan& plan, const OfferRecord& offer);
// True when a manufacturer switch of the catalogue names one of the CD's boot-order tools.
bool BootToolNamed();
// The tool's command line: its path in the CD's BIN folder and the number appended to its fixed text.
std::wstring BootToolCommand(const std::wstring& cdRoot, BootTool tool, int number);
// Runs the tool hidden through the console launcher in the CD's BIN folder and waits for it.
// Its result is not used: the restart goes on either way.
void RunBootTool(const StartRecord& start, const MachineRecord& machine, BootTool tool, int number);

// Sets the boot device, then asks Windows to restart or shut down as the run's restart mode says.
void RestartStep(const StartRecord& start, const MachineRecord& machine, const OfferRecord& offer,
                 const RestartPlan& plan);
