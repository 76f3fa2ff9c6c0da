// INSTALL.EXE on a CD of a multi-OS set, run as its own process on a test machine: the chooser
// program takes over, and the installer it starts again goes on with the choice.
#include "platform/config_registry.h"
#include "support/saved_config_value.h"
#include "framework/text.h"
#include "resources/chooser_ids.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "support/test_wmi_registration.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const wchar_t kCaption[] = L"Corvane Application and Driver Installer  - Operating Systems";
const DWORD kProgramTimeout = 60000;

// A machine the CD is not for, as the test WMI provider reports it. Start-up tells so at the step
// right after the chooser's and ends there: the message shows that start-up went on.
const char kMachine[] =
    "[Win32_ComputerSystemProduct]\r\nUUID=4C4C4544-0042-3510-8052-B4C04F4D3132\r\nIdentifyingNumber=CZ900-000123\r\n"
    "Name=Corvane Z900\r\nVendor=Corvane\r\nVersion=1234567U-A1\r\nCaption=Computer System Product\r\n"
    "Description=Computer System Product\r\n[Win32_BIOS]\r\nSMBIOSBIOSVersion=1.02\r\nManufacturer=Corvane\r\n"
    "ReleaseDate=20100301000000.000000+000\r\n[Win32_BaseBoard]\r\nProduct=CZ900-MB\r\n[Win32_ComputerSystem]\r\n"
    "OEMStringArray=@strings:[Corvane]|Corvane,Z900,AB7\r\n";
const wchar_t kNotForThisMachine[] = L"is not configured to work with this machine (Corvane Z900)";

// The Windows XP CD of a two-CD set, in the mode that checks the machine's model.
const char kCatalogue[] =
    "[System]\r\nModelName=Corvane X100 Series\r\nModelID=Corvane X100\r\nSupportCTO=1\r\nCustomSystemInstall=no\r\n"
    "TempInstallPath=C:\\KTLXTMP\r\nWINPE=no\r\nThisOS=Windows XP\r\n"
    "OperatingSystems=Windows XP, Windows 7 (64-bit)\r\n"
    "CDLabels=Corvane XP Applications CD, Corvane Windows 7 Applications CD\r\nOSTagFile=XPCD.TAG\r\n";

std::wstring ConfigValue(const wchar_t* name)
{
    std::wstring value;
    return ReadConfigValue(name, value) ? value : L"(none)";
}

class MultiOSCD : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(cd_ / L"INSTALL.INI", kCatalogue);
        for (const wchar_t* program : {L"INSTALL.EXE", L"ossel.exe"})
            CopyFileW(BuiltProgramPath(program).c_str(), (cd_ / program).c_str(), FALSE);
        for (const wchar_t* name : {L"CDRoot", L"AppPath", L"ThisOS", L"OperatingSystems", L"CDLabels",
                                    L"OSTagFile", L"ReturnedOS"})
            DeleteConfigValue(name);
    }

    // Start-up went on past the chooser's step to the next one, which ends it with a message.
    static bool StartUpWentOn()
    {
        return AnswerMessageBox(kNotForThisMachine, IDOK, kProgramTimeout).window != nullptr &&
               WaitUntil([] { return ConfigValue(L"CDRoot") == L"(none)"; });
    }

    SavedConfigValue cdRoot_{L"CDRoot"}, appPath_{L"AppPath"}, thisOS_{L"ThisOS"}, systems_{L"OperatingSystems"},
        labels_{L"CDLabels"}, tag_{L"OSTagFile"}, returned_{L"ReturnedOS"};
    TestWmiRegistration wmi_{kMachine};
    TempFolder cd_{L"multios"};
};

} // namespace

TEST_F(MultiOSCD, AChoiceLeftByTheChooserIsTakenWithoutAsking)
{
    WriteConfigValue(L"ReturnedOS", L"Windows XP");
    StartedProgram installer(L"\"" + (cd_ / L"INSTALL.EXE") + L"\"");
    ASSERT_TRUE(installer.started());
    ASSERT_TRUE(StartUpWentOn());
    EXPECT_EQ(nullptr, WaitForWindow(kCaption, 1000));
    EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
    // What start-up published for the set on its way.
    EXPECT_TRUE(EqualNoCase(cd_.path(), ConfigValue(L"AppPath")));
    EXPECT_EQ(L"Windows XP", ConfigValue(L"ThisOS"));
    EXPECT_EQ(L"Windows XP, Windows 7 (64-bit)", ConfigValue(L"OperatingSystems"));
    EXPECT_EQ(L"Corvane XP Applications CD, Corvane Windows 7 Applications CD", ConfigValue(L"CDLabels"));
    EXPECT_EQ(L"XPCD.TAG", ConfigValue(L"OSTagFile"));
}

TEST_F(MultiOSCD, TheChooserAsksAndTheInstallerStartsAgainWithTheChoice)
{
    StartedProgram installer(L"\"" + (cd_ / L"INSTALL.EXE") + L"\"");
    ASSERT_TRUE(installer.started());
    HWND chooser = WaitForWindow(kCaption, kProgramTimeout);
    ASSERT_TRUE(chooser) << "the chooser program did not come up";
    // The installer has ended before its clean-up; the chooser runs from the temporary folder.
    EXPECT_NE(L"(none)", ConfigValue(L"CDRoot"));
    EXPECT_TRUE(FileExists(SystemTempPath() + L"osapply.exe"));
    EXPECT_EQ(L"Windows 7 (64-bit)", ControlText(chooser, IDC_OSSEL_FIRST_RADIO));
    EXPECT_EQ(L"Corvane XP Applications CD is in the drive. Click OK to continue.",
              ControlText(chooser, IDC_OSSEL_STATUS));
    EXPECT_TRUE(SaveScreenshotWhenPainted(chooser, L"multi_os_chooser"));

    ASSERT_TRUE(PressButton(chooser, IDOK));
    EXPECT_TRUE(WaitForWindowGone(chooser));
    ASSERT_TRUE(StartUpWentOn());
    EXPECT_EQ(nullptr, WaitForWindow(kCaption, 1000)) << "the choice is asked for once";
    EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
}

// Under WinPE the installer asks itself: OK goes on at once, Cancel ends without a word.
TEST_F(MultiOSCD, UnderWinPETheInstallerAsksItself)
{
    std::string catalogue = kCatalogue;
    catalogue.replace(catalogue.find("WINPE=no"), 8, "WINPE=yes");
    WriteFileBytes(cd_ / L"INSTALL.INI", catalogue);
    DeleteFileW((SystemTempPath() + L"osapply.exe").c_str());
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        StartedProgram installer(L"\"" + (cd_ / L"INSTALL.EXE") + L"\"");
        ASSERT_TRUE(installer.started());
        HWND chooser = WaitForWindow(kCaption, kProgramTimeout);
        ASSERT_TRUE(chooser) << "the installer did not ask";
        EXPECT_FALSE(FileExists(SystemTempPath() + L"osapply.exe")) << "the chooser program was copied";
        EXPECT_EQ(L"Windows XP", ControlText(chooser, IDC_OSSEL_FIRST_RADIO + 1));
        ASSERT_TRUE(PressButton(chooser, accept ? IDOK : IDCANCEL));
        EXPECT_TRUE(WaitForWindowGone(chooser));
        if (accept) {
            EXPECT_TRUE(StartUpWentOn());
        }
        EXPECT_TRUE(installer.WaitForExit(kProgramTimeout).has_value());
        EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
    }
}
