#pragma once
// The catalogue checker: loads a catalogue exactly as INSTALL.EXE's start-up would on a given
// machine and operating system, with the program's own loader, applicability rule and install
// queue, and reports what the program would show, offer and install. Message boxes are captured,
// never shown; nothing on the machine is changed.
#include "catcheck/catalogue_lint.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct CheckOptions {
    std::wstring catalogue;       // path of the catalogue file
    std::wstring model;           // product name as WMI reports it
    std::wstring baseboard;       // baseboard product name
    std::wstring version;         // product version: the part number is the text before its "-"
    std::optional<std::wstring> destination;  // destination code; else taken from the version
    int osCode = -1;              // operating-system code; -1: the running system's
    std::wstring bitness;         // "32" or "64" with osCode; else the running system's
    bool automatic = false;       // started with "AUTO"
    bool custom = false;          // started with "/CUSTOM"
    bool display = false;         // started with "/DISPLAY"
    std::vector<std::wstring> select;  // section names to install; empty: the factory selection
    std::wstring noDetectList;    // a no-detection list file to apply (read, never deleted)
};

// A message box the program would show.
struct ShownMessage {
    unsigned id = 0;              // string-table number
    std::wstring text;
    std::wstring section;         // for the messages that name a section and a key
    std::wstring key;
    UINT type = 0;                // MB_ flags: buttons and icon
};

struct ItemReport {
    std::wstring section;
    bool loaded = false;          // in the catalogue after the load
    int index = -1;               // catalogue index (items are sorted by title)
    std::wstring title;
    int level = 0;
    bool offered = false;         // the automatic applications install lists it and can install it
    bool listed = false;          // shown in the applications install's list
    std::vector<std::wstring> whyNot;    // every reason it is not offered or not loaded
    bool inPlan = false;          // the plan installs it: a step of its own
    bool checkedAtStart = false;  // checked when the item list first shows (Factory items on an AUTO start)
    bool defaultConfiguration = false;  // Factory: checked by "Default Configuration", installed by AUTO
    bool minimumConfiguration = false;  // Minimum: checked by the Builder's "Minimum Configuration"
    std::vector<std::wstring> dependsOn;     // section names, ordered by Level
    std::vector<std::wstring> requiredBy;
    std::vector<std::wstring> excludedWith;
    std::vector<std::wstring> ignoredDependencies;  // Dependencies names no loaded item bears
};

enum class RestartPoint { Before, After };

struct PlanRestart {
    RestartPoint when;
    std::wstring continuation;    // the continuation file's text at that restart
};

struct PlanStep {
    int position = 0;
    int index = 0;
    std::wstring section;
    std::wstring title;
    int level = 0;
    std::wstring disk;            // AutoDisk: the folder DISK.<disk> must exist in the CD root
    bool diskPresent = false;
    std::wstring folder;          // working folder: CD root, "\", AutoPath
    bool folderPresent = false;
    std::wstring command;
    std::wstring pathPrefix;      // put in front of PATH for AutoToolName; empty: none
    std::wstring continuation;    // written before the item is started
    std::vector<PlanRestart> restarts;
};

struct StageCommand {
    std::wstring disk;
    std::wstring folder;
    std::wstring command;
};

struct InstallPlan {
    int startLevel = 1;
    std::optional<StageCommand> preInstall;
    std::optional<StageCommand> postInstall;
    std::vector<PlanStep> steps;
    std::wstring selection;       // what the plan installs: the Default Configuration, or --select
    // The restart mode at the end of the run (0 none, 1 restart after asking, 2 restart without
    // asking, 5 shutdown), by how the run starts: from the wizard, by "AUTO", or resumed after a
    // restart; endOfRun is that of the start checked (--auto or not).
    int endOfRun = 0;
    int endOfWizardRun = 0;
    int endOfAutoRun = 0;
    int endOfResumedRun = 0;
    std::vector<std::wstring> conflicts;  // excluded pairs both in the selection
    std::wstring otherRun;        // what an "AUTO" or silent start runs instead in CTO or CBCD mode
};

struct InstallTypes {
    bool apps = false;
    bool autoApps = false;
    bool restore = false;
    bool builder = false;
    bool reinstall = false;
    bool bootFromCD = false;
};

struct CheckReport {
    std::wstring cataloguePath;
    std::wstring model;           // the machine model the filters use
    std::wstring partNumber;
    std::wstring destination;     // after the region rule
    std::wstring osName;          // the operating-system name table entry
    std::wstring osDisplayName;
    bool ctoMode = false;
    bool cbcdMode = false;
    bool driveCMode = false;
    bool machineSupported = false;

    std::vector<Problem> problems;            // every error and warning, in file order
    bool loaded = false;
    std::optional<ShownMessage> loadMessage;  // the message that ends INSTALL.EXE's load
    std::vector<ShownMessage> warnings;       // messages the load showed and went on
    std::vector<ItemReport> items;            // every item section, in file order

    bool goesOn = false;                      // start-up goes on after the applicability rule
    std::wstring stopReason;                  // when it stops without a message
    std::optional<ShownMessage> applicabilityMessage;
    InstallTypes types;
    InstallPlan plan;
};

// Runs the check. The report tells whether the catalogue loaded; `error` is set (and the report
// meaningless) only when the file cannot be read or a --select name is no item.
CheckReport CheckCatalogue(const CheckOptions& options, std::wstring& error);

// How the problems are written: each as `file:line:column: error|warning: text [rule]`, with the
// message's line breaks and tabs made single spaces; `file` is the catalogue as the command line
// named it.
std::wstring ProblemLine(const std::wstring& file, const Problem& problem);

// Plain text for people (the problems, then the explanations and the plan), JSON (UTF-8) for
// scripts, and SARIF 2.1.0 (UTF-8) for the code-scanning views of CI services.
std::wstring ReportText(const CheckReport& report, const std::wstring& file);
std::string ReportJson(const CheckReport& report);
std::string ReportSarif(const CheckReport& report, const std::wstring& file);

enum class OutputFormat { Text, Json, Sarif };
struct CheckOutput {
    OutputFormat format = OutputFormat::Text;
    bool strict = false;  // warnings fail the check too
};

// The exit code: 0 clean, 1 errors (or, strict, warnings), 2 a usage or file error.
enum CheckExitCode { kCheckClean = 0, kCheckProblems = 1, kCheckUsageError = 2 };
int CheckExitCodeOf(const CheckReport& report, bool strict);

// Parses the command line's arguments (without the program name); false with `error` set on a
// usage error.
bool ParseCheckArguments(const std::vector<std::wstring>& args, CheckOptions& options, CheckOutput& output,
                         std::wstring& error);
extern const wchar_t kCheckUsage[];
