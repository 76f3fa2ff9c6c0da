/*
 * Writes the install history: each event becomes a timestamped UTF-8 line appended to the history
 * file and, when "/LOG:" set a run log, to that file as well. Two function-local statics hold the
 * redirected history path and the run log path; the setters fill them, and events written before
 * that use the defaults. Events that decide the program's end also call NoteProgramEnd or
 * NoteRestart before their line is written. Every file operation in AppendLine ignores failure, so
 * the install never depends on the log.
 */
#include "engine/install_history.h"

#include "records/program_exit.h"
#include "framework/format.h"
#include "framework/text.h"

#include <shlobj.h>

namespace {

const wchar_t kFolderName[] = L"Corvane";
const wchar_t kLogName[] = L"InstallHistory.log";
const wchar_t kOldLogName[] = L"InstallHistory.old.log";
// Notepad on XP takes a file without it for ANSI.
const char kUtf8Mark[] = "\xEF\xBB\xBF";

std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Local time in a sortable form, such as "2010-03-01 14:05:09".
std::wstring Timestamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Format(L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
}

// One event stays one line whatever a catalogue value holds.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    return text;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + OneLine(text) + L"\""; }

// Truncates to tenths, not rounds: 2150 ms gives 2 and 150 / 100 = 1, so "2.1 s".
std::wstring Seconds(DWORD milliseconds)
{
    return Format(L"%u.%u s", static_cast<unsigned>(milliseconds / 1000), static_cast<unsigned>(milliseconds % 1000 / 100));
}

// The system's message ends with a line break and usually a period; both are trimmed so the text
// fits inside the parentheses StepNotStarted puts around it. An unknown code gives empty text.
std::wstring SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return OneLine(text);
}

std::wstring StepText(const HistoryStep& step)
{
    return L"command " + Quoted(step.command) + L" in " + Quoted(step.folder);
}

unsigned long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing or unreadable file counts as 0 bytes, so RunStarted does not rotate it.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Both paths start empty: the history uses its default place, and the run log stays off because
// AppendLine returns on an empty path.
std::wstring& RedirectedRunHistoryPath()
{
    static std::wstring path;
    return path;
}

std::wstring& RunLogPath()
{
    static std::wstring path;
    return path;
}

// Best effort: whatever fails here, the install goes on as if there were no log.
void AppendLine(const std::wstring& path, const std::wstring& event)
{
    if (path.empty())
        return;
    try {
        // The try block also covers the conversion and the string building, whose exceptions would
        // otherwise reach the install.
        std::string line = TextToCodePage(CP_UTF8, Timestamp() + L" " + event + L"\r\n");
        // Creates only the last folder (the Corvane folder under common data); failure is ignored,
        // and CreateFileW then fails and the line is dropped.
        CreateDirectoryW(FolderOf(path).c_str(), nullptr);
        // FILE_APPEND_DATA puts each write at the end; shared read and write lets others read the
        // log, and open it themselves, while a run is under way.
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        LARGE_INTEGER size = {};
        // The byte-order mark goes only at the start of an empty file, so a file gets it once,
        // with its first line.
        if (GetFileSizeEx(file, &size) && size.QuadPart == 0)
            line.insert(0, kUtf8Mark);
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(file);
    } catch (...) {
    }
}

} // namespace

const wchar_t* HistoryRunName(HistoryRun kind)
{
    switch (kind) {
    case HistoryRun::Applications: return L"applications";
    case HistoryRun::Silent: return L"silent";
    case HistoryRun::Custom: return L"custom";
    case HistoryRun::Manual: return L"manual";
    }
    // Reached only for a value outside the enum; the line then carries "[]".
    return L"";
}

std::wstring DefaultInstallHistoryPath()
{
    wchar_t folder[MAX_PATH] = {};
    // An empty path turns off every write to the history file.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::wstring();
    return std::wstring(folder) + L"\\" + kFolderName + L"\\" + kLogName;
}

std::wstring InstallRunHistoryPath()
{
    const std::wstring& redirected = RedirectedRunHistoryPath();
    return redirected.empty() ? DefaultInstallHistoryPath() : redirected;
}

void SetInstallRunHistoryPath(const std::wstring& path) { RedirectedRunHistoryPath() = path; }

void SetRunLogPath(const std::wstring& path) { RunLogPath() = path; }

void AppendProgramEnd(const std::wstring& result, int exitCode)
{
    AppendLine(RunLogPath(), L"[program] ended: " + result + Format(L"; exit code %d", exitCode));
}

InstallHistory::InstallHistory(HistoryRun kind, std::wstring path) : kind_(kind), path_(std::move(path)) {}

void InstallHistory::RunStarted(size_t queueLength)
{
    // Rotation happens only here, not in RunResumed, so a resumed run keeps appending to the same
    // file. MOVEFILE_REPLACE_EXISTING overwrites the previous old log, so at most two files exist.
    if (!path_.empty() && FileSize(path_) > kHistoryMaxBytes)
        MoveFileExW(path_.c_str(), (FolderOf(path_) + L"\\" + kOldLogName).c_str(), MOVEFILE_REPLACE_EXISTING);
    Append(Format(L"run started: %u item(s) to install", static_cast<unsigned>(queueLength)));
}

void InstallHistory::RunResumed(int position, size_t queueLength)
{
    // Positions are 0-based inside and 1-based in the log: position 0 of 3 reads "position 1 of
    // 3".
    Append(Format(L"run resumed after a restart at position %d of %u", position + 1, static_cast<unsigned>(queueLength)));
}

void InstallHistory::StepFinished(const HistoryStep& step, DWORD exitCode, DWORD milliseconds)
{
    Append(L"item " + Quoted(step.title) + Format(L": exit code %u after ", static_cast<unsigned>(exitCode)) +
           Seconds(milliseconds) + L"; " + StepText(step));
}

void InstallHistory::StepStarted(const HistoryStep& step)
{
    Append(L"item " + Quoted(step.title) + L": started, not waited for; " + StepText(step));
}

void InstallHistory::StepNotStarted(const HistoryStep& step, DWORD error)
{
    // A step that could not start marks the program's end as failed, even when later items
    // succeed.
    NoteProgramEnd(ProgramEnd::Failed);
    Append(L"item " + Quoted(step.title) + Format(L": not started, error %u (", static_cast<unsigned>(error)) +
           SystemErrorText(error) + L"); " + StepText(step));
}

void InstallHistory::RestartRequested(HistoryRestart when, const std::wstring& title, int resumePosition, bool accepted)
{
    std::wstring event = std::wstring(L"restart ") + (when == HistoryRestart::Before ? L"before " : L"after ") +
                         Quoted(title);
    // Only an accepted restart is noted for the exit code; RestartsLeftToCaller only picks the
    // wording, "left to the caller (/NORESTART)" or "requested".
    if (accepted) {
        NoteRestart();
        const wchar_t* how = RestartsLeftToCaller() ? L"left to the caller (/NORESTART)" : L"requested";
        Append(event + Format(L": %s; the run resumes at position %d", how, resumePosition + 1));
    } else {
        Append(event + L": refused by the system; the run goes on");
    }
}

void InstallHistory::EndOfRunRestart(bool shutdown, bool accepted)
{
    // A restart the user declined is still needed; one accepted is made by the restart step.
    if (!accepted)
        NoteProgramEnd(ProgramEnd::RestartDue);
    std::wstring what = shutdown ? L"shutdown" : L"restart";
    Append(what + L" at the end of the run: " + (accepted ? L"requested" : L"declined by the user"));
}

void InstallHistory::StoppedByUser(int stopRequest, int position)
{
    // Only 2 reads "at once"; any other value is written as "after the current item".
    Append(Format(L"stopped by the user %s at position %d", stopRequest == 2 ? L"at once" : L"after the current item",
                  position + 1));
}

void InstallHistory::RunEnded(HistoryEnd end)
{
    const wchar_t* how = L"completed";
    if (end == HistoryEnd::StoppedByUser)
        how = L"stopped by the user";
    else if (end == HistoryEnd::GaveUp)
        how = L"given up at a prompt";
    else if (end == HistoryEnd::Restarting)
        how = RestartsLeftToCaller() ? L"a restart is due" : L"the system restarts";
    // StoppedByUser maps to Cancelled and GaveUp to Failed; Completed and Restarting note nothing
    // here, so a restart keeps whatever RestartRequested or EndOfRunRestart noted.
    if (end == HistoryEnd::StoppedByUser)
        NoteProgramEnd(ProgramEnd::Cancelled);
    else if (end != HistoryEnd::Completed && end != HistoryEnd::Restarting)
        NoteProgramEnd(ProgramEnd::Failed);
    Append(std::wstring(L"run ended: ") + how);
}

void InstallHistory::RunEndedIncomplete(const std::vector<std::wstring>& notInstalled)
{
    std::wstring titles;
    for (const std::wstring& title : notInstalled)
        titles += (titles.empty() ? L"" : L", ") + Quoted(title);
    NoteProgramEnd(ProgramEnd::Failed);
    Append(Format(L"run ended: finished without %u item(s): ", static_cast<unsigned>(notInstalled.size())) + titles);
}

void InstallHistory::ItemInterrupted(const std::wstring& title, int position)
{
    Append(L"item " + Quoted(title) + Format(L": interrupted by a restart at position %d; not run again", position + 1));
}

void InstallHistory::ResumeRefused(const std::wstring& what)
{
    std::wstring said = OneLine(what);
    // The trailing period is dropped because "; nothing installed" follows in the same line.
    if (!said.empty() && said.back() == L'.')
        said.pop_back();
    NoteProgramEnd(ProgramEnd::Failed);
    Append(L"resume refused: " + said + L"; nothing installed");
}

// The run log repeats every event of the history; it is never the history itself.
void InstallHistory::Append(const std::wstring& event) const
{
    // The run kind's bracketed tag comes before the event, so lines from different runs can be
    // told apart in one file.
    std::wstring line = L"[" + std::wstring(HistoryRunName(kind_)) + L"] " + event;
    AppendLine(path_, line);
    // When "/LOG:" names the history file itself (compared without case), the second write is
    // skipped, so no line appears twice.
    if (!EqualNoCase(RunLogPath(), path_))
        AppendLine(RunLogPath(), line);
}
