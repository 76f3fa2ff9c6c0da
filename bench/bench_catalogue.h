#pragma once
// The large catalogue the benchmarks share: 2,000 items of 30 keys for a machine "Aero 5100",
// and a CD folder with every item's installer.
#include "platform/machine_identity.h"

#include <string>

const int kItems = 2000;

// The machine the catalogue is written for.
bool BenchMachine(MachineIdentity& identity);
std::wstring CatalogueText();
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Every item has its own installer folder, as on a real CD; RemoveCD also deletes INSTALL.INI.
void MakeCD(const std::wstring& folder);
void RemoveCD(const std::wstring& folder);
