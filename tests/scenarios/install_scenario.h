#pragma once
// A machine and a CD for whole-program tests: the test WMI provider plays a Corvane X100, Wine
// plays Windows 7 for INSTALL.EXE, and a CD folder holds INSTALL.EXE, a catalogue and one folder
// per item with TESTINST.EXE as its installer. A restart is simulated the way the machine would
// do it: the program has ended, and what the startup shortcut names is started.
#include "support/run_once_cleanup.h"
#include "support/saved_registry_value.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "support/test_wmi_registration.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ScenarioItem {
    std::wstring name;  // section ITEM<name>, title "Item <name>", folder APPS\<name>
    int level;
    const char* reboot;  // the catalogue's word
};

// The catalogue's own kinds of CD.
enum class CDKind { Applications, CBCD, CTO, CTOSilent };

struct ShortcutCommand {
    std::wstring target;
    std::wstring arguments;
};

// Waits until Wine has finished playing a restart request (wineboot has ended).
void WaitForRestartPlayed();

class InstallScenario {
public:
    // The CD is made in a folder of its own under `cdParent` (a share's root, for one).
    explicit InstallScenario(const std::wstring& cdParent = SystemTempPath());
    ~InstallScenario();
    InstallScenario(const InstallScenario&) = delete;
    InstallScenario& operator=(const InstallScenario&) = delete;

    // Writes the CD: INSTALL.EXE, the catalogue with `items`, their folders and installers.
    void MakeCD(CDKind kind, const std::vector<ScenarioItem>& items, int installerMilliseconds = 300);

    // Sets or adds a [System] value of the CD's catalogue that MakeCD wrote.
    void SetSystemValue(const std::string& name, const std::string& value);
    // The Windows version Wine shows INSTALL.EXE ("win7", "win98", ...); Windows 7 unless set.
    void PlayWindows(const wchar_t* version);
    // Puts the built stand-ins of the CD's tools (FLOPPREP.EXE, PRIOA.EXE, ...) into its BIN folder.
    void AddCDTools(const std::vector<std::wstring>& tools);

    // What the Configuration Builder leaves before the custom system install's first item, as
    // the program's own writers write it: the list's catalogue copy and the continuation file.
    void PrepareCustomInstall(const std::vector<ScenarioItem>& items);

    // Starts INSTALL.EXE on the CD with `arguments`; Run waits until it has ended. False when it
    // did not end in time (a message box it shows is reported as the test's failure).
    void Start(const std::wstring& arguments);
    bool WaitForEnd(DWORD timeout = 90000);
    bool Run(const std::wstring& arguments);
    bool Running() const;
    // The exit code of the program once it has ended.
    std::optional<DWORD> ExitCode() const;
    // Ends the program and any installer of its at once, as a power cut would.
    void Kill();
    // Wine plays a restart request by running wineboot, which itself starts what the startup
    // folder names; the scenarios play the restart themselves, so that copy is ended first. From
    // the end of a program that asked for a restart until the scenario starts it again, the
    // scenario holds the program's single-instance name: that copy waits for it and does nothing
    // before it is ended.
    void EndWhatWineRestarted();
    // The startup shortcut as the shell reads it; nothing when there is none.
    std::optional<ShortcutCommand> Shortcut() const;
    // The next log-on after a restart: runs what the shortcut names; false without a shortcut.
    bool RestartFromShortcut();
    // The same, answering OK to the notice that names items a cut came during; their texts are
    // added to `notices`.
    bool RestartFromShortcutNoting(std::vector<std::wstring>& notices);

    // Names logged by the installers: those that ended, and those that started.
    std::vector<std::wstring> Installed() const;
    std::vector<std::wstring> Started() const;
    bool LogHas(const std::wstring& line) const;
    // The folder an item's installer ran in, as it recorded it.
    std::wstring InstallerFolder(const std::wstring& name) const;

    // The install history's events since the scenario began, durations left out. The machine's
    // own log is put aside meanwhile and back afterwards.
    std::vector<std::wstring> History() const;

    std::wstring ContinueFile() const;
    std::wstring CatalogueCopy() const;
    const TempFolder& cd() const { return cd_; }

private:
    std::vector<std::wstring> LoggedNames(const char* event) const;
    bool StartFromShortcut();
    std::wstring ItemCommand(const ScenarioItem& item) const;

    TestWmiRegistration wmi_;
    SavedRegistryValue cdRoot_;
    TempFolder cd_;
    TempFolder work_{L"scenario"};
    std::wstring log_ = work_ / L"installs.log";
    std::wstring history_;
    std::wstring savedHistory_ = work_ / L"saved-history.log";
    void HoldInstanceNameForARestart();
    void ReleaseInstanceName();

    std::unique_ptr<StartedProgram> program_;
    HANDLE instanceName_ = nullptr;
    int installerMilliseconds_ = 300;
};

// What the history must hold after a run of kind `run` ("applications", "silent", "custom") has
// gone through `restarts` restarts: each installer that ran once, in `installed` order; each
// resume at the position its restart request named; one end per start, the last completed.
// `resumedFirst`: the first start already resumed a continuation someone else left.
void ExpectHistoryOfRestartedRun(const InstallScenario& scenario, const std::wstring& run,
                                 const std::vector<std::wstring>& installed, int restarts, bool resumedFirst = false);

// Machine-wide state the runs leave: work folder, clean-up batch and its RunOnce value.
void RemoveRunState();
