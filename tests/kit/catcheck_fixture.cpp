#include "catcheck_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

std::string Item(const std::string& section, const std::string& extra, int level)
{
    return "[" + section + "]\r\n" + extra + "Title=" + section + "\r\nLevel=" + std::to_string(level) +
           "\r\nFactory=yes\r\nMinimum=no\r\nReboot=no\r\nAutoPath=APPS\\" + section +
           "\r\nAutoCommand=SETUP.EXE -s\r\nManualPath=BIN\r\nManualCommand=SETUP.EXE\r\n";
}

FixtureCD::FixtureCD(const std::string& catalogue) : folder_(L"catcheck")
{
    CreateDirectoryW((folder_ / L"BIN").c_str(), nullptr);
    WriteFileBytes(folder_ / L"BIN\\SETUP.EXE", "MZ");
    WriteFileBytes(path(), catalogue);
}

CheckReport Check(const FixtureCD& cd, CheckOptions options)
{
    options.catalogue = cd.path();
    if (options.osCode < 0)
        options.osCode = 6;  // Windows XP
    if (options.model.empty())
        options.model = L"Corvane X100";
    std::wstring error;
    CheckReport report = CheckCatalogue(options, error);
    EXPECT_EQ(L"", error);
    return report;
}
