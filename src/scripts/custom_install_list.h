#pragma once
// The custom install list: the items a drive-C: custom system install works through, copied from
// the main catalogue with the few system values the run needs.
#include "catalogue/install_object.h"

// Appends to `list` a complete copy of every chosen item of `catalogue` with an automatic install
// and a Level of 1 or more. The list is not emptied first. Always 1.
int BuildCustomInstallList(const CInstallObjectArray& catalogue, CInstallObjectArray& list, int factoryFilter);
