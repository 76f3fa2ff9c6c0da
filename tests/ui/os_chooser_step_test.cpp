// The chooser step of start-up, and the chooser program that the step hands over to.
#include "platform/config_registry.h"
#include "support/saved_config_value.h"
#include "catalogue/mode_flags.h"
#include "engine/process_runner.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "framework/text.h"
#include "platform/os_version.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/start_record.h"
#include "resources/chooser_ids.h"
#include "resources/string_ids.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/window_driver.h"
#include "ui/os_chooser.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <functional>

namespace {

// The chooser's window title as WaitForWindow looks for it, two spaces before the dash included.
const wchar_t kCaption[] = L"Corvane Application and Driver Installer  - Operating Systems";
// These spellings must match the entries of OperatingSystems written in SetUp character for
// character, since chooser names compare exactly.
const wchar_t kXP[] = L"Windows XP";
const wchar_t kSeven[] = L"Windows 7 (32-bit)";

// Gives "(none)" for an absent value, so a value deleted by the code under test can be told from
// one left set to an empty string.
std::wstring ConfigValue(const wchar_t* name)
{
    std::wstring value;
    return ReadConfigValue(name, value) ? value : L"(none)";
}

// The probe leaves its command line in a log when it runs.
class ProbeLog {
public:
    // The variable is set in this process's environment so that a probe started from here can find
    // where to write; the destructor clears it so later runs do not log into this folder.
    ProbeLog() { SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", path().c_str()); }
    ~ProbeLog() { SetEnvironmentVariableW(L"CORVANE_PROBE_LOG", nullptr); }
    std::wstring path() const { return folder_ / L"probe.log"; }
    // What the probe wrote, once it has; empty when it did not run within `timeout`.
    std::wstring WaitForText(DWORD timeout = kDriverTimeout) const
    {
        // The file can appear before the probe has finished writing it, so a short pause comes
        // before the read; a wait that times out goes unchecked and the read decides.
        WaitUntil([&] { return PathExists(path()); }, timeout);
        Sleep(100);
        return Utf16FileText(path());
    }

private:
    TempFolder folder_{L"probe"};
};

// A CD of a two-system set: the catalogue names the CD's system, the set and its labels.
void MakeCD(const std::wstring& root, const std::wstring& thisOS, bool withChooserProgram)
{
    // Failure is ignored, so MakeCD may be called again on a folder that already exists.
    CreateDirectoryW(root.c_str(), nullptr);
    // Both CDs of the set carry the same system list and labels; only ThisOS tells them apart. The
    // text is written in the ANSI code page.
    std::string catalogue = "[System]\r\nThisOS=" + TextToCodePage(CP_ACP, thisOS) +
                            "\r\nOperatingSystems=Windows XP, Windows 7 (32-bit)\r\n"
                            "CDLabels=Corvane XP Applications CD, Corvane Windows 7 Applications CD\r\n";
    WriteFileBytes(root + L"\\INSTALL.INI", catalogue);
    // Starting this CD's INSTALL.EXE runs the probe, which only logs its command line.
    CopyFileW(BuiltProgramPath(L"test_probe.exe").c_str(), (root + L"\\INSTALL.EXE").c_str(), FALSE);
    if (withChooserProgram)
        CopyFileW(BuiltProgramPath(L"ossel.exe").c_str(), (root + L"\\ossel.exe").c_str(), FALSE);
}

// What start-up hands the chooser step once the catalogue is loaded, on the CD `cdRoot`.
struct StepRecords {
    StartRecord start;
    MachineRecord machine;
    OfferRecord offer;
};

// Sets only what these tests vary or check: the CD root, the temporary path, the WinPE flag, and
// an XP machine whose set is declared, which agrees with the ThisOS the fixture writes.
StepRecords Placed(const std::wstring& cdRoot, const std::wstring& tempPath, bool winPE)
{
    StepRecords records;
    records.start.m_strCDRoot = cdRoot;
    // The backslash is added here; the copy test expects the CD root to end up as the folder path
    // without it.
    records.start.m_strTempPath = tempPath + L"\\";
    records.offer.m_catalogue.WINPE = winPE;
    records.machine.m_nOSType = OSWinXP;
    records.machine.m_bOSSetDeclared = true;
    return records;
}

// True means start-up goes on past the step; false means it stops there, as it does after a
// failure, a cancel or the hand-over to the chooser program.
bool RunStep(StepRecords& records)
{
    return RunOSChooserStep(records.start, records.machine, records.offer, L"INSTALL.INI");
}

// SetUp writes the values start-up publishes for a two-system set, with cd_ as AppPath; the
// SavedConfigValue members put the machine's own values back afterwards.
class ChooserStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteConfigValue(L"OperatingSystems", L"Windows XP, Windows 7 (32-bit)");
        WriteConfigValue(L"ThisOS", kXP);
        WriteConfigValue(L"CDLabels", L"Corvane XP Applications CD, Corvane Windows 7 Applications CD");
        WriteConfigValue(L"AppPath", cd_.path());
        // A choice left by another test would be taken without asking, so none is left at the
        // start.
        DeleteConfigValue(L"ReturnedOS");
    }
    // One test sets CBCDMode in the shared mode flags; they go back to defaults so later tests see
    // the plain caption.
    void TearDown() override { Modes() = ModeFlags(); }

    SavedConfigValue appPath_{L"AppPath"}, thisOS_{L"ThisOS"}, systems_{L"OperatingSystems"},
        labels_{L"CDLabels"}, returned_{L"ReturnedOS"};
    // cd_ is the CD as AppPath names it; temp_ is the temporary folder the step copies the chooser
    // program into.
    TempFolder cd_{L"cd"}, temp_{L"temp"};
};

} // namespace

TEST_F(ChooserStep, AChoiceFromAnEarlierRunIsTakenOnceWithoutShowingAnything)
{
    struct Case {
        bool winPE;
        const wchar_t* returned;
        bool goesOn;
        size_t messages;  // an empty choice leads on to the chooser, whose program is missing here
        const wchar_t* left;
    } cases[] = {
        {false, kSeven, true, 0, L"(none)"},
        {true, kXP, true, 0, L"(none)"},
        {false, L"", false, 1, L""},
    };
    // The first two cases take a non-empty choice, with and without WinPE and whichever system it
    // names, and delete it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.winPE ? "WinPE " : "") + TextToCodePage(CP_ACP, c.returned));
        WriteConfigValue(L"ReturnedOS", c.returned);
        StepRecords step = Placed(cd_.path(), temp_.path(), c.winPE);
        ScriptedMessageBox boxes;
        bool chooserShown = false;
        bool goesOn = false;
        {
            // Should the chooser open after all, it is cancelled so that the test can end.
            UserSession user([&] {
                // A wait of 1.5 s bounds each case, since no chooser coming up is the expected
                // path.
                HWND window = WaitForWindow(kCaption, 1500);
                chooserShown = window != nullptr;
                if (window)
                    PressButton(window, IDCANCEL);
            });
            // The session ends with the block, before its flag is read below.
            goesOn = RunStep(step);
        }
        EXPECT_EQ(c.goesOn, goesOn);
        EXPECT_FALSE(chooserShown);
        EXPECT_EQ(c.messages, boxes.shown().size());
        // The empty value is left in place rather than deleted, so the check reads an empty
        // string, not "(none)".
        EXPECT_EQ(c.left, ConfigValue(L"ReturnedOS"));
        if (c.goesOn) {
            // A choice taken leaves the CD root where it was.
            EXPECT_EQ(cd_.path(), step.start.m_strCDRoot);
        }
    }
}

TEST_F(ChooserStep, UnderWinPEThisProgramAsksAndGoesOnOnlyWithAChoice)
{
    // In CBCD mode the caption names the CBCD product title instead of the plain one.
    const std::wstring cbcdCaption = Format(ResourceString(IDS_OSSEL_CAPTION), ResourceString(IDS_APP_TITLE_CTO_CBCD));
    struct Case {
        const char* what;
        bool cbcd;
        int button;
        bool goesOn;
    } cases[] = {
        {"OK", false, IDOK, true},
        {"Cancel", false, IDCANCEL, false},
        {"OK in CBCD mode", true, IDOK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every case, since the flags are reset only in TearDown, after the whole loop.
        Modes().CBCDMode = c.cbcd;
        StepRecords step = Placed(cd_.path(), temp_.path(), true);
        bool goesOn = false;
        {
            UserSession user([&] {
                HWND window = WaitForWindow(c.cbcd ? cbcdCaption : kCaption);
                // A failed assertion here only returns from the lambda.
                ASSERT_TRUE(window);
                EXPECT_EQ(Format(ResourceString(IDS_OSSEL_INTRO),
                                 ResourceString(c.cbcd ? IDS_APP_TITLE_CTO_CBCD : IDS_APP_TITLE)),
                          ControlText(window, IDC_OSSEL_INTRO));
                ASSERT_TRUE(PressButton(window, c.button));
                EXPECT_TRUE(WaitForWindowGone(window));
            });
            goesOn = RunStep(step);
        }
        EXPECT_EQ(c.goesOn, goesOn);
        // The step itself removes the value, after OK and after Cancel alike.
        EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS")) << "taken by the step";
        EXPECT_EQ(cd_.path(), step.start.m_strCDRoot);
    }
}

TEST_F(ChooserStep, WithoutWinPETheChooserProgramRunsFromACopyInTheTemporaryFolder)
{
    ProbeLog log;
    // A read-only chooser program on the CD, as a pressed CD would carry it; the probe takes its
    // name so running it only logs.
    CopyFileW(BuiltProgramPath(L"test_probe.exe").c_str(), (cd_ / L"ossel.exe").c_str(), FALSE);
    SetFileAttributesW((cd_ / L"ossel.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    StepRecords step = Placed(cd_.path(), temp_.path(), false);
    ScriptedMessageBox boxes;
    // The step starts the chooser program and stops start-up, so it returns false with no message.
    EXPECT_FALSE(RunStep(step));
    std::wstring copy = temp_ / L"osapply.exe";
    // The probe writes its command line and a newline: only the quoted path of the copy, with no
    // arguments.
    EXPECT_EQ(Format(L"\"%s\"\n", copy), log.WaitForText());
    EXPECT_TRUE(boxes.shown().empty());
    DWORD attributes = GetFileAttributesW(copy.c_str());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_READONLY) << "copied from a CD, made writable";
    // After the hand-over the CD root points at the temporary folder, where the chooser now runs.
    EXPECT_EQ(temp_.path(), step.start.m_strCDRoot);
    // Read-only files cannot be deleted, so the attribute is cleared before the fixture's folders
    // are removed.
    SetFileAttributesW((cd_ / L"ossel.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ChooserStep, AChooserProgramMissingOnTheCDIsReportedAndAnOldCopyNotRun)
{
    ProbeLog log;
    // An osapply.exe from an earlier run sits in the temporary folder while cd_ has no ossel.exe.
    std::wstring copy = temp_ / L"osapply.exe";
    CopyFileW(BuiltProgramPath(L"test_probe.exe").c_str(), copy.c_str(), FALSE);
    StepRecords step = Placed(cd_.path(), temp_.path(), false);
    ScriptedMessageBox boxes;
    EXPECT_FALSE(RunStep(step));
    ASSERT_EQ(1u, boxes.shown().size());
    // The step gives the runner no title to name.
    EXPECT_EQ(Format(ResourceString(IDS_EXECUTE_FAILED), L"", SystemErrorText(ERROR_FILE_NOT_FOUND)),
              boxes.shown()[0].text);
    // A warning icon, not an error one.
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.shown()[0].icon());
    // The old copy is deleted rather than run.
    EXPECT_FALSE(FileExists(copy));
    // A second is enough for a started probe to log; an empty text shows nothing ran.
    EXPECT_EQ(L"", log.WaitForText(1000));
}

// The chooser program as the user meets it: the CD in the drive is the XP one, the user wants
// Windows 7, changes the CD, and the installer on the new CD starts to take the choice.
TEST_F(ChooserStep, TheChooserProgramWaitsForTheChosenCDAndStartsItsInstaller)
{
    ProbeLog log;
    // The folder serves as the drive; its first character is the letter of the volume holding it,
    // used in the device messages below.
    const std::wstring drive = cd_ / L"drive";
    MakeCD(drive, kXP, true);
    WriteConfigValue(L"AppPath", drive);
    std::wstring program = temp_ / L"osapply.exe";
    // The chooser runs from a copy named as the step names it, while AppPath points it at the CD.
    CopyFileW(BuiltProgramPath(L"ossel.exe").c_str(), program.c_str(), FALSE);

    StartedProgram chooser(L"\"" + program + L"\"");
    ASSERT_TRUE(chooser.started());
    HWND window = WaitForWindow(kCaption);
    ASSERT_TRUE(window);
    EXPECT_EQ(L"Corvane XP Applications CD is in the drive. Click OK to continue.",
              ControlText(window, IDC_OSSEL_STATUS));
    // The first radio is Windows 7, since names are sorted before display and '7' sorts before
    // 'X'.
    ASSERT_TRUE(PressButton(window, IDC_OSSEL_FIRST_RADIO));
    EXPECT_TRUE(WaitUntil([&] {
        return ControlText(window, IDC_OSSEL_STATUS) == L"Please insert Corvane Windows 7 Applications CD to continue.";
    }));
    EXPECT_FALSE(ControlEnabled(window, IDOK));

    // The CD change, as the system reports it to every window.
    DEV_BROADCAST_VOLUME volume = {sizeof(volume), DBT_DEVTYP_VOLUME, 0, 1u << (towupper(drive[0]) - L'A'),
                                   DBTF_MEDIA};
    // The unit mask sent has the one bit of that letter, bit 2 for C; moving the folder away
    // leaves the drive without the XP catalogue, as an ejected CD would.
    MoveFileW(drive.c_str(), (cd_ / L"xp").c_str());
    // SendMessage returns only once the window has handled the change, so the status can be read
    // at once.
    SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    EXPECT_EQ(L"Removed Corvane XP Applications CD ...", ControlText(window, IDC_OSSEL_STATUS));
    EXPECT_FALSE(ControlEnabled(window, IDC_OSSEL_FIRST_RADIO));
    // The new CD carries the Windows 7 catalogue, matching the choice.
    MakeCD(drive, kSeven, true);
    SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    EXPECT_EQ(L"Corvane Windows 7 Applications CD is in the drive. Click OK to continue.",
              ControlText(window, IDC_OSSEL_STATUS));
    EXPECT_TRUE(SaveScreenshotWhenPainted(window, L"ossel_changed_cd"));
    ASSERT_TRUE(PressButton(window, IDOK));

    // Exit code 0 after OK, with the choice written and the new CD's installer started.
    EXPECT_EQ(std::optional<DWORD>(0), chooser.WaitForExit());
    EXPECT_EQ(kSeven, ConfigValue(L"ReturnedOS"));
    // The installer is started from the drive path, the path quoted and no arguments given.
    EXPECT_EQ(L"\"" + drive + L"\\INSTALL.EXE\"\n", log.WaitForText());
}

TEST_F(ChooserStep, TheChooserProgramNamesTheCDsProductAndCancelLeavesNothingBehind)
{
    ProbeLog log;
    SavedConfigValue cdRoot(L"CDRoot");
    const std::wstring drive = cd_ / L"drive";
    MakeCD(drive, kXP, true);
    std::string catalogue = ReadFileBytes(drive + L"\\INSTALL.INI");
    // SupportCBCD in the CD's catalogue makes the chooser put the CBCD title in its caption.
    WriteFileBytes(drive + L"\\INSTALL.INI", catalogue + "SupportCBCD=1\r\n");
    WriteConfigValue(L"AppPath", drive);
    WriteConfigValue(L"CDRoot", drive);
    WriteConfigValue(L"ReturnedOS", kSeven);  // left over
    // Run from the build folder directly; it finds the CD through AppPath.
    StartedProgram chooser(L"\"" + BuiltProgramPath(L"ossel.exe") + L"\"");
    HWND window = WaitForWindow(Format(ResourceString(IDS_OSSEL_CAPTION), ResourceString(IDS_APP_TITLE_CTO_CBCD)));
    ASSERT_TRUE(window);
    ASSERT_TRUE(PressButton(window, IDCANCEL));
    EXPECT_EQ(std::optional<DWORD>(0), chooser.WaitForExit());
    EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
    // Cancel removes both the left-over choice and the CD root.
    EXPECT_EQ(L"(none)", ConfigValue(L"CDRoot"));
    EXPECT_EQ(L"", log.WaitForText(1000)) << "no installer started";
}

// OK with no installer to start: the failure is told, and neither the choice nor the CD root
// is left for a later start to act on.
TEST_F(ChooserStep, AChoiceTheChooserProgramCannotHandOnIsNotLeftBehind)
{
    SavedConfigValue cdRoot(L"CDRoot");
    const std::wstring drive = cd_ / L"drive";
    MakeCD(drive, kXP, true);
    // The installer is removed so OK has nothing to start.
    DeleteFileW((drive + L"\\INSTALL.EXE").c_str());
    WriteConfigValue(L"AppPath", drive);
    WriteConfigValue(L"CDRoot", drive);
    StartedProgram chooser(L"\"" + BuiltProgramPath(L"ossel.exe") + L"\"");
    HWND window = WaitForWindow(kCaption);
    ASSERT_TRUE(window);
    ASSERT_TRUE(PressButton(window, IDOK));
    // The failure box is answered so the program can go on to exit.
    MessageBoxView failure = AnswerMessageBox(L"Error executing:", IDOK);
    ASSERT_TRUE(failure.window) << "the failed start is not told";
    EXPECT_NE(std::wstring::npos, failure.text.find(drive + L"\\INSTALL.EXE")) << TextToCodePage(CP_ACP, failure.text);
    // The program still exits with 0 after the failed start.
    EXPECT_EQ(std::optional<DWORD>(0), chooser.WaitForExit());
    EXPECT_EQ(L"(none)", ConfigValue(L"ReturnedOS"));
    EXPECT_EQ(L"(none)", ConfigValue(L"CDRoot"));
}
