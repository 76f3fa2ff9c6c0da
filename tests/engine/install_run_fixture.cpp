/*
 * Implements the install-run fixture and its helpers. RestartRequests replaces the shutdown
 * function in Overrides() with a recorder that adds each request to a file-level list and returns
 * a fixed answer; its destructor puts the previous function back. InstallRunTest makes a CD with
 * DISK.1 and APP, a temporary folder and an application object. It builds item commands that run
 * TESTINST.EXE with a shared log and reads that log back to see which installers ran. RunAndStop
 * acts as the user from a UserSession while the run goes on in the caller's thread.
 */
#include "install_run_fixture.h"

#include "engine/continuation.h"
#include "engine/file_tree.h"
#include "engine/install_history.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "support/history_log.h"
#include "support/window_driver.h"

const wchar_t kProgressTitle[] = L"Corvane Application and Driver Installer - Installing...";

namespace {

// File-level because the override is a plain function pointer and cannot carry state of its own.
std::vector<RestartRequests::Request> g_requests;
bool g_accept = true;

BOOL RecordRestartRequest(LPWSTR machine, LPWSTR message, DWORD timeoutSeconds, BOOL force, BOOL reboot)
{
    // Only whether a machine and a message were given is kept, not their text.
    g_requests.push_back({machine != nullptr, message != nullptr, timeoutSeconds, force, reboot});
    return g_accept;
}

} // namespace

RestartRequests::RestartRequests(bool accept) : previous_(Overrides().initiateSystemShutdown)
{
    // Each new recorder starts from an empty list, so requests from earlier tests do not show.
    g_requests.clear();
    g_accept = accept;
    // previous_ was taken in the initializer, before this replacement.
    Overrides().initiateSystemShutdown = RecordRestartRequest;
}

RestartRequests::~RestartRequests() { Overrides().initiateSystemShutdown = previous_; }

const std::vector<RestartRequests::Request>& RestartRequests::requests() const { return g_requests; }

int TakeQuitCode()
{
    MSG message;
    // Only WM_QUIT is looked at and removed; other messages stay in the queue.
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        return -1;
    return static_cast<int>(message.wParam);
}

InstallRunTest::InstallRunTest()
{
    app.m_strTitle = ResourceString(IDS_APP_TITLE);
    app.m_strCDRoot = cd.path();
    app.m_strCDExePath = cd / L"INSTALL.EXE";
    app.m_strTempPath = temp.path() + L"\\";
    app.m_nOSType = OSWinXP;
    CreateDirectoryW((cd / L"DISK.1").c_str(), nullptr);
    CreateDirectoryW((cd / L"APP").c_str(), nullptr);
    // Sends the runs' history to the test's own file; the destructor sets the path back to empty.
    SetInstallRunHistoryPath(history);
}

InstallRunTest::~InstallRunTest()
{
    // The run makes folders of the CD current; they must be removable afterwards.
    SetCurrentDirectoryW(SystemTempPath().c_str());
    DeleteStartupShortcut(app);
    // Drops any quit message a run posted, so it cannot end a later test's message loop.
    TakeQuitCode();
    SetInstallRunHistoryPath(L"");
}

std::wstring InstallRunTest::LoggingCommand(const std::wstring& name, const std::wstring& options) const
{
    // For name "A" and no options the result is the quoted TESTINST.EXE path, then /log= with the
    // quoted log path, then /name=A.
    return Quoted(BuiltProgramPath(L"TESTINST.EXE")) + L" /log=" + Quoted(log) + L" /name=" + name +
           (options.empty() ? L"" : L" " + options);
}

CInstallObject& InstallRunTest::AddItem(CInstallObjectArray& catalogue, const std::wstring& name, int level, int reboot)
{
    // Each item is applicable, selected and minimally selected, with disk 1 and folder APP, so a
    // run installs it without asking.
    auto item = std::make_unique<CInstallObject>();
    item->Title = L"Item " + name;
    item->Level = level;
    item->Reboot = reboot;
    item->Applicable = true;
    item->Selected = item->MinimumSelected = true;
    item->AutoDisk = L"1";
    item->AutoPath = L"APP";
    item->AutoCommand = LoggingCommand(name);
    catalogue.Add(std::move(item));
    // The catalogue now owns the item; the reference lets a test change it after adding.
    return catalogue.GetAt(catalogue.GetSize() - 1);
}

std::vector<std::wstring> InstallRunTest::LogLines() const
{
    std::string bytes = ReadFileBytes(log);
    std::vector<std::wstring> lines;
    // Only lines ended by CR LF are taken, so a line still being written when the file is read is
    // left out.
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.emplace_back(bytes.begin() + start, bytes.begin() + end);
    return lines;
}

std::vector<std::wstring> InstallRunTest::Installed() const
{
    std::vector<std::wstring> names;
    for (const std::wstring& line : LogLines())
        if (line.compare(0, 4, L"end ") == 0)
            names.push_back(line.substr(4));
    return names;
}

std::wstring InstallRunTest::ContinueFileNow() const
{
    std::wstring text;
    // A false return means there is no file to read.
    return ReadUtf16File(ContinueFilePath(app), text) ? text : L"(none)";
}

std::vector<std::wstring> InstallRunTest::History() const
{
    std::vector<std::wstring> events;
    for (const std::wstring& event : HistoryEvents(history))
        events.push_back(WithoutDuration(event));
    return events;
}

std::wstring InstallRunTest::FinishedEvent(const std::wstring& run, const std::wstring& title, DWORD exitCode,
                                          const std::wstring& command, const std::wstring& folder)
{
    // For run "applications", title "Item A" and exit code 0 the text starts "[applications] item
    // \"Item A\": exit code 0 after # s", with "#" where History() removed the duration.
    return Format(L"[%s] item \"%s\": exit code %u after # s; command \"%s\" in \"%s\"", run, title, exitCode, command,
                  folder);
}

void InstallRunTest::Resume(size_t count, int start)
{
    app.m_bResumed = true;
    app.m_arrContinue.clear();
    for (unsigned i = 0; i < count; ++i)
        app.m_arrContinue.push_back(i);
    // The queue holds 0 to count - 1, and start picks the entry the run continues from.
    app.m_nContinueValue = start;
}

bool InstallRunTest::RunAndStop(int button, const std::function<void()>& run)
{
    // The user thread waits for the progress window and then until an installer has logged its
    // start, so Cancel arrives while an item runs. It then answers the question box titled with
    // the application title. If no window comes, nothing is pressed and the result is false.
    bool sawWindow = false;
    UserSession user([&] {
        HWND progress = WaitForWindow(kProgressTitle, kProgressWindowTimeout);
        if (!progress)
            return;
        sawWindow = true;
        WaitUntil([&] { return !LogLines().empty(); });
        PressButton(progress, IDCANCEL);
        PressButton(WaitForWindow(ResourceString(IDS_APP_TITLE), 5000), button);
    });
    run();
    return sawWindow;
}
