#include "engine/process_runner.h"

#include "engine/install_history.h"

#include "engine/environment_file.h"
#include "catalogue/mode_flags.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/text.h"
#include "platform/environment.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

namespace {

const wchar_t kConsoleLauncher[] = L"SHELLRUN.EXE";
const wchar_t kCleanupTool[] = L"RemoveKtlxTmp.exe";
const DWORD kCleanupPollMilliseconds = 1000;
const DWORD kCleanupLimitMilliseconds = 5 * 60 * 1000;

using AskToRetry = bool (*)(const std::wstring& text);

bool AskRetryOrCancel(const std::wstring& text)
{
    return Prompt(text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

// A disk value of nothing but zeros means the command is on no particular disk.
bool NeedsDiskCheck(const std::wstring& disk)
{
    return disk.find_first_not_of(L'0') != std::wstring::npos;
}

bool WaitForDisk(const std::wstring& cdRoot, const std::wstring& disk, AskToRetry ask)
{
    while (!FolderExists(DiskFolder(cdRoot, disk)))
        if (!ask(Format(ResourceString(IDS_INSERT_CD), disk)))
            return false;
    return true;
}

bool EnterFolder(const std::wstring& folder, const std::wstring& disk, AskToRetry ask)
{
    while (!SetCurrentDirectoryW(folder.c_str()))
        if (!ask(Format(ResourceString(IDS_FOLDER_NOT_FOUND), folder, disk)))
            return false;
    return true;
}

// The launcher's path is quoted: a CD root with blanks must not make the system guess the program.
std::wstring CommandLineFor(const std::wstring& cdRoot, const std::wstring& command, bool useConsoleLauncher)
{
    std::wstring launcher = cdRoot + L"\\" + kConsoleLauncher;
    if (!useConsoleLauncher || !FileExists(launcher))
        return command;
    return L"\"" + launcher + L"\" " + command;
}

// Giving up in the middle of a system install ends it: the image state held for it is released.
void ReleaseImageStateAfterGivingUp(const MachineRecord& machine)
{
    if (IsVistaOrWindows7(machine.m_nOSType) && Modes().CTOMode)
        SetImageState(ImageStateRelease);
}

// "install.exe" and the like would be found beside this program first (it is INSTALL.EXE itself),
// so such a command is made to name the item's own file.
bool NamesInstallProgram(const std::wstring& command)
{
    const size_t prefix = 7;
    if (command.size() < prefix || !EqualNoCase(command.substr(0, prefix), L"INSTALL"))
        return false;
    if (command.size() == prefix)
        return true;
    wchar_t next = command[prefix];
    return next == L'.' || next == L'/' || next == L' ' || next == L'\t';
}

bool IsBlankChar(wchar_t c) { return c == L' ' || c == L'\t'; }

// A name the system would search for: neither a drive, a share nor the root of the drive.
bool IsSearchedName(const std::wstring& name)
{
    return !name.empty() && PathIsRelativeW(name.c_str()) && name[0] != L'\\' && name[0] != L'/' &&
           !(name.size() >= 2 && name[1] == L':');
}

// As the system starts it: ".exe" is added to a name whose last part has no extension.
std::wstring WithProgramExtension(const std::wstring& name)
{
    size_t lastPart = name.find_last_of(L"\\/");
    size_t dot = name.find(L'.', lastPart == std::wstring::npos ? 0 : lastPart + 1);
    return dot == std::wstring::npos ? name + L".exe" : name;
}

std::wstring SystemFolder(UINT (WINAPI *query)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH] = {};
    UINT length = query(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// Where a bare program name is looked for after the working folder: the system folders, then
// the search path, as the system itself looks, but never this program's own folder.
std::vector<std::wstring> SearchFolders(const std::wstring& workingFolder)
{
    std::vector<std::wstring> folders = {workingFolder, SystemFolder(GetSystemDirectoryW),
                                         SystemFolder(GetWindowsDirectoryW)};
    std::wstring path = EnvironmentValue(L"PATH");
    for (size_t begin = 0; begin <= path.size();) {
        size_t end = std::min(path.find(L';', begin), path.size());
        std::wstring entry = path.substr(begin, end - begin);
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        if (!entry.empty() && !PathIsRelativeW(entry.c_str()))
            folders.push_back(entry);
        begin = end + 1;
    }
    return folders;
}

// The file a relative program name stands for: a name with a folder part lies below the working
// folder; a bare name is searched for.
std::wstring FindProgram(const std::wstring& name, const std::wstring& workingFolder)
{
    std::wstring file = WithProgramExtension(name);
    bool bare = file.find_first_of(L"\\/") == std::wstring::npos;
    std::vector<std::wstring> folders = bare ? SearchFolders(workingFolder) : std::vector<std::wstring>{workingFolder};
    for (const std::wstring& folder : folders) {
        if (folder.empty())
            continue;
        std::wstring candidate = folder + (folder.back() == L'\\' ? L"" : L"\\") + file;
        if (FileExists(candidate))
            return candidate;
    }
    return std::wstring();
}

// The names the system would try for the program of a command line: the quoted text, or each
// run of words up to a blank, shortest first ("My Setup.exe /s" tries "My", then "My Setup.exe").
std::vector<std::wstring> ProgramNameCandidates(const std::wstring& commandLine)
{
    size_t start = 0;
    while (start < commandLine.size() && IsBlankChar(commandLine[start]))
        ++start;
    if (start < commandLine.size() && commandLine[start] == L'"') {
        size_t close = commandLine.find(L'"', start + 1);
        return {commandLine.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1)};
    }
    std::vector<std::wstring> candidates;
    for (size_t end = start; end <= commandLine.size(); ++end) {
        if (end == commandLine.size() || IsBlankChar(commandLine[end])) {
            if (end > start && (candidates.empty() || candidates.back().size() != end - start))
                candidates.push_back(commandLine.substr(start, end - start));
        }
    }
    return candidates;
}

void CloseProcessHandles(PROCESS_INFORMATION& process)
{
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

std::wstring WorkingFolder(const std::wstring& cdRoot, const std::wstring& path)
{
    if (path.empty() || path[0] == L'\\')
        return cdRoot;
    return cdRoot + L"\\" + path;
}

std::wstring DiskFolder(const std::wstring& cdRoot, const std::wstring& disk)
{
    return cdRoot + L"\\DISK." + disk;
}

bool RetryUnlessUserExits(const std::wstring& text)
{
    return AskRetryOrCancel(text) || PromptString(MB_OKCANCEL | MB_ICONQUESTION, IDS_CONFIRM_EXIT) != IDOK;
}

DWORD ResolveProgram(const std::wstring& commandLine, const std::wstring& folder, std::wstring& program)
{
    program.clear();
    for (const std::wstring& name : ProgramNameCandidates(commandLine)) {
        if (!IsSearchedName(name))
            return ERROR_SUCCESS;
        program = FindProgram(name, folder);
        if (!program.empty())
            return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

DWORD StartProcess(const std::wstring& commandLine, const std::wstring& folder, int showMode,
                   PROCESS_INFORMATION& process)
{
    process = {};
    std::wstring program;
    DWORD error = ResolveProgram(commandLine, folder, program);
    if (error != ERROR_SUCCESS)
        return error;
    std::wstring writable = commandLine;  // the system may write into the command line
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showMode);
    if (CreateProcessW(program.empty() ? nullptr : program.c_str(), &writable[0], nullptr, nullptr, TRUE,
                       NORMAL_PRIORITY_CLASS, nullptr, folder.c_str(), &startup, &process))
        return ERROR_SUCCESS;
    return GetLastError();
}

std::wstring SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : Format(L"Error %u", static_cast<unsigned>(error));
    LocalFree(buffer);
    text.erase(text.find_last_not_of(L"\r\n ") + 1);
    return text;
}

bool WaitWhileActive(HANDLE process, DWORD pollMilliseconds, DWORD limitMilliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMilliseconds) {
        DWORD result = WaitForSingleObject(process, pollMilliseconds);
        if (result != WAIT_TIMEOUT)
            return result == WAIT_OBJECT_0;
    }
    return false;
}

bool RunProcess(const StartRecord& start, const MachineRecord& machine, PROCESS_INFORMATION& process,
                const std::wstring& disk, const std::wstring& path, const std::wstring& command,
                const std::wstring& title, int showMode, bool useConsoleLauncher)
{
    if (command.empty())
        return false;
    std::wstring folder = WorkingFolder(start.m_strCDRoot, path);
    if ((NeedsDiskCheck(disk) && !WaitForDisk(start.m_strCDRoot, disk, RetryUnlessUserExits)) ||
        !EnterFolder(folder, disk, RetryUnlessUserExits)) {
        ReleaseImageStateAfterGivingUp(machine);
        SetLastError(ERROR_CANCELLED);
        return false;
    }
    DWORD error = StartProcess(CommandLineFor(start.m_strCDRoot, command, useConsoleLauncher), folder, showMode,
                               process);
    if (error == ERROR_SUCCESS)
        return true;
    PromptString(MB_OK | MB_ICONWARNING, IDS_EXECUTE_FAILED, title, SystemErrorText(error));
    SetLastError(error);
    return false;
}

bool RunManualInstall(const StartRecord& start, const OfferRecord& offer, size_t itemIndex)
{
    const CInstallObject& item = offer.m_catalogue.GetAt(itemIndex);
    std::wstring folder = start.m_strCDRoot + L"\\" + item.ManualPath;
    if (!WaitForDisk(start.m_strCDRoot, item.ManualDisk, AskRetryOrCancel) ||
        !EnterFolder(folder, item.ManualDisk, AskRetryOrCancel))
        return false;
    std::wstring command = NamesInstallProgram(item.ManualCommand) ? folder + L"\\" + item.ManualCommand
                                                                    : item.ManualCommand;
    std::wstring commandLine = item.ManualArguments.empty() ? Format(L"\"%s\"", command)
                                                             : Format(L"\"%s\" %s", command, item.ManualArguments);
    PROCESS_INFORMATION process;
    DWORD error = StartProcess(commandLine, folder, SW_SHOWNORMAL, process);
    InstallHistory history(HistoryRun::Manual, InstallRunHistoryPath());
    const HistoryStep step = {item.Title, commandLine, folder};
    if (error == ERROR_SUCCESS) {
        history.StepStarted(step);
        CloseProcessHandles(process);
    } else {
        history.StepNotStarted(step, error);
        PromptString(MB_OK | MB_ICONWARNING, IDS_INSTALL_FAILED, item.Title, SystemErrorText(error));
    }
    return true;
}

bool RunCleanupTool(const StartRecord& start, const MachineRecord& machine)
{
    std::wstring command = L"\"" + start.m_strCDRoot + L"\\" + kCleanupTool + L"\" i";
    PROCESS_INFORMATION process;
    if (!RunProcess(start, machine, process, L"", L"", command, command, SW_SHOW, false))
        return true;
    WaitWhileActive(process.hProcess, kCleanupPollMilliseconds, kCleanupLimitMilliseconds);
    CloseProcessHandles(process);
    return false;
}
