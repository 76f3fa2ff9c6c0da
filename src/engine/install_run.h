#pragma once
// The unattended install loop shared by the applications run and the system runs from the hard
// disk: a queue of items in Level order, each started hidden and waited for, restarts where an
// item asks for one, and the state a resumed run needs written before every step that may end
// in a restart.
#include "engine/install_history.h"
#include "engine/install_progress.h"
#include "records/machine_record.h"
#include "records/queue_record.h"
#include "records/restart_plan.h"
#include "records/start_record.h"

#include <windows.h>

#include <functional>
#include <string>

class CInstallObjectArray;

// The records a run reads and keeps current: how the program was started, the machine, the
// restart left for the end of the run, and the queue with what a resume reads of it.
struct InstallRunRecords {
    const StartRecord& start;
    const MachineRecord& machine;
    RestartPlan& plan;
    QueueRecord& queue;
};

// What tells one run from another; everything else they do alike.
struct InstallRunKind {
    CInstallObjectArray* catalogue;  // the run's own catalogue, which the queue indexes
    bool queueSelectedOnly;          // a fresh queue takes only the items the user checked
    bool prePostCommands;            // the catalogue's pre- and post-install commands, in automatic mode
    DWORD pollMilliseconds;          // how often a running installer is looked at
    // The catalogue copy a resumed run reloads, written with the continuation file; empty for none.
    std::function<int(const CInstallObjectArray& catalogue, int factoryFilter)> writeCatalogueCopy;
    bool copyNamedByContinuation;    // the continuation file names the copy by its check value
    bool keepShortcutCurrent;        // the startup shortcut is made again with every saved state
    bool useWorkFolder;              // items are copied to the work folder and run from there
    bool stopEndsAtOnce;             // a stop after an installer ends the run without its last steps
    HistoryRun history;              // the kind the install history and the resume state name the run by
};

// Runs the install described by `kind`, fresh or resumed (start.m_bResumed), in windows
// `makeWindow` makes. True when it ended without a stop request or has asked the system to
// restart; false when the user stopped it or gave up at a prompt.
bool RunInstall(const InstallRunRecords& records, const InstallRunKind& kind, const InstallProgressFactory& makeWindow);

// The folder the system runs copy each item into: "c:\KTLXTMP".
extern const wchar_t kWorkFolder[];

// A catalogue path that stays inside the folder it is joined to: relative, not empty, no drive,
// no ".." component. Only such a path is copied to or removed from the work folder.
bool IsContainedPath(const std::wstring& relativePath);

// The search path an item's installer runs with: the folder of `cdRoot`\`toolName` in front of
// `savedPath`; empty `toolName` gives nothing to change (empty result).
std::wstring ToolSearchPath(const std::wstring& cdRoot, const std::wstring& toolName, const std::wstring& savedPath);
