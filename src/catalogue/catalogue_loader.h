#pragma once
// The four catalogue loaders. Each reads its file once through our profile reader, shows at most
// one message when the file is wrong (exclamation icon, OK, the application title as caption)
// and then returns false; the caller ends start-up. Paths, the program name and the running
// system come from CatalogueEnv(), which start-up fills before the first load.
#include "catalogue/install_object.h"

class ProfileReader;

// The main load of the catalogue file (CatalogueEnv().catalogPath): asks the machine identity
// first, through Overrides().queryMachineIdentity (its failure ends the load, with the query's
// own text where it gives one), then reads [SYSTEM] with the
// process-wide mode flags and every item section. Outside automatic mode descriptions are read;
// in automatic mode items marked Factory start selected. Leaves the machine facts in
// CatalogueEnv() for the reduced loaders and start-up.
bool ReadCatalogue(CInstallObjectArray& catalogue, bool automatic);
// The same load from the file as `profile` has already read it, for a caller that reads it too.
bool ReadCatalogue(const ProfileReader& profile, CInstallObjectArray& catalogue, bool automatic);

// The pre-read start-up needs before the main load: WINPE, InstallFromDriveC and SupportSilent
// of the first section named System anywhere (nothing changes without one), with DriveCMode and
// SilentMode.
bool ReadSystemPreset(CInstallObjectArray& catalogue);
// The same pre-read from the file as `profile` has already read it.
bool ReadSystemPreset(const ProfileReader& profile, CInstallObjectArray& catalogue);

// A resumed CTO or CBCD run's catalogue copy, "INSTALL.INI" in CatalogueEnv().tempPath (UTF-16LE
// without mark, as our writers leave it). Items are kept in file order; no descriptions, models
// or filters beyond the destination.
bool ReadContinuationCatalogue(CInstallObjectArray& catalogue, bool automatic);

// The catalogue file again, for the silent system install of CTO mode: items filtered by the
// CTO and CBCD rules (not by part number), kept in file order, without descriptions.
bool ReadAutoInstallCatalogue(CInstallObjectArray& catalogue, bool automatic);
