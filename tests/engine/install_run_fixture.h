#pragma once
// A CD, a temporary folder and an application object for install runs driven in this process;
// the items' installers are TESTINST.EXE, which logs "start NAME" and "end NAME" lines.
#include "app/install_app.h"
#include "engine/install_run.h"
#include "engine/startup_shortcut.h"
#include "framework/overrides.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "ui/install_progress_dialog.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Answers the system's restart request for the life of the object and records each request.
class RestartRequests {
public:
    struct Request {
        bool machineGiven, messageGiven;
        DWORD timeoutSeconds;
        BOOL force, reboot;
    };

    explicit RestartRequests(bool accept);
    ~RestartRequests();
    RestartRequests(const RestartRequests&) = delete;
    RestartRequests& operator=(const RestartRequests&) = delete;

    const std::vector<Request>& requests() const;

private:
    BOOL (*previous_)(LPWSTR, LPWSTR, DWORD, BOOL, BOOL);
};

// The exit code of a waiting quit message, removed from the queue; -1 when none waits.
int TakeQuitCode();

extern const wchar_t kProgressTitle[];
// Long enough for a loaded machine: a window that never comes is a failure, not a skip.
constexpr DWORD kProgressWindowTimeout = 30000;

inline std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

class InstallRunTest : public ::testing::Test {
protected:
    InstallRunTest();
    ~InstallRunTest() override;

    // The command of a test installer that logs under `name`.
    std::wstring LoggingCommand(const std::wstring& name, const std::wstring& options = L"") const;
    CInstallObject& AddItem(CInstallObjectArray& catalogue, const std::wstring& name, int level = 1,
                            int reboot = RebootNo);
    // The names whose installer ran to its end, in order.
    std::vector<std::wstring> Installed() const;
    std::vector<std::wstring> LogLines() const;
    // The continuation file's text; "(none)" when there is none.
    std::wstring ContinueFileNow() const;
    // Runs `run` while the user, once an installer has logged its start, presses Cancel in the
    // progress window and answers the stop question with `button`. False when no progress
    // window appeared.
    bool RunAndStop(int button, const std::function<void()>& run);
    // Resumes at `start` of the queue 0, 1, ... of the first `count` items.
    void Resume(size_t count, int start);
    // The events the runs of this test added to the install history, durations left out.
    std::vector<std::wstring> History() const;
    // The history's event for an installer that ran to its end, as History() gives it.
    static std::wstring FinishedEvent(const std::wstring& run, const std::wstring& title, DWORD exitCode,
                                      const std::wstring& command, const std::wstring& folder);

    // The records the runs read and keep current, all of them the application object's.
    InstallRunRecords Records() { return {app, app, app, app}; }

    CInstallApp app;
    // The runs' windows are the program's own.
    InstallProgressFactory progress = InstallProgressWindows(app);
    TempFolder cd{L"cd"};
    TempFolder temp{L"tmp"};
    TempFolder work{L"work"};
    std::wstring log = work / L"installs.log";
    // The runs' install history, away from the machine's own.
    std::wstring history = work / L"InstallHistory.log";
};
