#pragma once
// The operating-system chooser of a CD set (at start-up, before the install types are offered).
#include <string>

struct MachineRecord;
struct OfferRecord;
struct StartRecord;

// True when start-up is to go on, false when it is to end (another program was started, or the
// user cancelled). `catalogueName` is the catalogue's file name in the CD root. Starting the
// chooser program moves the CD root to the temporary folder it runs from.
bool RunOSChooserStep(StartRecord& start, const MachineRecord& machine, const OfferRecord& offer,
                      const std::wstring& catalogueName);

// The product title the chooser shows in its caption and introduction.
std::wstring ChooserProductTitle();
