#pragma once
// Rules shared by the catalogue copies and the pre-boot scripts.
#include "catalogue/install_object.h"

#include <string>

// A number read the way "%d" reads it (leading blanks, sign, leading digits); `fallback` when
// no digit could be read.
int DecimalValue(const std::wstring& text, int fallback = 0);

// InstallVersion above 1.06: early items are installed one per numbered pre-boot step.
bool IsSteppedMode(const CInstallObjectArray& catalogue);
// InstallStart as a number; items whose Level lies below it are the early items. 1 by default.
int StartLevel(const CInstallObjectArray& catalogue);

// The Configuration Builder's check (factory filter 0) or a factory item (other filters), with an
// automatic install. The applications install keeps its own checks apart, in Selected.
bool IsChosenForInstall(const CInstallObject& item, int factoryFilter);

// Catalogue spellings of the reboot and detection kinds ("no", "after", "static", ...).
std::wstring RebootWord(int reboot);
std::wstring DetectWord(int detect);
// List values as the catalogue writes them: joined by commas, no blanks.
std::wstring JoinList(const StringList& list);

// Where the pre-boot files go: "C:\KTLXTMP" under WinPE, else the diskette root "A:".
std::wstring PreBootFolder(const CInstallObjectArray& catalogue);
// The folder "C:\KTLXTMP", created when missing, so a first run on a fresh disk can write into it.
std::wstring WorkFolder();
