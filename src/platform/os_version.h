#pragma once
// Which Windows runs the program, as a small code, and whether the processor is 32- or 64-bit.
#include <string>
#include <vector>

enum OSCode {
    OSWin31 = 0, OSWin95 = 1, OSWin98 = 2, OSWinNT = 3, OSWin2000 = 4, OSWinME = 5, OSWinXP = 6,
    OSVista32 = 7, OSVista64 = 8, OSWin7_32 = 9, OSWin7_64 = 10, OSUnknown = 11
};

// The names the catalogue uses for operating systems, indexed by code; the last is "Any OS".
std::vector<std::wstring> OSNameTable();

// "64" for x64, "32" for x86, empty for Itanium and anything else.
std::wstring QueryBitness();
int QueryOSCode(const std::wstring& bitness);
std::wstring QueryOSDisplayName(int osCode, const std::wstring& bitness);

bool IsNTFamily(int osCode);
bool IsVistaOrWindows7(int osCode);
