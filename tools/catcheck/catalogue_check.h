#pragma once
// The catalogue checker: loads a catalogue exactly as INSTALL.EXE's start-up would on a given
// machine and operating system, with the program's own loader, applicability rule and install
// queue, and reports what the program would show, offer and install. Message boxes are captured,
// never shown; nothing on the machine is changed.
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
    unsigned id = 0;              // string-table number; 0 when no catalogue or start-up text matches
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
    bool selected = false;        // part of the checked plan selection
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
    int endOfRun = 0;             // restart mode at the end: 0 none, 1 restart (asked), 5 shutdown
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

    bool loaded = false;
    std::optional<ShownMessage> loadMessage;  // the message that ended the load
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

// The string-table entry whose format produced `text`, and the section and key it names.
ShownMessage IdentifyMessage(const std::wstring& text, UINT type);

// Plain text for people, and JSON (UTF-8) for scripts.
std::wstring ReportText(const CheckReport& report);
std::string ReportJson(const CheckReport& report);

// Parses the command line's arguments (without the program name); false with `error` set on a
// usage error.
bool ParseCheckArguments(const std::vector<std::wstring>& args, CheckOptions& options, bool& json,
                         std::wstring& error);
extern const wchar_t kCheckUsage[];
