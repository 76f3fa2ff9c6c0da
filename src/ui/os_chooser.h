#pragma once
// The operating-system chooser of a CD set (at start-up, before the install types are offered).
#include <string>

class CInstallApp;

// True when start-up is to go on, false when it is to end (another program was started, or the
// user cancelled).
bool RunOSChooserStep(CInstallApp& app);

// The product title the chooser shows in its caption and introduction.
std::wstring ChooserProductTitle();
