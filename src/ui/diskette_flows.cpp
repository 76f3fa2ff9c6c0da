#include "ui/diskette_flows.h"

#include "engine/process_runner.h"
#include "engine/restart_step.h"
#include "framework/prompt.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "scripts/catalogue_writer.h"
#include "scripts/copy_install_script.h"
#include "scripts/preboot_scripts.h"
#include "scripts/tag_file.h"
#include "ui/diskette_dialogs.h"

#include <functional>
#include <memory>

namespace {

const wchar_t kDisketteRoot[] = L"a:\\";
const wchar_t kSystemRoot[] = L"C:\\";
const wchar_t kFloppyPrepTool[] = L"FLOPPREP.EXE";
const DWORD kPollMilliseconds = 100;

bool NeedsFat32Tag(const DisketteFlowRecords& records)
{
    const int osType = records.machine.m_nOSType;
    return records.offer.m_catalogue.Partitions == 2 && IsNTFamily(osType) && osType != OSWinNT;
}

// The operating-system tag, when the CD's operating-system set names one.
bool WriteOSTag(const MachineRecord& machine, const std::wstring& root)
{
    return machine.m_strOSTagFile.empty() || WriteTagFile(root + machine.m_strOSTagFile);
}

// The pre-boot files of a custom install, in the order the pre-boot phase expects them to be
// complete. `stopRequested` is looked at after the steps the user may stop between.
bool WriteCustomInstallFiles(const DisketteFlowRecords& records, const std::function<bool()>& stopRequested)
{
    const CInstallObjectArray& catalogue = records.offer.m_catalogue;
    return WriteDisketteCatalogue(catalogue, 0, records.offer.m_bWriteCatalogue) && !stopRequested() &&
           WriteCopyInstallScript(catalogue, 0, catalogue.WINPE ? 32 : 0, records.start.m_bCustom) &&
           WriteDetectionScript(catalogue, 0) && !stopRequested() &&
           WritePartitionScript(catalogue) && !stopRequested() &&
           MarkVersionScript(catalogue, 0) && !stopRequested();
}

// One run of a diskette flow: the progress window, FLOPPREP, and the restart dialog at the end.
class DisketteFlow {
public:
    explicit DisketteFlow(const DisketteFlowRecords& records) : m_records(records) {}

    // False when the user stopped or gave up (the flow has then ended).
    bool PrepareDiskette();
    // Serves the progress window first, so that a Cancel pressed since the last step counts.
    bool StopRequested()
    {
        CDlgDisketteProgress::PumpPendingMessages();
        return m_cancelState == DisketteStopRequested;
    }
    // Every stop: no restart, the progress window closed.
    int Stop();
    // The diskette is ready: the user chooses whether to restart from it now.
    int OfferRestart();

private:
    enum class ToolOutcome { Succeeded, Failed, Stopped };
    ToolOutcome RunFloppyPrepTool();
    void CloseProgress();

    const DisketteFlowRecords& m_records;
    int m_cancelState = DisketteGoOn;
    std::unique_ptr<CDlgDisketteProgress> m_progress;
};

bool DisketteFlow::PrepareDiskette()
{
    m_progress = std::make_unique<CDlgDisketteProgress>(&m_cancelState);
    m_progress->Open();
    for (;;) {
        ToolOutcome outcome = RunFloppyPrepTool();
        if (outcome == ToolOutcome::Stopped) {
            Stop();
            return false;
        }
        if (outcome == ToolOutcome::Succeeded)
            break;
        if (PromptString(MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_BOOT_DISKETTE_FAILED) != IDRETRY) {
            Stop();
            return false;
        }
    }
    // Touches the drive so that the system notices the newly formatted diskette.
    if (IsNTFamily(m_records.machine.m_nOSType)) {
        HANDLE drive = CreateFileW(L"\\\\.\\A:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (drive != INVALID_HANDLE_VALUE)
            CloseHandle(drive);
    } else {
        GetDriveTypeW(L"A:\\");
    }
    return true;
}

// The tool is resolved in the CD's BIN folder: a program of that name beside this one (in the
// temporary folder) must not be taken for it.
DisketteFlow::ToolOutcome DisketteFlow::RunFloppyPrepTool()
{
    const std::wstring command = L"\"" + m_records.start.m_strCDRoot + L"\\BIN\\" + kFloppyPrepTool + L"\"";
    const int show = m_records.machine.m_nOSType == OSWin95 ? SW_SHOW : SW_HIDE;
    PROCESS_INFORMATION process;
    if (!RunProcess(m_records.start, m_records.machine, process, L"0", L"BIN", command, kFloppyPrepTool, show, false))
        return ToolOutcome::Failed;
    DWORD exitCode = STILL_ACTIVE;
    for (;;) {
        if (!GetExitCodeProcess(process.hProcess, &exitCode))
            break;
        if (StopRequested()) {
            if (exitCode == STILL_ACTIVE)
                TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return ToolOutcome::Stopped;
        }
        if (exitCode != STILL_ACTIVE)
            break;
        // Wakes for the tool's end or for the user's input, whichever comes first.
        MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, kPollMilliseconds, QS_ALLINPUT);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0 ? ToolOutcome::Succeeded : ToolOutcome::Failed;
}

int DisketteFlow::Stop()
{
    m_records.plan.m_nRestartMode = RestartNone;
    CloseProgress();
    return 0;
}

int DisketteFlow::OfferRestart()
{
    CloseProgress();
    CDlgCustomRestart dialog(m_records.machine, m_records.offer);
    if (dialog.DoModal() == CDlgCustomRestart::ResultInstall) {
        m_records.plan.m_nRestartMode = RestartRequested;
        m_records.plan.m_nBootDevice = BootDeviceDiskette;
    } else {
        m_records.plan.m_nRestartMode = RestartNone;
    }
    return 1;
}

void DisketteFlow::CloseProgress()
{
    if (m_progress)
        m_progress->Close();
}

} // namespace

int PrepareCustomDiskette(const DisketteFlowRecords& records)
{
    DisketteFlow flow(records);
    if (!flow.PrepareDiskette())
        return 0;
    const std::wstring root = kDisketteRoot;
    if (!WriteTagFile(root + L"fdd.tag") || (NeedsFat32Tag(records) && !WriteTagFile(root + L"fat32.tag")) ||
        !WriteOSTag(records.machine, root) ||
        !WriteCustomInstallFiles(records, [&flow] { return flow.StopRequested(); }))
        return flow.Stop();
    return flow.OfferRestart();
}

int PrepareCustomWinPE(const DisketteFlowRecords& records)
{
    const std::wstring root = kSystemRoot;
    if ((NeedsFat32Tag(records) && !WriteTagFile(root + L"FAT32.TAG")) || !WriteOSTag(records.machine, root) ||
        !WriteCustomInstallFiles(records, [] { return false; })) {
        records.plan.m_nRestartMode = RestartNone;
        return 0;
    }
    return 1;
}

int PrepareBootDiskette(const DisketteFlowRecords& records)
{
    // The CD's boot-order tool makes the machine start from the CD: no diskette is needed.
    if (BootToolNamed() && IsNTFamily(records.machine.m_nOSType)) {
        records.plan.m_nRestartMode = RestartRequested;
        records.plan.m_nBootDevice = BootDeviceCD;
        return 1;
    }
    DisketteFlow flow(records);
    if (!flow.PrepareDiskette())
        return 0;
    const std::wstring root = kDisketteRoot;
    if (!WriteTagFile(root + L"fdd.tag") ||
        (records.offer.m_nInstallType == InstallReinstall && !WriteTagFile(root + L"res.tag")) ||
        !WriteOSTag(records.machine, root) || flow.StopRequested())
        return flow.Stop();
    return flow.OfferRestart();
}
