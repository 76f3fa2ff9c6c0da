#include "engine/install_run.h"

#include "platform/config_registry.h"
#include "engine/continuation.h"
#include "records/program_exit.h"
#include "records/resume_check.h"
#include "engine/startup_shortcut.h"
#include "catalogue/mode_flags.h"
#include "engine/file_tree.h"
#include "engine/install_queue.h"
#include "engine/no_detect_list.h"
#include "engine/process_runner.h"
#include "framework/files.h"
#include "framework/overrides.h"
#include "framework/prompt.h"
#include "platform/environment.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"

#include <memory>
#include <vector>

const wchar_t kWorkFolder[] = L"c:\\KTLXTMP";

namespace {

const DWORD kRestartTimeoutSeconds = 10;
const DWORD kPreInstallSettleMilliseconds = 5000;
const DWORD kCompletionPauseMilliseconds = 1000;
const DWORD kPumpMilliseconds = 50;

bool RestartsBefore(int reboot) { return reboot == RebootBefore || reboot == RebootBoth; }
bool RestartsAfter(int reboot) { return reboot == RebootAfter || reboot == RebootBoth; }

std::wstring ReadPath()
{
    DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0)
        return L"";
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(L"PATH", &value[0], size));
    return value;
}

void SetPath(const std::wstring& value) { SetEnvironmentVariableW(L"PATH", value.c_str()); }

bool AskSystemToRestart()
{
    EnablePrivilege(L"SeShutdownPrivilege");
    return Overrides().initiateSystemShutdown(nullptr, nullptr, kRestartTimeoutSeconds, TRUE, TRUE) != FALSE;
}

class InstallRun {
public:
    InstallRun(const InstallRunRecords& records, const InstallRunKind& kind, const InstallProgressFactory& makeWindow)
        : start_(records.start), machine_(records.machine), plan_(records.plan), queue_(records.queue), kind_(kind),
          catalogue_(*kind.catalogue), makeWindow_(makeWindow), history_(kind.history, InstallRunHistoryPath())
    {
    }

    bool Run();

private:
    enum class ItemOutcome { Next, Restarting, GaveUp, Stopped };
    enum class InstallerResult { Ran, NotStarted, GaveUp };

    void BuildFreshQueue();
    void OpenWindow();
    void RecordRunStart();
    void RecordCutItem();
    void RunPreOrPostCommand(const wchar_t* title, const std::wstring& disk, const std::wstring& path,
                             const std::wstring& command);
    DWORD WaitForCommand(PROCESS_INFORMATION& process);
    ItemOutcome InstallItem(size_t position);
    InstallerResult RunInstaller(const CInstallObject& item, int position);
    void ShowProgress(size_t position, const CInstallObject& item);
    bool WaitForDisk(const std::wstring& disk);
    bool EnterFolder(const std::wstring& folder, const std::wstring& disk);
    bool AskUnlessUserExits(const std::wstring& text);
    bool PrepareWorkCopy(const std::wstring& autoPath);
    void RemoveWorkCopy(const std::wstring& autoPath);
    DWORD WaitForInstaller(PROCESS_INFORMATION& process, int position);
    void RecordStop(int position);
    void PauseWithDialog(DWORD milliseconds);
    void SaveResumeState(int startPosition, int inFlight = -1);
    void SaveItemEnded(int startPosition);
    void WriteCatalogueCopy();
    ResumeState StateAt(int startPosition, int inFlight) const;
    bool RequestRestart(HistoryRestart when, const CInstallObject& item, int startPosition);
    void Complete();
    void LeaveCleanupBatch();
    void ReleaseImageStateAfterGivingUp();
    bool FinishRun(bool allPositionsDone);
    bool DecideEndOfRunRestart();
    void EndStopped();
    void RecordEnd(bool allPositionsDone);
    void NameInterruptedItems();
    std::vector<std::wstring> TitlesAt(const IndexList& positions) const;

    const StartRecord& start_;
    const MachineRecord& machine_;
    RestartPlan& plan_;
    QueueRecord& queue_;
    const InstallRunKind& kind_;
    CInstallObjectArray& catalogue_;
    const InstallProgressFactory& makeWindow_;
    int stopRequest_ = StopNone;
    std::unique_ptr<InstallProgress> window_;
    std::wstring savedPath_;
    bool workFolderUsable_ = true;
    InstallHistory history_;
    bool stopRecorded_ = false;
    uint32_t copyCheck_ = 0;
    std::vector<std::wstring> notStarted_;  // titles of this run's items whose installer did not start
};

void InstallRun::BuildFreshQueue()
{
    EnsureSysPrepFolder(machine_.m_nOSType, Modes().CTOMode);
    LoadNoDetectList();
    queue_.m_nContinueValue = 0;
    queue_.m_arrContinue = BuildInstallQueue(catalogue_, kind_.queueSelectedOnly);
}

bool InstallRun::Run()
{
    if (!start_.m_bResumed)
        BuildFreshQueue();
    RecordRunStart();
    RecordCutItem();
    // Saved before anything may restart the machine.
    SaveResumeState(queue_.m_nContinueValue);
    NoteRunUnderWay(kind_.history);
    OpenWindow();
    if (kind_.prePostCommands && start_.m_bAuto && !start_.m_bResumed && !catalogue_.PreInstallCommand.empty()) {
        RunPreOrPostCommand(L"Pre-install command", catalogue_.PreInstallDisk, catalogue_.PreInstallPath, catalogue_.PreInstallCommand);
        PauseWithDialog(kPreInstallSettleMilliseconds);
    }
    savedPath_ = ReadPath();
    const size_t count = queue_.m_arrContinue.size();
    for (size_t position = static_cast<size_t>(queue_.m_nContinueValue); position < count; ++position) {
        if (stopRequest_ != StopNone) {
            RecordStop(static_cast<int>(position));
            return FinishRun(false);
        }
        switch (InstallItem(position)) {
        case ItemOutcome::Next: break;
        case ItemOutcome::Restarting: return true;
        case ItemOutcome::GaveUp:
        case ItemOutcome::Stopped: return false;
        }
    }
    Complete();
    return FinishRun(true);
}

// A user who asks to stop is not resumed after a restart: the shortcut goes at once.
void InstallRun::OpenWindow()
{
    window_ = makeWindow_({&stopRequest_, [this] { DeleteStartupShortcut(machine_); }});
    window_->PlayAnimation();
}

void InstallRun::RecordRunStart()
{
    if (start_.m_bResumed)
        history_.RunResumed(queue_.m_nContinueValue, queue_.m_arrContinue.size());
    else
        history_.RunStarted(queue_.m_arrContinue.size());
}

// The installer a cut came during is not run again; the history says so where it happened.
void InstallRun::RecordCutItem()
{
    const int position = queue_.m_nCutDuring;
    if (start_.m_bResumed && position >= 0)
        history_.ItemInterrupted(catalogue_.GetAt(queue_.m_arrContinue[position]).Title, position);
}

// Waited for with the dialog serviced; the command's own result is not judged, only recorded.
void InstallRun::RunPreOrPostCommand(const wchar_t* title, const std::wstring& disk, const std::wstring& path,
                                     const std::wstring& command)
{
    const HistoryStep step = {title, command, WorkingFolder(start_.m_strCDRoot, path)};
    PROCESS_INFORMATION process;
    const DWORD start = GetTickCount();
    if (!RunProcess(start_, machine_, process, disk, path, command, command, SW_HIDE, true)) {
        history_.StepNotStarted(step, GetLastError());
        return;
    }
    DWORD exitCode = WaitForCommand(process);
    history_.StepFinished(step, exitCode, GetTickCount() - start);
}

// The exit code once the process has ended; both handles are closed.
DWORD InstallRun::WaitForCommand(PROCESS_INFORMATION& process)
{
    while (WaitForSingleObject(process.hProcess, kind_.pollMilliseconds) == WAIT_TIMEOUT)
        window_->PumpMessages();
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

InstallRun::ItemOutcome InstallRun::InstallItem(size_t position)
{
    const int here = static_cast<int>(position);
    const CInstallObject& item = catalogue_.GetAt(queue_.m_arrContinue[position]);
    // The first item of a resumed run is the one whose restart has just happened.
    bool firstOfResumedRun = start_.m_bResumed && here == queue_.m_nContinueValue;
    if (RestartsBefore(item.Reboot) && !firstOfResumedRun && RequestRestart(HistoryRestart::Before, item, here))
        return ItemOutcome::Restarting;
    if (item.Reboot == RebootYes && plan_.m_nRestartMode == RestartNone)
        plan_.m_nRestartMode = RestartRequested;
    // The item is finished only by a restart, whoever makes it.
    if (item.Reboot == RebootYes || item.Reboot == RebootShutdown)
        NoteProgramEnd(ProgramEnd::RestartDue);
    if (item.Reboot == RebootShutdown)
        plan_.m_nRestartMode = ShutdownRequested;
    ShowProgress(position, item);

    InstallerResult result = RunInstaller(item, here);
    if (result == InstallerResult::GaveUp)
        return ItemOutcome::GaveUp;
    SaveItemEnded(here + 1);
    if (result == InstallerResult::NotStarted)
        notStarted_.push_back(item.Title);
    // A user who asked to stop gets no restart for the items that would have followed.
    if (stopRequest_ != StopNone) {
        RecordStop(here);
        if (!kind_.stopEndsAtOnce)
            return ItemOutcome::Next;
        EndStopped();
        return ItemOutcome::Stopped;
    }
    bool moreFollow = position + 1 < queue_.m_arrContinue.size();
    if (result == InstallerResult::Ran && RestartsAfter(item.Reboot) && moreFollow &&
        RequestRestart(HistoryRestart::After, item, here + 1))
        return ItemOutcome::Restarting;
    return ItemOutcome::Next;
}

// From the CD, or from its copy in the work folder; hidden, and waited for.
InstallRun::InstallerResult InstallRun::RunInstaller(const CInstallObject& item, int position)
{
    if (!WaitForDisk(item.AutoDisk))
        return InstallerResult::GaveUp;
    bool fromWorkFolder = kind_.useWorkFolder && PrepareWorkCopy(item.AutoPath);
    std::wstring folder = (fromWorkFolder ? kWorkFolder : start_.m_strCDRoot) + (L"\\" + item.AutoPath);
    // A restart from here on resumes after the item and names it as cut off; one while its disk
    // was still asked for resumes at it. (Saved before the item's folder is made current: the
    // copy in the work folder must stay removable.)
    SaveResumeState(position + 1, position);
    if (!EnterFolder(folder, item.AutoDisk))
        return InstallerResult::GaveUp;
    std::wstring toolPath = ToolSearchPath(start_.m_strCDRoot, item.AutoToolName, savedPath_);
    if (!toolPath.empty())
        SetPath(toolPath);

    std::wstring commandLine = fromWorkFolder ? folder + L"\\" + item.AutoCommand : item.AutoCommand;
    const HistoryStep step = {item.Title, commandLine, folder};
    PROCESS_INFORMATION process;
    const DWORD start = GetTickCount();
    DWORD error = StartProcess(commandLine, folder, SW_HIDE, process);
    if (error == ERROR_SUCCESS) {
        DWORD exitCode = WaitForInstaller(process, position);
        history_.StepFinished(step, exitCode, GetTickCount() - start);
    } else {
        history_.StepNotStarted(step, error);
        window_->StopAnimation();
        PromptString(MB_OK | MB_ICONWARNING, IDS_INSTALL_FAILED, item.Title, SystemErrorText(error));
        window_->PlayAnimation();
    }
    if (fromWorkFolder)
        RemoveWorkCopy(item.AutoPath);
    return error == ERROR_SUCCESS ? InstallerResult::Ran : InstallerResult::NotStarted;
}

void InstallRun::ShowProgress(size_t position, const CInstallObject& item)
{
    const int count = static_cast<int>(queue_.m_arrContinue.size());
    const int number = static_cast<int>(position);
    window_->SetItemLine(item.Title);
    window_->SetCounterLine(Format(ResourceString(IDS_PROGRESS_COUNTER), number + 1, count));
    window_->SetProgress(number * (100 / count));
}

// Every item names its disk: an empty value is a folder "DISK." that the CD must have too.
bool InstallRun::WaitForDisk(const std::wstring& disk)
{
    while (!FolderExists(DiskFolder(start_.m_strCDRoot, disk)))
        if (!AskUnlessUserExits(Format(ResourceString(IDS_INSERT_CD), disk)))
            return false;
    return true;
}

bool InstallRun::EnterFolder(const std::wstring& folder, const std::wstring& disk)
{
    while (!SetCurrentDirectoryW(folder.c_str()))
        if (!AskUnlessUserExits(Format(ResourceString(IDS_FOLDER_NOT_FOUND), folder, disk)))
            return false;
    return true;
}

// Giving up ends the run where it stands: no completion, the continuation file stays.
bool InstallRun::AskUnlessUserExits(const std::wstring& text)
{
    window_->StopAnimation();
    if (RetryUnlessUserExits(text)) {
        window_->PlayAnimation();
        return true;
    }
    ReleaseImageStateAfterGivingUp();
    window_.reset();
    history_.RunEnded(HistoryEnd::GaveUp);
    queue_.m_runOutcome = RunOutcome::GaveUp;
    plan_.m_nRestartMode = RestartNone;
    return false;
}

// True when the item's tree is in the work folder. A folder that cannot be made or filled is
// given up for the rest of the run; a path that would leave the work folder keeps this item on
// the CD, since the copy is removed again afterwards.
bool InstallRun::PrepareWorkCopy(const std::wstring& autoPath)
{
    if (workFolderUsable_ && !FolderExists(kWorkFolder) && !CreateDirectoryW(kWorkFolder, nullptr))
        workFolderUsable_ = false;
    if (!workFolderUsable_ || !IsContainedPath(autoPath))
        return false;
    if (CopyTree(autoPath, start_.m_strCDRoot, kWorkFolder))
        return true;
    RemoveWorkCopy(autoPath);
    workFolderUsable_ = false;
    return false;
}

// The copy is the current folder while its installer runs: a folder in use cannot be removed.
void InstallRun::RemoveWorkCopy(const std::wstring& autoPath)
{
    SetCurrentDirectoryW(start_.m_strCDRoot.c_str());
    DeleteTopFolder(autoPath, kWorkFolder);
}

// Looked at every poll interval while the dialog is serviced. The process handle tells when it
// has ended, so an installer whose exit code happens to equal STILL_ACTIVE cannot hold the run.
// The installer's exit code.
DWORD InstallRun::WaitForInstaller(PROCESS_INFORMATION& process, int position)
{
    window_->SetInstallerThread(process.hThread);
    DWORD exitCode = 0;
    while (GetExitCodeProcess(process.hProcess, &exitCode)) {
        window_->PumpMessages();
        if (WaitForSingleObject(process.hProcess, kind_.pollMilliseconds) != WAIT_TIMEOUT) {
            GetExitCodeProcess(process.hProcess, &exitCode);
            break;
        }
        if (stopRequest_ == StopNow) {
            RecordStop(position);
            TerminateProcess(process.hProcess, 0);
        }
    }
    window_->SetInstallerThread(nullptr);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// Once a run: the stop as the user asked for it, at the item it was seen at.
void InstallRun::RecordStop(int position)
{
    if (stopRecorded_)
        return;
    stopRecorded_ = true;
    history_.StoppedByUser(stopRequest_, position);
}

// The window keeps painting meanwhile, so the user sees where the run stands.
void InstallRun::PauseWithDialog(DWORD milliseconds)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(kPumpMilliseconds))
        window_->PumpMessages();
}

// Each file is replaced whole, and in an order that leaves a state a resume can use at every
// moment: a copy the continuation file names is written before it, others after it.
void InstallRun::SaveResumeState(int startPosition, int inFlight)
{
    if (kind_.copyNamedByContinuation)
        WriteCatalogueCopy();
    WriteContinueFile(start_, StateAt(startPosition, inFlight));
    if (!kind_.copyNamedByContinuation)
        WriteCatalogueCopy();
    if (kind_.keepShortcutCurrent)
        CreateStartupShortcut(start_, machine_);
}

// The item has ended: a cut from now on resumes after it without naming it as cut off.
void InstallRun::SaveItemEnded(int startPosition) { WriteContinueFile(start_, StateAt(startPosition, -1)); }

void InstallRun::WriteCatalogueCopy()
{
    if (!kind_.writeCatalogueCopy)
        return;
    kind_.writeCatalogueCopy(catalogue_, 0);
    uint32_t check = 0;
    copyCheck_ = kind_.copyNamedByContinuation && ReadCheckedCopy(CatalogueCopyPath(start_), check) ? check : 0;
}

ResumeState InstallRun::StateAt(int startPosition, int inFlight) const
{
    ResumeState state;
    state.run = kind_.history;
    state.queue = queue_.m_arrContinue;
    state.position = startPosition;
    state.inFlight = inFlight;
    state.interrupted = queue_.m_arrInterrupted;
    state.copyCheck = copyCheck_;
    return state;
}

// The state for the resumed run goes first. A refused request lets the run go on, and with it
// the window that shows it and takes its Cancel.
bool InstallRun::RequestRestart(HistoryRestart when, const CInstallObject& item, int startPosition)
{
    SaveResumeState(startPosition);
    window_->Dismiss();
    // Under /NORESTART the caller restarts the machine and starts the program again.
    bool accepted = start_.m_bNoRestart || AskSystemToRestart();
    history_.RestartRequested(when, item.Title, startPosition, accepted);
    if (!accepted) {
        OpenWindow();
        return false;
    }
    history_.RunEnded(HistoryEnd::Restarting);
    queue_.m_runOutcome = RunOutcome::Restarting;
    plan_.m_bRestartInitiated = true;
    PostQuitMessage(18);
    window_.reset();
    return true;
}

// The shortcut goes first: once it is gone nothing resumes, so the files it would resume from
// may go too.
void InstallRun::Complete()
{
    window_->SetProgress(100);
    PauseWithDialog(kCompletionPauseMilliseconds);
    DeleteStartupShortcut(machine_);
    DeleteFileW(ContinueFilePath(start_).c_str());
    if (kind_.writeCatalogueCopy)
        DeleteFileW(CatalogueCopyPath(start_).c_str());
    ForgetRunUnderWay();
    if (kind_.useWorkFolder && workFolderUsable_)
        LeaveCleanupBatch();
}

// What is left of the work folder goes at the next log-on.
void InstallRun::LeaveCleanupBatch()
{
    const wchar_t target[] = L"C:\\CBCDDEL.BAT";
    CopyFileW((start_.m_strCDRoot + L"\\BIN\\CBCDDEL.BAT").c_str(), target, FALSE);
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
    WriteRunOnceCleanup(target);
}

void InstallRun::ReleaseImageStateAfterGivingUp()
{
    if (IsVistaOrWindows7(machine_.m_nOSType) && Modes().CTOMode)
        SetImageState(ImageStateRelease);
}

bool InstallRun::FinishRun(bool allPositionsDone)
{
    window_->Dismiss();
    SetPath(savedPath_);
    if (kind_.prePostCommands && start_.m_bAuto && !catalogue_.PostInstallCommand.empty())
        RunPreOrPostCommand(L"Post-install command", catalogue_.PostInstallDisk, catalogue_.PostInstallPath,
                            catalogue_.PostInstallCommand);
    bool agreedToRestart = DecideEndOfRunRestart();
    // A user who stopped the run is restarted only when just asked and agreed.
    if (stopRequest_ != StopNone && !agreedToRestart)
        plan_.m_nRestartMode = RestartNone;
    if (allPositionsDone && IsVistaOrWindows7(machine_.m_nOSType) && Modes().CTOMode)
        RunCleanupTool(start_, machine_);
    window_.reset();
    RecordEnd(allPositionsDone);
    NameInterruptedItems();
    return stopRequest_ == StopNone;
}

// The restart or shutdown that follows the run, as far as it is decided here. True when the user
// was asked to restart and agreed.
bool InstallRun::DecideEndOfRunRestart()
{
    bool agreed = false;
    if (plan_.m_nRestartMode == RestartRequested && !start_.m_bNoRestart) {
        if (PromptString(MB_OKCANCEL | MB_ICONINFORMATION, IDS_RESTART_REMOVE_MEDIA) == IDCANCEL) {
            plan_.m_nRestartMode = RestartNone;
            history_.EndOfRunRestart(false, false);
            return false;
        }
        plan_.m_nBootDevice = BootDeviceNone;
        agreed = true;
    }
    // Recorded only where it comes: a factory (CTO) machine gets no restart the user was not asked
    // for, and a stopped run none at all.
    if (plan_.m_nRestartMode != RestartNone && (agreed || (stopRequest_ == StopNone && !Modes().CTOMode)))
        history_.EndOfRunRestart(plan_.m_nRestartMode == ShutdownRequested, true);
    return agreed;
}

// A stop that ends the run as soon as the installer has: no completion steps, and no restart.
void InstallRun::EndStopped()
{
    plan_.m_nRestartMode = RestartNone;
    window_.reset();
    RecordEnd(false);
    NameInterruptedItems();
}

// "Completed" only for a run that went through its whole queue and installed every item of it.
void InstallRun::RecordEnd(bool allPositionsDone)
{
    if (stopRequest_ != StopNone) {
        history_.RunEnded(HistoryEnd::StoppedByUser);
        queue_.m_runOutcome = RunOutcome::StoppedByUser;
        return;
    }
    queue_.m_runOutcome = RunOutcome::Completed;
    std::vector<std::wstring> notInstalled = TitlesAt(queue_.m_arrInterrupted);
    notInstalled.insert(notInstalled.end(), notStarted_.begin(), notStarted_.end());
    if (allPositionsDone && !notInstalled.empty())
        history_.RunEndedIncomplete(notInstalled);
    else
        history_.RunEnded(HistoryEnd::Completed);
}

// Items a cut came during may be half installed: the user is told which, to install them again.
void InstallRun::NameInterruptedItems()
{
    if (start_.m_bSilent || queue_.m_arrInterrupted.empty())
        return;
    std::wstring titles;
    for (const std::wstring& title : TitlesAt(queue_.m_arrInterrupted))
        titles += (titles.empty() ? L"" : L"\n") + title;
    PromptString(MB_OK | MB_ICONINFORMATION, IDS_ITEMS_INTERRUPTED, titles);
}

std::vector<std::wstring> InstallRun::TitlesAt(const IndexList& positions) const
{
    std::vector<std::wstring> titles;
    for (unsigned position : positions)
        titles.push_back(catalogue_.GetAt(queue_.m_arrContinue[position]).Title);
    return titles;
}

} // namespace

bool IsContainedPath(const std::wstring& relativePath)
{
    if (relativePath.empty() || relativePath[0] == L'\\' || relativePath[0] == L'/' ||
        relativePath.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    while (start <= relativePath.size()) {
        size_t end = relativePath.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = relativePath.size();
        if (relativePath.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::wstring ToolSearchPath(const std::wstring& cdRoot, const std::wstring& toolName, const std::wstring& savedPath)
{
    if (toolName.empty())
        return L"";
    std::wstring tool = cdRoot + L"\\" + toolName;
    return tool.substr(0, tool.rfind(L'\\')) + L";" + savedPath;
}

bool RunInstall(const InstallRunRecords& records, const InstallRunKind& kind, const InstallProgressFactory& makeWindow)
{
    return InstallRun(records, kind, makeWindow).Run();
}
