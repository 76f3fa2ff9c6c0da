#pragma once
// The install history: every install run appends what it did to a plain UTF-8 log that outlives
// restarts and the clean-up of the work folder, so a user or a service technician can see later
// what was installed, how each installer ended and where a run restarted, stopped or resumed.
// Writing it never stops or changes an install: a log that cannot be written is skipped.
//
// Place: <common application data>\Corvane\InstallHistory.log ("C:\ProgramData\..." on Vista and
// Windows 7, "C:\Documents and Settings\All Users\Application Data\..." on XP). When it has grown
// past kHistoryMaxBytes, the next run moves it to InstallHistory.old.log and starts afresh.
//
// One event a line: "2010-03-01 14:05:09 [applications] item "Title": exit code 0 after 2.1 s;
// command "SETUP.EXE -s" in "D:\APPS\X"". Line breaks inside values become blanks. The format is
// stable: deployment tools read it (docs/deploy.md).
//
// The events that decide how the program ends (an item not started, a stop, a give-up, a
// restart) are also noted for its exit code. With "/LOG:<path>" every event is written to that
// file as well, and the program adds a last line with its result and exit code.
#include <windows.h>

#include <string>
#include <vector>

enum class HistoryRun { Applications, Silent, Custom, Manual };
enum class HistoryRestart { Before, After };
enum class HistoryEnd { Completed, StoppedByUser, GaveUp, Restarting };

const wchar_t* HistoryRunName(HistoryRun kind);

constexpr unsigned long kHistoryMaxBytes = 1024 * 1024;

// The log's place on this machine; empty when the system cannot name the common data folder.
std::wstring DefaultInstallHistoryPath();

// The log the install runs append to: the default place unless it has been put elsewhere, as
// tests do to keep the machine's log out of their checks. Empty puts it back.
std::wstring InstallRunHistoryPath();
void SetInstallRunHistoryPath(const std::wstring& path);

// The file "/LOG:" names; empty for none.
void SetRunLogPath(const std::wstring& path);
// The run log's last line: "... [program] ended: <result>; exit code <n>".
void AppendProgramEnd(const std::wstring& result, int exitCode);

// What a run started for one step: an item's installer, or the pre- or post-install command.
struct HistoryStep {
    std::wstring title;
    std::wstring command;
    std::wstring folder;
};

class InstallHistory {
public:
    explicit InstallHistory(HistoryRun kind, std::wstring path = DefaultInstallHistoryPath());

    // A fresh run with `queueLength` items; also makes room when the log has grown too large.
    void RunStarted(size_t queueLength);
    // A run resumed after a restart, at `position` (0-based) of `queueLength`.
    void RunResumed(int position, size_t queueLength);
    void StepFinished(const HistoryStep& step, DWORD exitCode, DWORD milliseconds);
    // A manual installer: started, and left to the user, so no exit code follows.
    void StepStarted(const HistoryStep& step);
    // The installer could not be started; `error` is the system's error code.
    void StepNotStarted(const HistoryStep& step, DWORD error);
    // A restart before or after an item: asked of the system (`accepted` is its answer), with the
    // position the continuation file resumes at.
    void RestartRequested(HistoryRestart when, const std::wstring& title, int resumePosition, bool accepted);
    // The restart or shutdown at the end of a run: `accepted` false when the user declined it.
    void EndOfRunRestart(bool shutdown, bool accepted);
    // The user's stop request: 1 after the current item, 2 at once; `position` is the current one.
    void StoppedByUser(int stopRequest, int position);
    void RunEnded(HistoryEnd end);
    // The end of a run that went through its queue without installing all of it: items whose
    // installer did not start, or was cut off by a restart.
    void RunEndedIncomplete(const std::vector<std::wstring>& notInstalled);
    // A resumed run found the item at `position` (0-based) cut off by a restart; it is not run again.
    void ItemInterrupted(const std::wstring& title, int position);
    // An automatic start refused to resume: `what` says which resume file is damaged or missing.
    void ResumeRefused(const std::wstring& what);

    const std::wstring& path() const { return path_; }

private:
    void Append(const std::wstring& event) const;

    HistoryRun kind_;
    std::wstring path_;
};
