#pragma once
// The notice shown before a restore from the CD: on Windows 95 and NT the Windows product ID,
// which the user has to enter again after the restore.
#include <string>

struct MachineRecord;
struct RestartPlan;

// The notice's text on this machine; `withRestartLine` adds the line that announces the restart.
std::wstring BuildOEMIDNotice(const MachineRecord& machine, bool withRestartLine);
// Shows the notice with OK and Cancel; OK asks for a restart from the CD. Always true.
bool ShowOEMIDNotice(const MachineRecord& machine, RestartPlan& restart);
