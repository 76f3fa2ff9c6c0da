#pragma once
// The system install runs from the hard disk of CTO and CBCD mode.
#include "engine/install_run.h"

// Both: true when no stop was requested (or a restart was asked for); false when the user stopped
// the run or gave up at a prompt. The silent run installs from the queue record's automatic-install
// catalogue, the custom run from its continuation catalogue.
bool RunSilentSystemInstall(const InstallRunRecords& records, const InstallProgressFactory& makeWindow);
bool RunCustomSystemInstall(const InstallRunRecords& records, const InstallProgressFactory& makeWindow);
// Writes the tag "c:\res.tag" that makes the pre-boot phase reinstall the operating system.
bool WriteReinstallTag();
