// The program under a deployment engine's control: started from a file share, read-only for
// the machines, with the exit codes an engine reads and restarts it makes itself (/NORESTART).
#include "install_scenario.h"

#include "framework/text.h"
#include "resources/progress_ids.h"
#include "support/history_log.h"
#include "support/network_share.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

namespace {

using Names = std::vector<std::wstring>;
const std::wstring kAppTitle = L"Corvane Application and Driver Installer";
const std::wstring kWizardTitle = kAppTitle + L" - Corvane X100";

// The CD as the machines see it on a share: every file and folder read-only for the test's
// length, and what it held when it was laid down.
class ReadOnlyCD {
public:
    explicit ReadOnlyCD(const InstallScenario& scenario) : folder_(scenario.cd().path())
    {
        SetTreeReadOnly(folder_, true);
        before_ = FolderSnapshot(folder_);
    }
    ~ReadOnlyCD() { SetTreeReadOnly(folder_, false); }
    ReadOnlyCD(const ReadOnlyCD&) = delete;
    ReadOnlyCD& operator=(const ReadOnlyCD&) = delete;

    bool Unchanged() const { return FolderSnapshot(folder_) == before_; }

private:
    std::wstring folder_;
    std::map<std::wstring, std::string> before_;
};

bool HistoryHas(const InstallScenario& scenario, const std::wstring& event)
{
    std::vector<std::wstring> events = scenario.History();
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Where the run resumed, from each start's history events.
std::vector<std::wstring> ResumePositions(const InstallScenario& scenario)
{
    const std::wregex resumed(L"\\[applications\\] run resumed after a restart at position (\\d+) of \\d+");
    std::vector<std::wstring> positions;
    for (const std::wstring& event : scenario.History()) {
        std::wsmatch match;
        if (std::regex_match(event, match, resumed))
            positions.push_back(match[1]);
    }
    return positions;
}

struct ShareAccess {
    const char* name;
    bool mappedDrive;
};

class DeploymentFromShare : public ::testing::TestWithParam<ShareAccess> {};

// The engine starts "AUTO /NORESTART", restarts the machine when told 3010 and starts the same
// command again, until 0.
TEST_P(DeploymentFromShare, NoRestartLeavesTheRestartToTheCallerAndTheRerunFinishes)
{
    NetworkShare share;
    std::wstring root = GetParam().mappedDrive ? share.MapDrive(L'N') : NetworkShare::UncRoot();
    ASSERT_FALSE(root.empty()) << "the share could not be mapped";
    InstallScenario scenario(root);
    scenario.MakeCD(CDKind::Applications, {{L"A", 3, "no"}, {L"B", 1, "no"}, {L"C", 2, "after"}, {L"D", 1, "no"}});
    ReadOnlyCD cd(scenario);
    TempFolder logs(L"deploy logs");
    const std::wstring log = logs / L"install.log";
    const std::wstring command = L"AUTO /NORESTART \"/LOG:" + log + L"\"";

    ASSERT_TRUE(scenario.Run(command));
    EXPECT_EQ(3010u, scenario.ExitCode().value_or(0));
    EXPECT_EQ((Names{L"B", L"D", L"C"}), scenario.Installed());
    EXPECT_NE(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut()) << "no startup shortcut under /NORESTART";
    EXPECT_TRUE(HistoryHas(scenario, L"[applications] restart after \"Item C\": left to the caller (/NORESTART); "
                                     L"the run resumes at position 4"));

    ASSERT_TRUE(scenario.Run(command));
    EXPECT_EQ(0u, scenario.ExitCode().value_or(1));
    EXPECT_EQ((Names{L"B", L"D", L"C", L"A"}), scenario.Installed());
    EXPECT_EQ((Names{L"B", L"D", L"C", L"A"}), scenario.Started());
    EXPECT_EQ((Names{L"4"}), ResumePositions(scenario));
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
    // Wine 8 cannot start a program in a folder of a share (it starts it in its Windows folder);
    // Windows can, so the installers' folder is checked through the drive letter only.
    if (GetParam().mappedDrive)
        EXPECT_TRUE(EqualNoCase(scenario.cd() / L"APPS\\A", scenario.InstallerFolder(L"A")));
    EXPECT_TRUE(cd.Unchanged()) << "the program wrote into the CD";

    // The log holds the history of both starts, each closed by its result and exit code.
    std::vector<std::wstring> logged, expected;
    for (const std::wstring& event : HistoryEvents(log))
        logged.push_back(WithoutDuration(event));
    for (const std::wstring& event : scenario.History()) {
        expected.push_back(event);
        if (event == L"[applications] run ended: a restart is due")
            expected.push_back(L"[program] ended: done, a restart is needed; exit code 3010");
    }
    expected.push_back(L"[program] ended: done; exit code 0");
    EXPECT_EQ(expected, logged);
}

INSTANTIATE_TEST_SUITE_P(DeploymentEvent, DeploymentFromShare,
                         ::testing::Values(ShareAccess{"Unc", false}, ShareAccess{"MappedDrive", true}),
                         [](const ::testing::TestParamInfo<ShareAccess>& info) { return std::string(info.param.name); });

// Without /NORESTART a run from the share restarts as from a CD: the startup shortcut names the
// program on the share, and the log-on's start finishes the run.
TEST(DeploymentEvent, TheShortcutResumesARunFromAShare)
{
    NetworkShare share;
    InstallScenario scenario(NetworkShare::UncRoot());
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "after"}, {L"B", 2, "no"}});
    ReadOnlyCD cd(scenario);
    ASSERT_TRUE(scenario.Run(L"AUTO"));
    EXPECT_EQ(1641u, scenario.ExitCode().value_or(0));
    std::optional<ShortcutCommand> shortcut = scenario.Shortcut();
    ASSERT_TRUE(shortcut);
    EXPECT_TRUE(EqualNoCase(scenario.cd() / L"INSTALL.EXE", shortcut->target));
    ASSERT_TRUE(scenario.RestartFromShortcut());
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_FALSE(scenario.Shortcut());
    EXPECT_TRUE(cd.Unchanged()) << "the program wrote into the CD";
}

// A CTO CD's silent system install from the share: the first start hands over to its copy in the
// temporary folder and, under /NORESTART, ends as that copy did; the rerun resumes from the
// continuation file and the catalogue copy.
TEST(DeploymentEvent, SilentSystemInstallFromAShareResumesOnTheRerun)
{
    NetworkShare share;
    InstallScenario scenario(NetworkShare::UncRoot());
    scenario.MakeCD(CDKind::CTOSilent, {{L"A", 2, "no"}, {L"B", 1, "after"}, {L"C", 3, "no"}});
    ReadOnlyCD cd(scenario);
    ASSERT_TRUE(scenario.Run(L"/SIL /NORESTART"));
    EXPECT_EQ(3010u, scenario.ExitCode().value_or(0));
    EXPECT_EQ((Names{L"B"}), scenario.Installed());
    EXPECT_NE(L"(none)", scenario.ContinueFile());
    EXPECT_NE(L"(none)", scenario.CatalogueCopy());
    EXPECT_FALSE(scenario.Shortcut());
    ASSERT_TRUE(scenario.Run(L"/SIL /NORESTART"));
    EXPECT_EQ(0u, scenario.ExitCode().value_or(1));
    EXPECT_EQ((Names{L"B", L"A", L"C"}), scenario.Installed());
    EXPECT_EQ((Names{L"B", L"A", L"C"}), scenario.Started());
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    EXPECT_FALSE(scenario.Shortcut());
    EXPECT_TRUE(cd.Unchanged()) << "the program wrote into the CD";
}

// Each way the program ends, through the real program, with what the user does meanwhile.
struct ExitCase {
    const char* name;
    std::vector<ScenarioItem> items;
    std::function<void(InstallScenario&)> prepare;  // what the CD or the machine lacks
    std::wstring arguments;
    std::function<void()> user;                     // what the user does while it runs
    DWORD exitCode;
};

void Nothing() {}
void AsMade(InstallScenario&) {}
void WithoutCatalogue(InstallScenario& scenario) { ASSERT_TRUE(DeleteFileW((scenario.cd() / L"INSTALL.INI").c_str())); }
void WithoutDisk(InstallScenario& scenario) { ASSERT_TRUE(RemoveDirectoryW((scenario.cd() / L"DISK.1").c_str())); }
void WithBrokenSecondInstaller(InstallScenario& scenario)
{
    ASSERT_TRUE(WriteFileBytes(scenario.cd() / L"APPS\\B\\TESTINST.EXE", "not a program"));
}

void CancelTheWizard()
{
    HWND wizard = WaitForWindow(kWizardTitle, 30000);
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_TRUE(PressButton(wizard, IDCANCEL));
}

void GiveUpAtTheDiskPrompt()
{
    ASSERT_TRUE(AnswerMessageBox(L"Please insert CD 1", IDCANCEL, 30000).window);
    ASSERT_TRUE(AnswerMessageBox(L"Are you sure you want to exit?", IDOK).window);
}

// Installers that run long enough to be stopped.
void WithSlowInstallers(InstallScenario& scenario)
{
    std::string catalogue = ReadFileBytes(scenario.cd() / L"INSTALL.INI");
    for (size_t at; (at = catalogue.find("/run=300 ")) != std::string::npos;)
        catalogue.replace(at, 9, "/run=30000 ");
    ASSERT_TRUE(WriteFileBytes(scenario.cd() / L"INSTALL.INI", catalogue));
}

// Cancel in the progress window, then stop at once and confirm.
void StopTheRun()
{
    HWND progress = WaitForWindow(kAppTitle + L" - Installing...", 30000);
    ASSERT_TRUE(progress) << "no progress window";
    ASSERT_TRUE(PressButton(progress, IDCANCEL));
    HWND question = WaitForWindow(kAppTitle);
    ASSERT_TRUE(question) << "no stop question";
    ASSERT_TRUE(PressButton(question, IDC_CANCEL_INSTALL_YES));
    ASSERT_TRUE(AnswerMessageBox(L"Are you sure you want to stop immediately?", IDYES).window);
}

void AcknowledgeTheFailedItem()
{
    ASSERT_TRUE(AnswerMessageBox(L"Error installing:", IDOK, 30000).window);
}

void AcknowledgeTheMissingCatalogue() { ASSERT_TRUE(AnswerMessageBox(L"INSTALL.INI not found.", IDOK, 30000).window); }

const std::vector<ScenarioItem> kTwoItems = {{L"A", 1, "no"}, {L"B", 2, "no"}};

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, EachEndHasItsCode)
{
    const ExitCase& c = GetParam();
    NetworkShare share;
    InstallScenario scenario(NetworkShare::UncRoot());
    scenario.MakeCD(CDKind::Applications, c.items);
    c.prepare(scenario);
    scenario.Start(c.arguments);
    c.user();
    ASSERT_TRUE(scenario.WaitForEnd());
    EXPECT_EQ(c.exitCode, scenario.ExitCode().value_or(0xFFFFFFFF));
}


INSTANTIATE_TEST_SUITE_P(
    DeploymentEvent, ExitCodes,
    ::testing::Values(
        ExitCase{"DoneNothingPending", kTwoItems, AsMade, L"AUTO /NORESTART", Nothing, 0},
        ExitCase{"RestartDueToFinish", {{L"A", 1, "yes"}, {L"B", 2, "no"}}, AsMade, L"AUTO /NORESTART", Nothing, 3010},
        ExitCase{"RestartStarted", {{L"A", 1, "after"}, {L"B", 2, "no"}}, AsMade, L"AUTO", Nothing, 1641},
        ExitCase{"WizardCancelled", kTwoItems, AsMade, L"/NORESTART", CancelTheWizard, 1602},
        ExitCase{"StoppedByTheUser", kTwoItems, WithSlowInstallers, L"AUTO /NORESTART", StopTheRun, 1602},
        ExitCase{"GaveUpAtADiskPrompt", kTwoItems, WithoutDisk, L"AUTO /NORESTART", GiveUpAtTheDiskPrompt, 1603},
        ExitCase{"ItemNotStarted", kTwoItems, WithBrokenSecondInstaller, L"AUTO /NORESTART", AcknowledgeTheFailedItem,
                 1603},
        ExitCase{"CatalogueMissing", kTwoItems, WithoutCatalogue, L"AUTO /NORESTART", AcknowledgeTheMissingCatalogue,
                 1603}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// An item that needs a restart to finish ends the run with 3010 though nothing follows it; the
// caller's next start, after that restart, installs nothing again and ends with 0.
TEST(DeploymentEvent, ARunFinishedButForItsRestartIsNotInstalledAgain)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, {{L"A", 1, "no"}, {L"B", 2, "yes"}});
    ASSERT_TRUE(scenario.Run(L"AUTO /NORESTART"));
    EXPECT_EQ(3010u, scenario.ExitCode().value_or(0));
    EXPECT_EQ(L"(none)", scenario.ContinueFile());
    ASSERT_TRUE(scenario.Run(L"AUTO /NORESTART"));
    EXPECT_EQ(0u, scenario.ExitCode().value_or(1));
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    // The mark is used once: a later start installs afresh.
    ASSERT_TRUE(scenario.Run(L"AUTO /NORESTART"));
    EXPECT_EQ((Names{L"A", L"B", L"A", L"B"}), scenario.Installed());
}

// A "CDRoot" left by a copy of another CD that was killed before its clean-up: a start from this
// CD installs this CD's items and removes the value.
TEST(DeploymentEvent, AStaleCDRootIsIgnoredAndRemoved)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, kTwoItems);
    // Another CD's catalogue, whose items are not where it says.
    TempFolder other(L"other-cd");
    ASSERT_TRUE(CopyFileW((scenario.cd() / L"INSTALL.INI").c_str(), (other / L"INSTALL.INI").c_str(), FALSE));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VazizoVodiduv", 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, &key, nullptr));
    const std::wstring otherRoot = other.path();
    RegSetValueExW(key, L"CDRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>(otherRoot.c_str()),
                   static_cast<DWORD>((otherRoot.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_TRUE(scenario.Run(L"AUTO /NORESTART"));
    EXPECT_EQ(0u, scenario.ExitCode().value_or(1));
    EXPECT_EQ((Names{L"A", L"B"}), scenario.Installed());
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\VazizoVodiduv", L"CDRoot",
                                                 RRF_RT_REG_SZ, nullptr, nullptr, nullptr));
}

TEST(DeploymentEvent, AnotherCopyRunningEndsWith1618)
{
    InstallScenario scenario;
    scenario.MakeCD(CDKind::Applications, kTwoItems);
    HANDLE other = CreateMutexW(nullptr, FALSE, L"Corvane.KTLX.App");
    ASSERT_TRUE(scenario.Run(L"AUTO /NORESTART"));
    EXPECT_EQ(1618u, scenario.ExitCode().value_or(0));
    EXPECT_TRUE(scenario.Installed().empty());
    CloseHandle(other);
}

} // namespace
