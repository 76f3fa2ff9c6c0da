#pragma once
// What the catalogue loaders know of the program and the machine. Start-up fills the first
// group before the first load; the main load leaves the second group for the reduced loaders
// and for start-up.
#include "platform/machine_identity.h"

#include <string>

struct CatalogueEnvironment {
    std::wstring catalogPath;    // the catalogue file: CD root, program base name, ".INI"
    std::wstring exeName;        // program base name; messages name the file exeName + ".INI"
    std::wstring tempPath;       // temporary folder with its trailing backslash (continuation copy)
    std::wstring currentOSName;  // the running system's entry in the operating-system name table

    MachineIdentity identity;    // as the main load obtained it
    std::wstring partNumber;     // the product version before its first "-"
    std::wstring destinationCode;  // the version tag after the region rule
    std::wstring machineModel;   // the product name, or the baseboard product ModelID names instead
    std::wstring modelIdText;    // ModelID after comment stripping, for messages
};

CatalogueEnvironment& CatalogueEnv();

// The catalogue file as messages name it: program base name and ".INI", no folder.
std::wstring CatalogueFileName();
// The folder of the catalogue file: description files and manual installers are found from it.
std::wstring CatalogueFolder();

// The part of a product version before its first "-"; empty without one.
std::wstring MachinePartNumber(const std::wstring& version);
// Destination "U" is refined by the region character's letter ("U" followed by "T", say).
std::wstring ApplyRegionRule(const std::wstring& destinationCode, const std::wstring& regionChar);
