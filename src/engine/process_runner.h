#pragma once
// Every command the catalogue names and every helper program of the CD is started from here:
// the right disk of the CD set must be present, the working folder lies inside the CD, and a
// start failure is told to the user in the program's words. Waiting is the caller's business.
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/start_record.h"

#include <windows.h>

#include <string>

// Starts `command` inside the CD. `disk` names the folder "DISK.<disk>" of a CD set that must be
// present (empty or all "0": no check); `path` is the working folder relative to the CD root (empty
// or beginning with "\": the CD root itself). With `useConsoleLauncher`, the command runs through the
// CD's "SHELLRUN.EXE" when the CD has one. `title` names the command in the start-failure message.
// True when the process started: the caller owns both handles in `process` and closes them.
// False for an empty command, when the user gave up at an insert-CD or folder prompt, or when the
// process could not be started (the user has been told); the last error then tells which:
// ERROR_CANCELLED for a user who gave up, else the system's reason.
bool RunProcess(const StartRecord& start, const MachineRecord& machine, PROCESS_INFORMATION& process,
                const std::wstring& disk, const std::wstring& path, const std::wstring& command,
                const std::wstring& title, int showMode, bool useConsoleLauncher);

// Starts the manual installer of item `itemIndex` of the main catalogue, shown, without waiting.
// False only when the user gave up at a prompt; a start failure is reported and still gives true.
bool RunManualInstall(const StartRecord& start, const OfferRecord& offer, size_t itemIndex);

// Runs the CD's clean-up tool for the work folder and waits for it, five minutes at most.
// True when the tool did not start, false after it ran.
bool RunCleanupTool(const StartRecord& start, const MachineRecord& machine);

// Building blocks shared with the install runs.

// The working folder RunProcess gives a command with catalogue path `path`.
std::wstring WorkingFolder(const std::wstring& cdRoot, const std::wstring& path);
// The folder that stands for disk `disk` of a CD set.
std::wstring DiskFolder(const std::wstring& cdRoot, const std::wstring& disk);
// Shows `text` with Retry and Cancel; Cancel asks "Are you sure you want to exit?", and only OK
// there gives up. True to check again (Retry, or Cancel at the second question), false when the
// user gave up.
bool RetryUnlessUserExits(const std::wstring& text);
// The file the program of `commandLine` names: a relative name with a folder part lies below
// `folder`; a bare name is looked for in `folder`, then in the system folders and along PATH, but
// never in this program's own folder, where the system would look first (for the copy in the
// temporary folder, anything planted there). ".exe" is added to a name without extension, and an
// unquoted name with blanks is tried word by word as the system does. `program` is empty for an
// absolute name, which the system takes as it stands. ERROR_FILE_NOT_FOUND when nothing is found.
DWORD ResolveProgram(const std::wstring& commandLine, const std::wstring& folder, std::wstring& program);
// Starts a command line in `folder`, handles inherited, with `showMode`; the program is the one
// ResolveProgram finds, and the command line reaches it unchanged.
// ERROR_SUCCESS when it started, else the system's error code.
DWORD StartProcess(const std::wstring& commandLine, const std::wstring& folder, int showMode,
                  PROCESS_INFORMATION& process);
// The system's text for an error code, in the user's language, without the trailing line break.
std::wstring SystemErrorText(DWORD error);
// Polls the process every `pollMilliseconds` while it runs, for at most `limitMilliseconds`.
// True when it ended, false when the limit came first (or its state cannot be read).
bool WaitWhileActive(HANDLE process, DWORD pollMilliseconds, DWORD limitMilliseconds);
