#pragma once
// The small batch files of the pre-boot phase beside COPYINST32.BAT, in C:\KTLXTMP under WinPE,
// else on the diskette in A:. Each returns 1 when written and 0 when the user gave up at the
// create-failure prompt.
#include "catalogue/install_object.h"

// DETECT.BAT: runs the static detection command of every chosen item that the steps of
// COPYINST32.BAT do not install, and lists in C:\NODETECT.LST the titles of those found.
int WriteDetectionScript(const CInstallObjectArray& catalogue, int factoryFilter);
// SETPART.BAT: hands the chosen partition count to the pre-boot phase.
int WritePartitionScript(const CInstallObjectArray& catalogue);
// BVER.BAT: appends the line that marks the install as custom; a non-zero `skip` does nothing.
int MarkVersionScript(const CInstallObjectArray& catalogue, int skip);
