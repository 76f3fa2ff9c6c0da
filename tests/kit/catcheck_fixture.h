#pragma once
// Small CD folders for the catalogue checker's tests, and the check on the test machine.
#include "catcheck/catalogue_check.h"

#include "support/test_files.h"

#include <string>

const char kSystem[] =
    "[System]\r\nModelName=X Series\r\nModelID=Corvane X100,Corvane X200\r\nTempInstallPath=C:\\KTLXTMP\r\n";

// An item with every required key; `extra` lines come first, so they win over the defaults.
std::string Item(const std::string& section, const std::string& extra, int level = 1);

// A CD folder holding the catalogue CAT.INI and the manual installer every Item names.
class FixtureCD {
public:
    explicit FixtureCD(const std::string& catalogue);
    std::wstring path() const { return folder_ / L"CAT.INI"; }
    std::wstring operator/(const std::wstring& name) const { return folder_ / name; }

private:
    TempFolder folder_;
};

// Checks the CD's catalogue on a Corvane X100 under Windows XP unless `options` say otherwise.
CheckReport Check(const FixtureCD& cd, CheckOptions options = CheckOptions());

// Starts INSTALL.EXE (as CAT.EXE, with "AUTO") on the CD on the sample machine of tools/test_wmi,
// a Corvane X100 with version 1234567U-A1, and answers the message box it shows: its text.
std::wstring MessageTheProgramShows(const FixtureCD& cd);
