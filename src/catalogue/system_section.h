#pragma once
// The [SYSTEM] section: how each loader reads it, and whether the CD serves this machine.
#include "catalogue/install_object.h"
#include "catalogue/section_reader.h"

bool IsSystemSection(const std::wstring& name);

// The whole section as the main load reads it, the process-wide mode flags included.
bool ReadSystemSection(const SectionReader& section, CInstallObjectArray& catalogue);
// The three switches a resumed run needs from its catalogue copy.
bool ReadContinuationSystem(const SectionReader& section, CInstallObjectArray& catalogue);
// The models and switches the silent system install needs.
bool ReadAutoInstallSystem(const SectionReader& section, CInstallObjectArray& catalogue);

// MachineSupported from ModelID and the machine identity; a machine recognised by its
// baseboard product makes that the machine model.
void DecideMachineSupported(CInstallObjectArray& catalogue);
