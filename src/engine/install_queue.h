#pragma once
// The install queue of a fresh run: which items a run installs and in which order. The runs and
// the catalogue checker both build it here, so they cannot disagree.
#include "catalogue/install_object.h"

#include <vector>

// The catalogue's InstallStart as a decimal number; 1 when it holds none.
int InstallStartLevel(const CInstallObjectArray& catalogue);

// Indexes of the items to install, ordered by Level (equal levels keep catalogue order): each is
// Applicable, has an AutoCommand, a Level at or above the start level, a title missing from the
// no-detection list and, with `requireSelected`, is Selected.
std::vector<unsigned> BuildInstallQueue(const CInstallObjectArray& catalogue, bool requireSelected);
