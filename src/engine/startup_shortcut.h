#pragma once
// The shortcut "RODEVaro.lnk" in the Startup folder starts the program again with "/auto" after a
// restart, so that an interrupted install run resumes.
#include "records/machine_record.h"
#include "records/start_record.h"

#include <string>

// The current user's Startup folder as the shell records it under "Shell Folders" (or reports it,
// when it has recorded nothing yet); when that key cannot be opened, the usual place for the
// operating system `osType`.
std::wstring StartupFolder(int osType);
std::wstring StartupShortcutPath(int osType);

// Points the shortcut at start.m_strCDExePath with "/auto", replacing an older one whole (a cut
// leaves the old one). Creates nothing, and gives false, when COM was already initialised on this
// thread. Failures are not reported to the user.
bool CreateStartupShortcut(const StartRecord& start, const MachineRecord& machine);
bool DeleteStartupShortcut(const MachineRecord& machine);
