/*
 * Builds throwaway CD folders for the catalogue checker's tests and runs checks against them.
 * FixtureCD writes the catalogue and a stub manual installer into a temporary folder. Check fills
 * in the options a test leaves unset and expects the check itself to run without an error.
 * MessageTheProgramShows registers a sample machine, copies the built program onto the CD, starts
 * it and answers the message box it shows.
 */
#include "catcheck_fixture.h"

#include "platform/config_registry.h"
#include "support/window_driver.h"
#include "support/test_wmi_registration.h"

#include <gtest/gtest.h>

#include <windows.h>

// Every line ends in "\r\n", and `extra` is pasted in just before "Title=", so it must end with
// "\r\n" itself. For example, Item("A", "") gives "[A]\r\nTitle=A\r\nLevel=1\r\n..." with
// AutoPath=APPS\A.
std::string Item(const std::string& section, const std::string& extra, int level)
{
    return "[" + section + "]\r\n" + extra + "Title=" + section + "\r\nLevel=" + std::to_string(level) +
           "\r\nFactory=yes\r\nMinimum=no\r\nReboot=no\r\nAutoPath=APPS\\" + section +
           "\r\nAutoCommand=SETUP.EXE -s\r\nManualPath=BIN\r\nManualCommand=SETUP.EXE\r\n";
}

// BIN\SETUP.EXE holds only the two bytes "MZ", enough for the manual installer that every Item
// names (ManualPath=BIN, ManualCommand=SETUP.EXE) to exist.
FixtureCD::FixtureCD(const std::string& catalogue) : folder_(L"catcheck")
{
    CreateDirectoryW((folder_ / L"BIN").c_str(), nullptr);
    WriteFileBytes(folder_ / L"BIN\\SETUP.EXE", "MZ");
    WriteFileBytes(path(), catalogue);
}

// The options are taken by value, so the defaults fill a copy. A negative osCode and an empty
// model both mean unset. An empty `error` means the check ran, whatever it reported.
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

std::wstring MessageTheProgramShows(const FixtureCD& cd)
{
    TestWmiRegistration wmi(
        "[Win32_ComputerSystemProduct]\r\n"
        "UUID=4C4C4544-0042-3510-8052-B4C04F4D3132\r\n"
        "IdentifyingNumber=CX100-000123\r\n"
        "Name=Corvane X100\r\n"
        "Vendor=Corvane\r\n"
        "Version=1234567U-A1\r\n"
        "Caption=Computer System Product\r\n"
        "Description=Computer System Product\r\n"
        "[Win32_BIOS]\r\n"
        "SMBIOSBIOSVersion=1.02\r\n"
        "Manufacturer=Corvane\r\n"
        "ReleaseDate=20100301000000.000000+000\r\n"
        "[Win32_BaseBoard]\r\n"
        "Product=CX100-MB\r\n"
        "[Win32_ComputerSystem]\r\n"
        "OEMStringArray=@strings:[Corvane]|Corvane,X100,AB7\r\n");
    // The program runs from the CD as CAT.EXE, next to CAT.INI.
    EXPECT_TRUE(CopyFileW(BuiltProgramPath().c_str(), (cd / L"CAT.EXE").c_str(), FALSE));
    // A CD root left by another run would send the program elsewhere.
    DeleteConfigValue(L"CDRoot");
    StartedProgram program(L"\"" + (cd / L"CAT.EXE") + L"\" AUTO");
    EXPECT_TRUE(program.started());
    MessageBoxView shown = AnswerMessageBox(L"", IDOK);
    EXPECT_NE(nullptr, shown.window);
    // The program must exit before the CD's folder is removed, and this waits for that.
    EXPECT_TRUE(program.WaitForExit().has_value());
    return shown.text;
}
