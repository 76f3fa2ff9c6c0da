#pragma once
// COPYINST32.BAT, the batch file that drives the pre-boot phase of a custom system install: it
// installs the early items one per numbered step (resuming through the step counter after each
// restart) and then copies the later items' files, the tools and the program from the CD.
#include "catalogue/install_object.h"

// Bitness 0 writes the DOS-style script, 32 the WinPE one; `customSwitch` is the start's custom
// switch (StartRecord::m_bCustom). Returns 1 when written, 0 for another bitness (nothing written)
// or when the user gave up at the create-failure prompt.
int WriteCopyInstallScript(const CInstallObjectArray& catalogue, int factoryFilter, int bitness, bool customSwitch);
