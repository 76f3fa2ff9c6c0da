// The restart step: the boot device set through the CD's tools or the firmware interface, then
// the restart or shutdown request.
#include "support/test_program.h"
#include "records/program_exit.h"
#include "engine/restart_step.h"
#include "catalogue/mode_flags.h"
#include "framework/overrides.h"
#include "framework/string_table.h"
#include "platform/firmware.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"
#include "support/cd_tools_log.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each exit request the step makes, as its flags, with the top bit set when a nonzero reason was
// passed. The expectations below carry no top bit, so the step is expected to pass reason 0.
std::vector<UINT> g_exitRequests;
// Every value the step writes to the firmware boot register, in order: 4 for the CD and 0 for the
// diskette in the firmware test.
std::vector<uint32_t> g_registerWrites;

// The write is recorded, then made as the program makes it.
bool RecordRegisterWrite(uint32_t value)
{
    g_registerWrites.push_back(value);
    // The real write's result is handed back. A machine without firmware access, such as the
    // Windows 7 case, then still fails as it would outside the test.
    return RealOverrides().writeFirmwareBootRegister(value);
}
// The answer RecordExitWindows gives. The fixture resets it to TRUE; FALSE makes the step see a
// refused restart or shutdown.
BOOL g_exitAccepted = TRUE;

// Stands in for the exit call, so no test really restarts or shuts down the machine.
BOOL WINAPI RecordExitWindows(UINT flags, DWORD reason)
{
    g_exitRequests.push_back(flags | (reason ? 0x80000000u : 0));
    return g_exitAccepted;
}

// SE_PRIVILEGE_REMOVED deletes the privilege from the process token rather than disabling it. It
// cannot be enabled again, so its one caller runs in a child process.
void RemovePrivilege(const wchar_t* name)
{
    HANDLE token;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// Bit flags, so one case can ask for several switches at once, such as Inventec | Quanta.
enum Switch { NoSci = 1, Inventec = 2, Quanta = 4, Asus = 8 };

// Each test gets a fresh temporary CD folder holding SHELLRUN.EXE at its root and the four boot
// tools in BIN, all copied from the build output. The exit and register hooks are replaced for the
// test's life.
class RestartStepTest : public ::testing::Test {
protected:
    RestartStepTest()
    {
        // The step looks for its tools under this root, so the temporary folder's BIN is the one
        // used.
        app.m_strCDRoot = cd.path();
        CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
        CopyFileW(BuiltProgramPath(L"SHELLRUN.EXE").c_str(), (cd / L"SHELLRUN.EXE").c_str(), FALSE);
        for (const wchar_t* tool : {L"PRIOA.EXE", L"PRIOB.EXE", L"PRIOC.EXE", L"CMOSPUT.EXE"})
            CopyFileW(BuiltProgramPath(tool).c_str(), (cd.path() + L"\\BIN\\" + tool).c_str(), FALSE);
        // The hooks are installed before any step runs and are put back in the destructor, so
        // later tests make real calls.
        Overrides().exitWindowsEx = RecordExitWindows;
        Overrides().writeFirmwareBootRegister = RecordRegisterWrite;
        // The recorders are namespace-scope and outlive a fixture, so each test starts them empty.
        g_exitRequests.clear();
        g_registerWrites.clear();
        g_exitAccepted = TRUE;
        ClearCdToolsLog();
    }
    ~RestartStepTest() override
    {
        Overrides().exitWindowsEx = RealOverrides().exitWindowsEx;
        Overrides().writeFirmwareBootRegister = RealOverrides().writeFirmwareBootRegister;
        // The mode flags and the firmware access method are process-wide. They are reset so the
        // next test does not inherit them.
        Modes() = ModeFlags();
        FirmwareAccessMethod() = FirmwareNotChosen;
        ClearCdToolsLog();
    }

    static void SetSwitches(int switches)
    {
        // Clearing all flags first stops a flag from an earlier call from surviving. For example,
        // SetSwitches(Quanta) after SetSwitches(Inventec) leaves only QuantaMode set.
        Modes() = ModeFlags();
        Modes().NoSciMode = switches & NoSci;
        Modes().InventecMode = switches & Inventec;
        Modes().QuantaMode = switches & Quanta;
        Modes().AsusMode = switches & Asus;
    }

    // Builds the line a tool writes to the log. For "PRIOB.EXE 5" and the CD it is
    // "<cd>\BIN\PRIOB.EXE 5 [in <cd>\BIN] => boot device: CD drive", so it also checks that the
    // tool ran with BIN as its working folder.
    std::wstring ToolLine(const std::wstring& commandAfterBin, const wchar_t* device) const
    {
        return cd.path() + L"\\BIN\\" + commandAfterBin + L" [in " + cd.path() + L"\\BIN] => boot device: " + device;
    }

    TempFolder cd{L"cd"};
    TestProgram app;
};

// Each switch picks one tool and one argument per device, whatever the OS. Every case ends in
// exactly one reboot request and no message.
TEST_F(RestartStepTest, BootDeviceThroughTheCDsToolsThenARestart)
{
    const wchar_t* kCD = L"CD drive";
    const wchar_t* kDiskette = L"diskette drive";
    struct Case {
        int switches;
        int bootDevice;
        int osCode;
        const wchar_t* command;  // after "<CD>\BIN\"; null: no tool runs
        const wchar_t* device;
    } cases[] = {
        {NoSci, BootDeviceCD, OSWinXP, L"PRIOA.EXE /C 7", kCD},
        {NoSci, BootDeviceDiskette, OSWinXP, L"PRIOA.EXE /C 1", kDiskette},
        {Inventec, BootDeviceCD, OSWin2000, L"PRIOB.EXE 5", kCD},
        {Inventec, BootDeviceDiskette, OSWin98, L"PRIOB.EXE 3", kDiskette},
        {Quanta, BootDeviceCD, OSWin7_32, L"PRIOC.EXE 2", kCD},
        {Quanta, BootDeviceDiskette, OSWinME, L"PRIOC.EXE 0", kDiskette},
        {Asus, BootDeviceCD, OSVista64, L"CMOSPUT.EXE /W 29 F1", kCD},
        {Asus, BootDeviceDiskette, OSWin95, L"CMOSPUT.EXE /W 29 F2", kDiskette},
        // The first switch that applies chooses the tool.
        {Inventec | Quanta, BootDeviceCD, OSWinXP, L"PRIOB.EXE 5", kCD},
        {NoSci | Asus, BootDeviceDiskette, OSWinXP, L"PRIOA.EXE /C 1", kDiskette},
        {Quanta | Asus, BootDeviceDiskette, OSWin7_64, L"PRIOC.EXE 0", kDiskette},
        // No boot device asked for: the boot order stays.
        {NoSci, BootDeviceNone, OSWinXP, nullptr, nullptr},
    };
    // A boot-from-CD command is named for every case. The firmware test shows that an empty one
    // stops the CD from being made the boot device.
    app.m_catalogue.BootCDCommand = L"BOOTCD.BAT";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "switches " << c.switches << ", device " << c.bootDevice << ", OS "
                                        << c.osCode);
        SetSwitches(c.switches);
        app.m_nOSType = c.osCode;
        app.m_nBootDevice = c.bootDevice;
        app.m_nRestartMode = RestartRequested;
        // A fresh box recorder per case, so shown() holds only this case's messages.
        ScriptedMessageBox boxes;
        RestartStep(app, app, app, app);
        std::vector<std::wstring> expectedLog;
        if (c.command)
            expectedLog.push_back(ToolLine(c.command, c.device));
        EXPECT_EQ(expectedLog, CdToolsLogLines());
        EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_exitRequests);
        EXPECT_TRUE(boxes.shown().empty());
        // The log and the request list grow across steps, so they are emptied before the next
        // case.
        ClearCdToolsLog();
        g_exitRequests.clear();
    }
}

// No mode switch is set in this fixture, so no tool runs. The boot device goes straight to the
// firmware register.
TEST_F(RestartStepTest, BootDeviceThroughTheFirmwareWhenNoToolIsNamed)
{
    struct Case {
        int bootDevice;
        const wchar_t* bootCDCommand;
        int osCode;
        std::vector<uint32_t> registerWrites;
        int accessMethodAfter;  // as the step found it on this machine without the vendor's devices
    } cases[] = {
        {BootDeviceCD, L"BOOTCD.BAT", OSWinXP, {4}, FirmwareNothingToDo},
        {BootDeviceDiskette, L"", OSWinXP, {0}, FirmwareNothingToDo},
        {BootDeviceDiskette, L"BOOTCD.BAT", OSWin98, {0}, FirmwareNothingToDo},
        // Windows 7 offers no firmware access: the write fails quietly and the restart goes on.
        {BootDeviceCD, L"BOOTCD.BAT", OSWin7_32, {4}, FirmwareNoAccess},
        // Without a boot-from-CD command the CD is not made the boot device.
        {BootDeviceCD, L"", OSWinXP, {}, FirmwareNothingToDo},
        {BootDeviceNone, L"BOOTCD.BAT", OSWinXP, {}, FirmwareNothingToDo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.bootDevice << ", OS " << c.osCode);
        app.m_nOSType = c.osCode;
        app.m_nBootDevice = c.bootDevice;
        app.m_catalogue.BootCDCommand = c.bootCDCommand;
        app.m_nRestartMode = RestartByCommandLine;
        // Reset before each case so the step chooses the access method anew. accessMethodAfter
        // then shows what it settled on.
        FirmwareAccessMethod() = FirmwareNotChosen;
        ScriptedMessageBox boxes;
        RestartStep(app, app, app, app);
        EXPECT_EQ(c.registerWrites, g_registerWrites);
        EXPECT_EQ(c.accessMethodAfter, FirmwareAccessMethod());
        // The step must not leave the firmware driver loaded after its write, whether or not the
        // write succeeded.
        EXPECT_FALSE(FirmwareDriverLoaded());
        EXPECT_TRUE(CdToolsLogLines().empty());
        EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_exitRequests);
        EXPECT_TRUE(boxes.shown().empty());
        g_exitRequests.clear();
        g_registerWrites.clear();
    }
}

// Under /NORESTART nothing is asked of Windows and no boot tool runs: a restart the run asked
// for is left to the caller (3010), the command-line modes' own restart at every end is not.
TEST_F(RestartStepTest, ShutdownRestartOrNothingAsTheRunAsked)
{
    // messages and icons are parallel lists: icons[i] belongs to the i-th box shown.
    struct Case {
        int restartMode;
        BOOL accepted;
        bool noRestart;
        std::vector<UINT> requests;
        std::vector<UINT> messages;  // string numbers shown, in order
        std::vector<UINT> icons;
        ProgramEnd end;
    } cases[] = {
        {RestartNone, TRUE, false, {}, {}, {}, ProgramEnd::Done},
        {RestartRequested, TRUE, false, {EWX_REBOOT}, {}, {}, ProgramEnd::RestartStarted},
        {ShutdownRequested, TRUE, false, {EWX_SHUTDOWN}, {IDS_SHUTDOWN_NOTICE}, {0}, ProgramEnd::RestartStarted},
        {RestartRequested, FALSE, false, {EWX_REBOOT}, {IDS_SHUTDOWN_FAILED}, {MB_ICONWARNING}, ProgramEnd::RestartDue},
        {ShutdownRequested, FALSE, false, {EWX_SHUTDOWN}, {IDS_SHUTDOWN_NOTICE, IDS_SHUTDOWN_FAILED},
         {0, MB_ICONWARNING}, ProgramEnd::RestartDue},
        {RestartRequested, TRUE, true, {}, {}, {}, ProgramEnd::RestartDue},
        {ShutdownRequested, TRUE, true, {}, {}, {}, ProgramEnd::RestartDue},
        {RestartByCommandLine, TRUE, true, {}, {}, {}, ProgramEnd::Done},
    };
    // NoSci with the diskette means every case that goes on to restart runs PRIOA.EXE exactly
    // once, which the log count below checks.
    SetSwitches(NoSci);
    app.m_nOSType = OSWinXP;
    app.m_nBootDevice = BootDeviceDiskette;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.restartMode << ", accepted " << c.accepted << ", no restart "
                                        << c.noRestart);
        app.m_nRestartMode = c.restartMode;
        app.m_bNoRestart = c.noRestart;
        g_exitAccepted = c.accepted;
        // The noted end is process-wide and keeps the most serious end seen, so it is cleared
        // before each case.
        ForgetProgramEnd();
        ScriptedMessageBox boxes;
        RestartStep(app, app, app, app);
        EXPECT_EQ(c.requests, g_exitRequests);
        // ASSERT rather than EXPECT, so the loop never indexes past the boxes actually shown.
        ASSERT_EQ(c.messages.size(), boxes.shown().size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(ResourceString(c.messages[i]), boxes.shown()[i].text);
            EXPECT_EQ(UINT(MB_OK), boxes.shown()[i].buttons());
            EXPECT_EQ(c.icons[i], boxes.shown()[i].icon());
        }
        EXPECT_EQ(c.end, NotedProgramEnd());
        // Nothing at all happens without a restart to make; otherwise the diskette becomes the boot device.
        EXPECT_EQ(c.restartMode == RestartNone || c.noRestart ? 0u : 1u, CdToolsLogLines().size());
        ClearCdToolsLog();
        g_exitRequests.clear();
    }
    // Leaves no /NORESTART setting or noted end behind for later tests in the process.
    app.m_bNoRestart = false;
    ForgetProgramEnd();
}

// The most serious end a start meets is its exit code; every code names its end.
TEST(ProgramExit, TheMostSeriousEndIsTheExitCode)
{
    // The cases fix an order of seriousness: AlreadyRunning (1618) over Failed (1603), then
    // Cancelled (1602), then RestartStarted (1641), then RestartDue (3010); 0 when nothing was
    // noted. For example, RestartStarted then RestartDue keeps 1641.
    struct Case {
        std::vector<ProgramEnd> noted;
        int exitCode;
    } cases[] = {
        {{}, 0},
        {{ProgramEnd::RestartDue}, 3010},
        {{ProgramEnd::RestartStarted, ProgramEnd::RestartDue}, 1641},
        {{ProgramEnd::RestartStarted, ProgramEnd::Cancelled}, 1602},
        {{ProgramEnd::Failed, ProgramEnd::Cancelled, ProgramEnd::RestartDue}, 1603},
        {{ProgramEnd::AlreadyRunning, ProgramEnd::Failed}, 1618},
    };
    for (const Case& c : cases) {
        ForgetProgramEnd();
        for (ProgramEnd end : c.noted)
            NoteProgramEnd(end);
        EXPECT_EQ(c.exitCode, ExitCodeOf(NotedProgramEnd()));
        // The mapping must also run backwards: each listed code gives back the end it came from.
        EXPECT_EQ(NotedProgramEnd(), ProgramEndOfExitCode(c.exitCode));
    }
    // A code outside the table, such as 18, is read as a failure.
    EXPECT_EQ(ProgramEnd::Failed, ProgramEndOfExitCode(18));
    ForgetProgramEnd();
}

TEST_F(RestartStepTest, ToolThatIsMissingIsReportedAndTheRestartGoesOn)
{
    // The Quanta switch chooses PRIOC.EXE, deleted here, so the step must try to run a tool that
    // is not there.
    DeleteFileW((cd.path() + L"\\BIN\\PRIOC.EXE").c_str());
    SetSwitches(Quanta);
    app.m_nOSType = OSWinXP;
    app.m_nBootDevice = BootDeviceDiskette;
    app.m_nRestartMode = RestartRequested;
    // Without the console launcher the system itself reports the missing program.
    DeleteFileW((cd / L"SHELLRUN.EXE").c_str());
    ScriptedMessageBox boxes;
    RestartStep(app, app, app, app);
    ASSERT_EQ(1u, boxes.shown().size());
    // find returning 0 checks only the message's start; whatever follows the blank line comes from
    // the system.
    EXPECT_EQ(0u, boxes.shown()[0].text.find(L"Error executing:\nPRIOC.EXE\n\n"));
    EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_exitRequests);
}

// Run in a child process: the privilege cannot be given back to the token once removed.
TEST_F(RestartStepTest, WithoutTheRightToChangeFirmwareSettingsTheUserRestartsByHand)
{
    // The block's own checks are folded into two flags, printed to stderr and turned into the exit
    // code that EXPECT_EXIT matches. On XP without the privilege, the step shows
    // IDS_BOOT_DEVICE_FAILED as a warning, makes no request and runs no tool. On Windows 98 the
    // same recorder still holds one box, so no new message appears, and one tool line and one
    // reboot follow.
    EXPECT_EXIT(
        {
            SetSwitches(NoSci);
            app.m_nBootDevice = BootDeviceDiskette;
            app.m_nRestartMode = RestartRequested;
            RemovePrivilege(L"SeSystemEnvironmentPrivilege");
            ScriptedMessageBox boxes;
            app.m_nOSType = OSWinXP;
            RestartStep(app, app, app, app);
            bool refused = boxes.shown().size() == 1 &&
                           boxes.shown()[0].text == ResourceString(IDS_BOOT_DEVICE_FAILED) &&
                           boxes.shown()[0].icon() == MB_ICONWARNING && g_exitRequests.empty() &&
                           CdToolsLogLines().empty();
            // Windows 98 knows no such right: the boot device is set and the restart made.
            app.m_nOSType = OSWin98;
            RestartStep(app, app, app, app);
            bool restarted = boxes.shown().size() == 1 && g_exitRequests == std::vector<UINT>{EWX_REBOOT} &&
                             CdToolsLogLines().size() == 1;
            fprintf(stderr, "refused %d, restarted %d\n", refused, restarted);
            exit(refused && restarted ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "refused 1, restarted 1");
}

} // namespace
