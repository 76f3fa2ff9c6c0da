#pragma once
// The large catalogue the benchmarks share: 2,000 items of 30 keys for a machine "Aero 5100",
// and a CD folder with every item's installer.
#include "platform/machine_identity.h"

#include <functional>
#include <string>
#include <vector>

const int kItems = 2000;

// The machine the catalogue is written for.
bool BenchMachine(MachineIdentity& identity);
std::wstring CatalogueText();
// The text in an 8-bit code page (CP_ACP or CP_UTF8), without a byte-order mark.
std::string EncodedText(const std::wstring& text, unsigned codePage);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Every item has its own installer folder, as on a real CD; RemoveCD also deletes INSTALL.INI.
void MakeCD(const std::wstring& folder);
void RemoveCD(const std::wstring& folder);

// How long `work` takes, in milliseconds.
double TimedMs(const std::function<void()>& work);
// The middle one of the times (of an even count, the upper middle one).
double Median(std::vector<double> times);
