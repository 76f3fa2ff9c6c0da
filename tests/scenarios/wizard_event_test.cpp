// Installs chosen in the wizard as a user chooses them: INSTALL.EXE started from the CD, its
// relaunched copy's wizard driven with the mouse and the keyboard, restarts simulated by starting
// what the startup shortcut names.
#include "install_scenario.h"
#include "running_wizard.h"

#include "framework/property_sheet.h"
#include "engine/file_tree.h"
#include "framework/text.h"
#include "support/cd_tools_log.h"
#include "support/removable_drive.h"
#include "resources/diskette_ids.h"
#include "resources/select_ids.h"
#include "resources/wizard_ids.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Finish, pressed once the wizard shows it enabled, as a user would: the last page may still be
// settling its buttons when Finish first comes on.
bool PressFinish(const RunningWizard& wizard)
{
    return WaitUntil([&] { return PressButton(wizard.window(), ID_WIZFINISH); });
}

// The automatic applications install of the items titled `titles`, chosen: the wizard shows
// their confirmation.
void ChooseAutomatically(const RunningWizard& wizard, const Names& titles)
{
    ASSERT_TRUE(wizard.Choose(IDC_TYPE_APPS));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Applications Install"));
    ASSERT_TRUE(wizard.Choose(IDC_AUTOMATIC_INSTALL));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Automatic Applications Install"));
    wizard.CheckOnly(titles);
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_CHOSEN_LIST); }));
}

TEST(WizardInstallEvent, AutomaticInstallOfTwoCheckedItemsRestartsAfterTheFirstAndResumes)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "after"}, {L"B", 2, "no"}, {L"C", 3, "no"}});
    RunningWizard wizard(scenario);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    EXPECT_FALSE(scenario.Shortcut()) << "the wizard runs without the startup shortcut";

    ASSERT_NO_FATAL_FAILURE(ChooseAutomatically(wizard, {L"Item B", L"Item A"}));
    // The confirmation lists the checked items in catalogue order.
    EXPECT_EQ((Names{L"Item A", L"Item B"}), ListRowTexts(FindControl(wizard.window(), IDC_CHOSEN_LIST)));
    EXPECT_EQ(L"2 item(s) chosen for installation", ControlText(wizard.window(), IDC_CHOSEN_COUNT));
    EXPECT_TRUE(SaveScreenshotWhenPainted(wizard.window(), L"scenario_wizard_confirm_apps"));
    ASSERT_TRUE(PressFinish(wizard));
    ASSERT_TRUE(wizard.Ended());

    // The first item asked for a restart: the program has gone, leaving what the next log-on needs.
    EXPECT_EQ((Names{L"A"}), scenario.Installed());
    EXPECT_TRUE(EqualNoCase(scenario.cd() / L"APPS\\A", scenario.InstallerFolder(L"A")));
    EXPECT_NE(L"(none)", scenario.ContinueFile());
    std::optional<ShortcutCommand> shortcut = scenario.Shortcut();
    ASSERT_TRUE(shortcut) << "no startup shortcut to resume from";
    EXPECT_EQ(L"/auto", shortcut->arguments);

    ASSERT_TRUE(scenario.RestartFromShortcut());
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Started()) << "the unchecked item ran, or one ran twice";
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
    // The resumed automatic run leaves the clean-up of the CD's remains to the next log-on.
    EXPECT_EQ(L"CBCDDEL.BAT", RunOnceCleanupValue());
}

TEST(WizardInstallEvent, ConfigurationBuilderWritesTheDisketteAndRestartsFromIt)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}, {L"B", 2, "after"}, {L"C", 3, "no"}});
    scenario.SetSystemValue("CustomSystemInstall", "yes");
    scenario.SetSystemValue("MakeDisketteCommand", "MKBOOT.BAT");
    scenario.SetSystemValue("SciFunctionSupported", "0");  // the boot order is PRIOA's
    scenario.AddCDTools({L"FLOPPREP.EXE", L"PRIOA.EXE"});
    TempFolder diskette(L"diskette-a");
    WriteFileBytes(diskette / L"OLD.TXT", "from an earlier use");
    RemovableDriveA driveA(diskette.path());
    ASSERT_TRUE(RemovableDriveA::Ready());
    ClearCdToolsLog();

    RunningWizard wizard(scenario);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    ASSERT_TRUE(wizard.Choose(IDC_TYPE_BUILDER));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Corvane Configuration Builder"));
    wizard.CheckOnly({L"Item A", L"Item C"});
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_PART_TWO); }));
    ASSERT_TRUE(wizard.Choose(IDC_PART_TWO));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_DISKETTE_HEADING); }));
    EXPECT_EQ(L"Place a diskette in drive A:", ControlText(wizard.window(), IDC_DISKETTE_HEADING));
    ASSERT_TRUE(PressFinish(wizard));

    HWND restart = WaitForRestartDialog();
    ASSERT_TRUE(restart) << "no restart dialog; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
    EXPECT_TRUE(SaveScreenshotWhenPainted(restart, L"scenario_builder_restart_dialog"));
    // FLOPPREP formatted the diskette; the flow wrote its tags, catalogue copy and batch files.
    auto onDiskette = FilesIn(diskette.path());
    EXPECT_EQ((Names{L"BVER.BAT", L"DETECT.BAT", L"INSTALL.INI", L"SETPART.BAT", L"fat32.tag", L"fdd.tag"}),
              NamesOf(onDiskette));
    EXPECT_EQ(kTagBytes, onDiskette[L"fdd.tag"]);
    EXPECT_EQ(kTagBytes, onDiskette[L"fat32.tag"]);
    EXPECT_EQ(Utf16Bytes(L"@set PARTITIONS=2\r\n"), onDiskette[L"SETPART.BAT"]);
    std::wstring copy;
    EXPECT_TRUE(ReadUtf16File(diskette / L"INSTALL.INI", copy));
    // The copy holds the chosen items only, under their places in the CD's catalogue.
    EXPECT_NE(std::wstring::npos, copy.find(L"\r\n[0]\r\nTitle=Item A\r\n"));
    EXPECT_NE(std::wstring::npos, copy.find(L"\r\n[2]\r\nTitle=Item C\r\n"));
    EXPECT_EQ(std::wstring::npos, copy.find(L"Item B"));
    EXPECT_EQ(1u, CdToolsLogLines().size()) << "FLOPPREP ran once";

    ASSERT_TRUE(PressButton(restart, IDC_RESTART_INSTALL));
    EXPECT_TRUE(AnswerMessageBox(L"Please leave the CD in the drive", IDOK).window);
    ASSERT_TRUE(wizard.Ended());
    std::vector<std::wstring> log = CdToolsLogLines();
    ASSERT_EQ(2u, log.size());
    const std::wstring tool = scenario.cd() / L"BIN\\PRIOA.EXE /C 1 [";
    EXPECT_TRUE(EqualNoCase(tool, log[1].substr(0, tool.size()))) << Narrow(log[1]);
    EXPECT_NE(std::wstring::npos, log[1].find(L"boot device: diskette drive")) << Narrow(log[1]);
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
    EXPECT_TRUE(scenario.Installed().empty()) << "nothing is installed before the restart";
}

// The restore and the operating-system reinstall: the CD or a boot diskette starts them after the
// restart. The reinstall is offered on Windows 98 and Me only.
struct SystemInstall {
    const char* name;
    const wchar_t* windows;
    int typeRadio;
    const char* bootCDDevice;
    bool diskettePage;  // the wizard goes on to the diskette page and a diskette is made
    Names onDiskette;
    bool reinstallTagOnC;
    const wchar_t* bootTool;  // the boot-order request the restart makes
};

class SystemInstallEvents : public ::testing::TestWithParam<SystemInstall> {};

TEST_P(SystemInstallEvents, ConfirmedInTheWizardThenRestartFromTheirBootDevice)
{
    const SystemInstall& c = GetParam();
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}});
    scenario.PlayWindows(c.windows);
    scenario.SetSystemValue("OSReinstall", "yes");
    scenario.SetSystemValue("BootCDDevice", c.bootCDDevice);
    scenario.SetSystemValue("BootCDCommand", "BOOTCD.BAT");
    scenario.SetSystemValue("BootCDDisk", "1");
    scenario.SetSystemValue("BootCDPath", "BIN");
    scenario.SetSystemValue("SciFunctionSupported", "0");
    scenario.AddCDTools({L"FLOPPREP.EXE", L"PRIOA.EXE"});
    TempFolder diskette(L"diskette-a");
    WriteFileBytes(diskette / L"OLD.TXT", "from an earlier use");
    RemovableDriveA driveA(diskette.path());
    const wchar_t reinstallTag[] = L"c:\\res.tag";
    DeleteFileW(reinstallTag);
    ClearCdToolsLog();

    RunningWizard wizard(scenario);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    ASSERT_TRUE(wizard.Choose(c.typeRadio));
    ASSERT_TRUE(wizard.Next());
    if (c.typeRadio == IDC_TYPE_REINSTALL)
        EXPECT_TRUE(AnswerMessageBox(L"approximately 200 megabytes", IDOK).window) << "no free-space notice";
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_CONFIRM_BUTTON); }))
        << "no confirmation page; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
    // Nothing goes on before Confirm.
    const int onward = c.diskettePage ? ID_WIZNEXT : ID_WIZFINISH;
    ASSERT_TRUE(WaitUntil([&] { return !ControlEnabled(wizard.window(), onward); }));
    ASSERT_TRUE(PressButton(wizard.window(), IDC_CONFIRM_BUTTON));
    ASSERT_TRUE(WaitUntil([&] { return ControlEnabled(wizard.window(), onward); }));
    if (c.diskettePage) {
        ASSERT_TRUE(wizard.Next());
        ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_DISKETTE_HEADING); }));
    }
    ASSERT_TRUE(PressFinish(wizard));
    if (c.diskettePage) {
        HWND restart = WaitForRestartDialog();
        ASSERT_TRUE(restart) << "no restart dialog; message box shown: " << Narrow(WaitForMessageBox(L"", 500).text);
        ASSERT_TRUE(PressButton(restart, IDC_RESTART_INSTALL));
    }
    if (!c.reinstallTagOnC)
        EXPECT_TRUE(AnswerMessageBox(L"Please leave the CD in the drive", IDOK, 30000).window);
    ASSERT_TRUE(wizard.Ended());

    auto onDiskette = FilesIn(diskette.path());
    EXPECT_EQ(c.onDiskette, NamesOf(onDiskette));
    for (const auto& file : onDiskette)
        if (file.first != L"OLD.TXT")
            EXPECT_EQ(kTagBytes, file.second) << Narrow(file.first);
    EXPECT_EQ(c.reinstallTagOnC, FileExists(reinstallTag));
    DeleteFileW(reinstallTag);
    std::vector<std::wstring> log = CdToolsLogLines();
    ASSERT_FALSE(log.empty()) << "the restart set no boot device";
    const std::wstring tool = scenario.cd() / (L"BIN\\" + std::wstring(c.bootTool) + L" [");
    EXPECT_TRUE(EqualNoCase(tool, log.back().substr(0, tool.size()))) << Narrow(log.back());
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
}

INSTANTIATE_TEST_SUITE_P(
    WizardInstallEvent, SystemInstallEvents,
    ::testing::Values(
        // The restore always starts from the CD: its confirmation asks for Finish, the diskette stays as it was.
        SystemInstall{"RestoreWithoutCDStart", L"win7", IDC_TYPE_RESTORE, "no", false, {L"OLD.TXT"}, false,
                      L"PRIOA.EXE /C 7"},
        SystemInstall{"ReinstallFromADiskette", L"win98", IDC_TYPE_REINSTALL, "no", true, {L"fdd.tag", L"res.tag"},
                      false, L"PRIOA.EXE /C 1"},
        SystemInstall{"ReinstallFromTheCD", L"winme", IDC_TYPE_REINSTALL, "yes", false, {L"OLD.TXT"}, true,
                      L"PRIOA.EXE /C 7"}),
    [](const ::testing::TestParamInfo<SystemInstall>& info) { return std::string(info.param.name); });

// A CBCD or CTO CD: the wizard's applications install and the Configuration Builder's custom
// install each go through a restart, and the program the shortcut starts resumes the same run.
const std::vector<ScenarioItem> kLevelItems = {
    {L"A", 3, "no"}, {L"B", 1, "no"}, {L"C", 2, "after"}, {L"D", 1, "no"}};
const Names kLevelOrder = {L"B", L"D", L"C", L"A"};
const Names kAllTitles = {L"Item A", L"Item B", L"Item C", L"Item D"};

void ExpectNothingLeftToResume(const InstallScenario& scenario)
{
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_EQ(L"(none)", scenario.CatalogueCopy());
    EXPECT_FALSE(scenario.Shortcut());
}

// After the restart C asks for: the first three installed, and what the next log-on needs.
void ExpectWaitingForTheRestart(const InstallScenario& scenario)
{
    EXPECT_EQ((Names{L"B", L"D", L"C"}), scenario.Installed());
    EXPECT_NE(L"(none)", scenario.ContinueFile());
    std::optional<ShortcutCommand> shortcut = scenario.Shortcut();
    ASSERT_TRUE(shortcut) << "no startup shortcut to resume from";
    EXPECT_EQ(L"/auto", shortcut->arguments);
}

void ExpectResumedToTheEnd(InstallScenario& scenario, const wchar_t* run)
{
    ASSERT_TRUE(scenario.RestartFromShortcut());
    EXPECT_EQ(kLevelOrder, scenario.Installed());
    EXPECT_EQ(kLevelOrder, scenario.Started()) << "an item ran twice";
    ExpectNothingLeftToResume(scenario);
    ExpectHistoryOfRestartedRun(scenario, run, kLevelOrder, 1);
}

// The automatic applications install of the items titled `titles`, chosen and finished.
void InstallAutomatically(const RunningWizard& wizard, const Names& titles)
{
    ASSERT_NO_FATAL_FAILURE(ChooseAutomatically(wizard, titles));
    ASSERT_TRUE(PressFinish(wizard));
}

class SystemInstallModeCD : public ::testing::TestWithParam<CDKind> {};

TEST_P(SystemInstallModeCD, WizardApplicationsInstallResumesAsTheApplicationsInstall)
{
    InstallScenario scenario;
    scenario.MakeCD(GetParam(), kLevelItems);
    RunningWizard wizard(scenario, kSystemInstallBase);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    ASSERT_NO_FATAL_FAILURE(InstallAutomatically(wizard, kAllTitles));
    ASSERT_TRUE(wizard.Ended());

    ExpectWaitingForTheRestart(scenario);
    EXPECT_EQ(L"(none)", scenario.CatalogueCopy()) << "the applications install keeps no catalogue copy";
    ExpectResumedToTheEnd(scenario, L"applications");
}

TEST_P(SystemInstallModeCD, ConfigurationBuilderInstallResumesAsTheCustomInstall)
{
    InstallScenario scenario;
    scenario.MakeCD(GetParam(), kLevelItems);
    scenario.SetSystemValue("CustomSystemInstall", "yes");
    scenario.SetSystemValue("MakeDisketteCommand", "MKBOOT.BAT");
    RunningWizard wizard(scenario, kSystemInstallBase);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    ASSERT_TRUE(wizard.Choose(IDC_TYPE_BUILDER));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Shows(L" - Corvane Configuration Builder"));
    wizard.CheckOnly(kAllTitles);
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_DISKETTE_HEADING); }));
    EXPECT_EQ(L"You are about to install the components you selected.",
              ControlText(wizard.window(), IDC_DISKETTE_HEADING));
    ASSERT_TRUE(PressFinish(wizard));
    ASSERT_TRUE(wizard.Ended());

    ExpectWaitingForTheRestart(scenario);
    EXPECT_NE(L"(none)", scenario.CatalogueCopy()) << "the custom install resumes on its catalogue copy";
    ExpectResumedToTheEnd(scenario, L"custom");
}

INSTANTIATE_TEST_SUITE_P(WizardInstallEvent, SystemInstallModeCD, ::testing::Values(CDKind::CBCD, CDKind::CTO),
                         [](const ::testing::TestParamInfo<CDKind>& info) {
                             return std::string(info.param == CDKind::CBCD ? "CBCD" : "CTO");
                         });

// A restart the user was told of is kept, on a factory (CTO) machine too: after the image-state
// release the machine restarts. A restart is seen by what Windows runs once at the next start.
class RestartPromise : public ::testing::TestWithParam<CDKind> {};

TEST_P(RestartPromise, ToldAndAgreedRestartComes)
{
    InstallScenario scenario;
    scenario.MakeCD(GetParam(), {{L"A", 1, "yes"}, {L"B", 2, "no"}});
    const wchar_t runOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    const std::wstring seen = L"\"" + (scenario.cd() / L"APPS\\B\\TESTINST.EXE") + L"\" /run=0 /log=\"" +
                              (scenario.cd() / L"restart.log") + L"\" /name=RESTARTED";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, runOnceKey, L"CorvaneRestartSeen", REG_SZ,
                                             seen.c_str(), static_cast<DWORD>((seen.size() + 1) * sizeof(wchar_t))));
    const std::wstring base = GetParam() == CDKind::Applications ? kBase : kSystemInstallBase;
    RunningWizard wizard(scenario, base);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    ASSERT_NO_FATAL_FAILURE(InstallAutomatically(wizard, {L"Item A", L"Item B"}));
    EXPECT_TRUE(AnswerMessageBox(L"the system will now restart", IDOK, 60000).window) << "no restart question";
    ASSERT_TRUE(wizard.Ended());

    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_NE(std::string::npos, ReadFileBytes(scenario.cd() / L"restart.log").find("end RESTARTED"))
        << "no restart came";
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, runOnceKey, L"CorvaneRestartSeen");
    ExpectNothingLeftToResume(scenario);
}

INSTANTIATE_TEST_SUITE_P(WizardInstallEvent, RestartPromise, ::testing::Values(CDKind::Applications, CDKind::CTO),
                         [](const ::testing::TestParamInfo<CDKind>& info) {
                             return std::string(info.param == CDKind::CTO ? "CTO" : "Applications");
                         });

// The restore always starts from the CD; a reinstall chosen after it, by Back, takes its own
// route: without a CD start, the confirmation leads on to the diskette page.
TEST(WizardInstallEvent, ReinstallChosenAfterARestoreKeepsItsDisketteRoute)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}});
    scenario.PlayWindows(L"win98");
    scenario.SetSystemValue("OSReinstall", "yes");
    scenario.SetSystemValue("BootCDDevice", "no");
    RunningWizard wizard(scenario);
    ASSERT_TRUE(wizard.window()) << "the wizard did not appear";
    ASSERT_TRUE(wizard.Choose(IDC_TYPE_RESTORE));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_CONFIRM_BUTTON); }));
    EXPECT_NE(std::wstring::npos, ControlText(wizard.window(), IDC_CONFIRM_WARNING).find(L"then press Finish"));
    ASSERT_TRUE(PressButton(wizard.window(), ID_WIZBACK));
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_TYPE_REINSTALL); }));
    ASSERT_TRUE(wizard.Choose(IDC_TYPE_REINSTALL));
    ASSERT_TRUE(wizard.Next());
    EXPECT_TRUE(AnswerMessageBox(L"approximately 200 megabytes", IDOK).window) << "no free-space notice";
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_CONFIRM_BUTTON); }));
    EXPECT_NE(std::wstring::npos, ControlText(wizard.window(), IDC_CONFIRM_WARNING).find(L"then press Next"));
    ASSERT_TRUE(PressButton(wizard.window(), IDC_CONFIRM_BUTTON));
    ASSERT_TRUE(WaitUntil([&] { return ControlEnabled(wizard.window(), ID_WIZNEXT); }));
    ASSERT_TRUE(wizard.Next());
    EXPECT_TRUE(WaitUntil([&] { return ControlVisible(wizard.window(), IDC_DISKETTE_HEADING); }));
    EXPECT_TRUE(SaveScreenshotWhenPainted(wizard.window(), L"scenario_reinstall_after_restore"));
}

} // namespace
