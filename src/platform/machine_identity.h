#pragma once
// The machine's identity as the Windows management interface (WMI) reports it: the model the
// catalogue is matched against, and the tags that tell its destination and region.
#include <string>
#include <vector>

struct MachineIdentity {
    std::wstring productName;       // Win32_ComputerSystemProduct.Name, trimmed
    std::wstring vendor;            // Win32_ComputerSystemProduct.Vendor, trimmed
    std::wstring version;           // Win32_ComputerSystemProduct.Version, trimmed
    std::wstring baseboardProduct;  // Win32_BaseBoard.Product
    std::vector<std::wstring> oemStrings;  // the non-null entries of Win32_ComputerSystem.OEMStringArray
    std::wstring versionTag;        // the destination code: see VersionTag
    std::wstring oemTag;            // the region character: see ParseOEMStrings
};

// Asks WMI (the administrative locator, namespace "root\cimv2") for the identity. Every failure
// but the locator's shows its text in a plain message box; values read before a failure stay.
// True when the machine has at least one OEM string.
bool QueryMachineIdentity(MachineIdentity& identity);

// The trimmed version text, reduced to the character before its first "-" when that is not the
// first character.
std::wstring VersionTag(const std::wstring& version);

// Sets `oemTag` from the OEM strings, a later string overwriting an earlier one: the third
// character of the third comma-separated field, after the first "%" has become a ",". A string
// without a third field leaves the tag alone. True when there is at least one OEM string.
bool ParseOEMStrings(const std::vector<std::wstring>& oemStrings, std::wstring& oemTag);
