/*
 * Checks the batch script that WriteCopyInstallScript writes to C:\KTLXTMP\COPYINST32.BAT. Each
 * scenario fills a catalogue, calls the writer and compares the whole UTF-16 file text with an
 * expected string joined from fixed fragments. StepDispatch, Step and StepsEnd rebuild the stepped
 * part, so the expected text follows the step count and each step's values. The scenarios vary
 * bitness (0 or 32), custom mode and the catalogue's content. A second test checks that bitness 16
 * gives 0 and no file. Because the match is exact, the fragments must stay in the order the script
 * writes them.
 */
#include "scripts/copy_install_script.h"
#include "script_test_support.h"
#include "support/test_files.h"

#include <windows.h>

namespace {

// Both tests delete this path before writing, so a file left by an earlier scenario cannot pass
// the comparison.
const wchar_t kScript[] = L"C:\\KTLXTMP\\COPYINST32.BAT";

// Every item added here is selected (MinimumSelected) and has ManualDisk "1". Callers change other
// fields through the returned reference.
CInstallObject& AddChosen(CInstallObjectArray& c, const wchar_t* title, int level, const wchar_t* autoPath,
                          const wchar_t* autoCommand)
{
    return AddItem(c, [&](CInstallObject& i) {
        i.Title = title;
        i.Level = level;
        i.AutoPath = autoPath;
        i.AutoCommand = autoCommand;
        i.ManualDisk = L"1";
        i.MinimumSelected = true;
    });
}

// The expected step for this item shows WINXP and its manual command in the autopath and
// autocommand slots, with manualpath and manualcommand empty.
CInstallObject& AddOperatingSystem(CInstallObjectArray& c, const wchar_t* manualCommand)
{
    return AddItem(c, [&](CInstallObject& i) {
        i.Title = L"Windows XP";
        i.OS = true;
        i.Factory = true;
        i.Reboot = RebootBoth;
        i.ManualPath = L"WINXP";
        i.ManualCommand = manualCommand;
    });
}

// Early items of every kind, later items on disks 1, 2, a disk that reads 0 and a large disk number,
// tools and stages.
void FillSixteenBitCatalogue(CInstallObjectArray& c)
{
    // InstallStart "5" splits the items: selected ones below Level 5 become steps, and those at 5
    // and above are copied. For example, A (Level 5) is copied, while B, C and D (Levels 2, 2 and
    // 1) are steps.
    c.InstallVersion = L"1.07";
    c.InstallStart = L"5";
    c.TempInstallPath = L"C:\\T";
    c.PreInstallPath = L"PRE";
    c.PreInstallCommand = L"PRE.BAT";
    c.PreInstallFiles = {L"P1.EXE", L"P2.EXE"};
    c.PostInstallPath = L"POST";
    CInstallObject& a = AddChosen(c, L"App A", 5, L"APPA", L"SETUP.BAT");
    // The lower-case "setup.bat" repeats SETUP.BAT, and the expected copies hold it only once.
    a.AutoFiles = {L"SETUP.BAT", L"SUB\\DATA.CAB", L"setup.bat"};
    a.AutoDisk = L"1";
    // The "TOOLS" folder in this tool name becomes the md C:\T\TOOLS line and the TOOLS\*.* copy.
    a.AutoToolName = L"TOOLS\\T.EXE";
    CInstallObject& b = AddChosen(c, L"Driver B", 2, L"DRVB", L"INST.BAT");
    b.Models = {L"N20A", L"N20B"};
    b.Reboot = RebootAfter;
    b.Detect = DetectModeStatic;
    b.DetectCommand = L"DET.BAT";
    b.ManualPath = L"DRVB";
    b.ManualCommand = L"SETUP.EXE";
    AddOperatingSystem(c, L"OSINST.BAT");
    CInstallObject& cc = AddChosen(c, L"Driver C", 2, L"DRVC", L"RUN");
    cc.Reboot = RebootBefore;
    cc.Detect = DetectModeDynamic;
    AddChosen(c, L"Early D", 1, L"", L"EARLY.EXE");
    CInstallObject& e = AddChosen(c, L"App E", 7, L"APPE", L"GO.BAT");
    // A lone backslash as the file list makes the expected script xcopy the whole APPE folder with
    // /e instead of copying single files.
    e.AutoFiles = {L"\\"};
    e.ManualDisk = L"2";
    e.AutoToolName = L"T2.EXE";
    CInstallObject& f = AddChosen(c, L"App F", 8, L"APPF", L"F.BAT");
    // F has no AutoDisk. The expected script makes its folder but never copies F.DAT.
    f.AutoFiles = {L"F.DAT"};
    CInstallObject& g = AddChosen(c, L"Not chosen", 1, L"NOTCHOSEN", L"X.BAT");
    // This item is unselected, so NOTCHOSEN appears in neither the steps nor the md lines.
    g.MinimumSelected = false;
    // A disk label that reads as a large number, and a tool in the tool path's root.
    CInstallObject& h = AddChosen(c, L"App H", 9, L"APPH", L"H.BAT");
    h.AutoFiles = {L"H.DAT"};
    h.AutoDisk = L"2000000000";
    h.AutoToolName = L"\\ROOT.EXE";
}

// Written after the steps, this empties auto and every variable a step sets before the copy part
// runs.
const wchar_t kClearStepVariables[] =
    L"@set sseq=\r\n"
    L"@set auto=\r\n"
    L"@set cmodels=\r\n"
    L"@set reboot=\r\n"
    L"@set detect=\r\n"
    L"@set detectcommand=\r\n"
    L"@set autopath=\r\n"
    L"@set autocommand=\r\n"
    L"@set manualpath=\r\n"
    L"@set manualcommand=\r\n"
    L"\r\n";

// Install program files go to TempInstallPath. The optional ones are guarded by "if exist" so that
// a missing file does not stop the script.
const wchar_t kProgramCopies[] =
    L"copy %CDDRV%\\install.exe C:\\T /y\r\n"
    L"copy %CDDRV%\\install.hlp C:\\T /y\r\n"
    L"if exist %CDDRV%\\qfwcore.sys copy %CDDRV%\\qfwcore.sys C:\\T /y\r\n"
    L"if exist %CDDRV%\\qfwcore.vxd copy %CDDRV%\\qfwcore.vxd C:\\T /y\r\n"
    L"if exist %CDDRV%\\shellrun.exe copy %CDDRV%\\shellrun.exe C:\\T /y\r\n";
// The custom-mode scenario leaves this out, together with the %1 catalogue copy.
const wchar_t kCatalogueCopy[] = L"copy %CDDRV%\\install.ini C:\\T /y\r\n";
const wchar_t kNetworkCopies[] =
    L"if exist %CDDRV%\\lanprep.exe copy %CDDRV%\\lanprep.exe C:\\T /y\r\n"
    L"if exist %CDDRV%\\lanprep.hlp copy %CDDRV%\\lanprep.hlp C:\\T /y\r\n";
// In the 32-bit output this same line appears prefixed with rem.
const wchar_t kNetworkConfig16[] = L"if exist %CDDRV%\\lanprep.ini copy %CDDRV%\\lanprep.ini C:\\T /y\r\n";
// Because this comes after the CD copy, an install.ini beside the script's argument replaces the
// CD one.
const wchar_t kArgumentCatalogueCopy[] = L"if exist %1\\install.ini copy %1\\install.ini C:\\T /y\r\n";
// The 32-bit script copies setup32.bat here instead.
const wchar_t kSetupBatch16[] = L"if exist %CDDRV%\\auto1\\setup.bat copy %CDDRV%\\auto1\\setup.bat %RDRV% /y\r\n";
const wchar_t kBootFiles[] =
    L"if exist %CDDRV%\\auto1\\qbootk.sys copy %CDDRV%\\auto1\\qbootk.sys C:\\T\\auto1 /y\r\n"
    L"if exist %CDDRV%\\disk.1 copy %CDDRV%\\disk.1 C:\\T /y\r\n";

// The stepped script's dispatch: the step counter `stepc` read into sseq, then a jump to step
// 1 to `steps`.
std::wstring StepDispatch(const std::wstring& stepc, int steps)
{
    // Each "if errorlevel n" is true for any level of at least n, so the last true line wins and
    // sseq ends at the counter's value. For example, with steps 4 and a counter of 3, sseq is 3.
    // Level 0 has no goto, so control falls into step 1.
    std::wstring text = stepc + L" -chkn 1\r\n";
    for (int n = 0; n <= steps; ++n)
        text += L"if errorlevel " + std::to_wstring(n) + L"  set sseq=" + std::to_wstring(n) + L"\r\n";
    // The counter is reset to 0 before the jump.
    text += stepc + L" -setn 1 0\r\n";
    for (int n = 1; n <= steps; ++n)
        text += L"if %sseq%==" + std::to_wstring(n) + L" goto SSeq" + std::to_wstring(n) + L"\r\n";
    return text;
}

// The variables of one step, in the order the script sets them.
struct StepValues {
    const wchar_t* cmodels;
    const wchar_t* reboot;
    const wchar_t* detect;
    const wchar_t* detectCommand;
    const wchar_t* autoPath;
    const wchar_t* autoCommand;
    const wchar_t* manualPath;
    const wchar_t* manualCommand;
};

// Step `n`: its variables set, then the common install batch called.
std::wstring Step(int n, const StepValues& v, const wchar_t* installBatch)
{
    // Each step sets sseq to its own number again, then calls the install batch (ccom for the
    // 16-bit script, ccom32 for WinPE).
    return L"\r\n:Sseq" + std::to_wstring(n) + L"\r\n@set sseq=" + std::to_wstring(n) + L"\r\n" +
           L"@set cmodels=" + v.cmodels + L"\r\n@set reboot=" + v.reboot + L"\r\n@set detect=" + v.detect +
           L"\r\n@set detectcommand=" + v.detectCommand + L"\r\n@set autopath=" + v.autoPath +
           L"\r\n@set autocommand=" + v.autoCommand + L"\r\n@set manualpath=" + v.manualPath +
           L"\r\n@set manualcommand=" + v.manualCommand + L"\r\ncall " + installBatch + L"\r\n";
}

// The last step falls through to :End, where the counter is reset.
std::wstring StepsEnd(const std::wstring& stepc) { return L"\r\n:End\r\n" + stepc + L" -rstn 1 0\r\n"; }

// There are four steps: the OS item first, then D (Level 1), then B and C (Level 2) in the order
// they were added. B's models are quoted and joined by a space, and the reboot modes become both,
// after, before or no.
const std::wstring kSixteenBitStepped =
    Join({L"@echo off\r\n"
          L"if .%TOOLPATH%==. set TOOLPATH=%CDDRV%\r\n"
          L"if .%auto%==. set auto=true\r\n",
          StepDispatch(L"stepc", 4),
          Step(1, {L"", L"both", L"no", L"", L"WINXP", L"OSINST.BAT", L"", L""}, L"ccom"),
          Step(2, {L"", L"no", L"no", L"", L"", L"EARLY.EXE", L"", L""}, L"ccom"),
          Step(3, {L"\"N20A\" \"N20B\"", L"after", L"static", L"DET.BAT", L"DRVB", L"INST.BAT", L"DRVB", L"SETUP.EXE"},
               L"ccom"),
          Step(4, {L"", L"before", L"dynamic", L"", L"DRVC", L"RUN", L"", L""}, L"ccom"), StepsEnd(L"stepc")});

// Folders come first: each copied item's path and subpaths, the tool folder, then the pre- and
// post-install folders.
const wchar_t kSixteenBitCopies[] =
    L"echo Copying install files...\r\n"
    L"if not exist \"C:\\T\\*.*\" md \"C:\\T\"\r\n"
    L"md C:\\T\\APPA\r\n"
    L"md C:\\T\\APPA\\SUB\r\n"
    L"md C:\\T\\TOOLS\r\n"
    L"md C:\\T\\APPE\r\n"
    L"md C:\\T\\APPF\r\n"
    L"md C:\\T\\APPH\r\n"
    L"md C:\\T\\PRE\r\n"
    L"md C:\\T\\POST\r\n";

// The tool copies follow the tool names: TOOLS\T.EXE gives TOOLS\*.*, T2.EXE gives the root, and
// \ROOT.EXE gives the doubled backslash. The progress count ends at 4 of 5.
const wchar_t kSixteenBitFiles[] =
    L"if exist %CDDRV%\\PRE\\P1.EXE copy %CDDRV%\\PRE\\P1.EXE C:\\T\\PRE /y\r\n"
    L"if exist %CDDRV%\\PRE\\P2.EXE copy %CDDRV%\\PRE\\P2.EXE C:\\T\\PRE /y\r\n"
    L"copy %TOOLPATH%\\TOOLS\\*.* C:\\T\\TOOLS\\*.* /y > nul\r\n"
    L"copy %TOOLPATH%\\*.* C:\\T\\*.* /y > nul\r\n"
    L"copy %TOOLPATH%\\\\*.* C:\\T\\\\*.* /y > nul\r\n"
    L"copy %CDDRV%\\APPA\\SETUP.BAT C:\\T\\APPA\\SETUP.BAT /y > nul\r\n"
    L"echo 1 of 5 items copied\r\n"
    L"copy %CDDRV%\\APPA\\SUB\\DATA.CAB C:\\T\\APPA\\SUB\\DATA.CAB /y > nul\r\n"
    L"echo 2 of 5 items copied\r\n"
    L":Insert2\r\n"
    L"xcopy %CDDRV%\\APPE\\*.* C:\\T\\APPE\\*.* /e /y\r\n"
    L"echo 3 of 5 items copied\r\n"
    L":Insert4\r\n"
    L"copy %CDDRV%\\APPH\\H.DAT C:\\T\\APPH\\H.DAT /y > nul\r\n"
    L"echo 4 of 5 items copied\r\n"
    L":Insert5\r\n";

// The WinPE header replaces "@echo off" alone. It fixes drive letters, loads the environment and
// extends PATH before the same TOOLPATH default.
const wchar_t kWinPEHeader[] =
    L"@echo off\r\n"
    L"\r\nset FDIMG=A:\r\n"
    L"\r\nset RMDRIVE=Z:\r\n"
    L"\r\nset CDDRV=%SystemDrive%\r\n"
    L"\r\n@rem\r\n@rem Get env\r\n@rem\r\ncall %RMDRIVE%\\bin\\cenv32\r\n"
    L"\r\nset WR_STEPC.DB=0\r\n"
    L"\r\n@rem\r\n@rem set path\r\n"
    L"\r\nPATH=%path%;%SYSDRIVE%;%SYSDRIVE%BIN;Z:;Z:\\I386\\SYSTEM32;Z:\\BIN\r\n"
    L"if .%TOOLPATH%==. set TOOLPATH=%CDDRV%\r\n";

// The 32-bit steps use stepc32 and ccom32, and their commands are rewritten. For example, RUN
// becomes %RMDRIVE%\base\RUN32, SUB\SETUP.BAT becomes %RMDRIVE%\base\SUB\SETUP32.BAT, and
// RebootYes reads "yes".
const std::wstring kWinPESteps =
    Join({L"if .%auto%==. set auto=true\r\n", StepDispatch(L"stepc32", 2),
          Step(1, {L"", L"both", L"no", L"", L"WINXP", L"%RMDRIVE%\\base\\RUN32", L"", L""}, L"ccom32"),
          Step(2, {L"\"N20A\"", L"yes", L"static", L"DET.BAT", L"APP", L"%RMDRIVE%\\base\\SUB\\SETUP32.BAT", L"APP",
                   L"APP.EXE"},
               L"ccom32"),
          StepsEnd(L"stepc32")});

const wchar_t kWinPECopies[] =
    L"echo Copying install files...\r\n"
    L"if not exist \"C:\\T\\*.*\" md \"C:\\T\"\r\n"
    L"md \"C:\\T\\LATER\"\r\n";

// Under WinPE the network configuration copy is written as a rem line, and setup32.bat replaces
// setup.bat.
const wchar_t kWinPEFiles[] =
    L"rem if exist %CDDRV%\\lanprep.ini copy %CDDRV%\\lanprep.ini C:\\T /y\r\n"
    L"if exist %1\\install.ini copy %1\\install.ini C:\\T /y\r\n"
    L"if exist %CDDRV%\\auto1\\setup32.bat copy %CDDRV%\\auto1\\setup32.bat %RDRV% /y\r\n";

// The whole-folder copy here uses the xcopy under %RMDRIVE%\BIN with quoted paths.
const wchar_t kWinPEFolderCopy[] =
    L"%RMDRIVE%\\BIN\\xcopy.exe \"%CDDRV%\\LATER\\*.*\" \"C:\\T\\LATER\\*.*\" /e /y\r\n"
    L"echo 1 of 1 items copied\r\n";

class CopyInstallScript : public ScriptTest {};

} // namespace

TEST_F(CopyInstallScript, WritesTheScriptForEachKindOfCatalogue)
{
    // Bitness 0 expects the 16-bit script and 32 the WinPE one. The fill function runs on a fresh
    // catalogue each time.
    struct Scenario {
        const char* name;
        int bitness;
        bool customMode;
        std::function<void(CInstallObjectArray&)> fill;
        std::wstring expected;
    } scenarios[] = {
        {"16-bit, stepped: steps by Level, copies by disk", 0, false, FillSixteenBitCatalogue,
         Join({kSixteenBitStepped, kClearStepVariables, kSixteenBitCopies, kProgramCopies, kCatalogueCopy,
               kNetworkCopies, kNetworkConfig16, kArgumentCatalogueCopy, kSetupBatch16, kBootFiles,
               kSixteenBitFiles})},
        {"32-bit, stepped: WinPE header and templates, commands rewritten", 32, false,
         [](CInstallObjectArray& c) {
             c.InstallVersion = L"1.10";
             c.InstallStart = L"5";
             c.TempInstallPath = L"C:\\T";
             AddOperatingSystem(c, L"RUN").Reboot = RebootBoth;
             CInstallObject& app = AddChosen(c, L"App", 1, L"APP", L"SUB\\SETUP.BAT");
             app.Models = {L"N20A"};
             app.Reboot = RebootYes;
             app.Detect = DetectModeStatic;
             app.DetectCommand = L"DET.BAT";
             app.ManualPath = L"APP";
             app.ManualCommand = L"APP.EXE";
             CInstallObject& later = AddChosen(c, L"Later", 5, L"LATER", L"L.BAT");
             later.AutoFiles = {L"\\"};
             later.AutoDisk = L"1";
         },
         Join({kWinPEHeader, kWinPESteps, kClearStepVariables, kWinPECopies, kProgramCopies, kCatalogueCopy,
               kNetworkCopies, kWinPEFiles, kBootFiles, kWinPEFolderCopy})},
        {"custom mode, version 1.06: no steps, early item neither stepped nor copied, no install.ini copies", 0,
         true,
         [](CInstallObjectArray& c) {
             // With version 1.06 and custom mode there are no steps. The Level 1 item is also not
             // copied, and neither install.ini copy nor the variable clearing appears.
             c.InstallVersion = L"1.06";
             c.InstallStart = L"5";
             c.TempInstallPath = L"C:\\T";
             AddChosen(c, L"Early", 1, L"EARLY", L"E.BAT").AutoFiles = {L"E.EXE"};
             CInstallObject& late = AddChosen(c, L"Late", 6, L"LATE", L"L.BAT");
             late.AutoFiles = {L"L.EXE"};
             late.AutoDisk = L"1";
         },
         Join({L"@echo off\r\n"
               L"if .%TOOLPATH%==. set TOOLPATH=%CDDRV%\r\n"
               L"echo Copying install files...\r\n"
               L"if not exist \"C:\\T\\*.*\" md \"C:\\T\"\r\n"
               L"md C:\\T\\LATE\r\n",
               kProgramCopies, kNetworkCopies, kNetworkConfig16, kSetupBatch16, kBootFiles,
               L"copy %CDDRV%\\LATE\\L.EXE C:\\T\\LATE\\L.EXE /y > nul\r\n"
               L"echo 1 of 1 items copied\r\n"})},
        {"stepped without items: one step dispatched, no folders", 0, false,
         [](CInstallObjectArray& c) {
             // With no items and no InstallStart, the dispatch still covers one step, but no Step
             // block follows before :End.
             c.InstallVersion = L"2";
             c.TempInstallPath = L"C:\\T";
         },
         Join({L"@echo off\r\n"
               L"if .%TOOLPATH%==. set TOOLPATH=%CDDRV%\r\n"
               L"if .%auto%==. set auto=true\r\n",
               StepDispatch(L"stepc", 1), StepsEnd(L"stepc"), kClearStepVariables, L"echo Copying install files...\r\n", kProgramCopies, kCatalogueCopy,
               kNetworkCopies, kNetworkConfig16, kArgumentCatalogueCopy, kSetupBatch16, kBootFiles})},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        CInstallObjectArray catalogue;
        s.fill(catalogue);
        DeleteFileW(kScript);
        // The second argument is 0 in every scenario. The writer is expected to return 1 for
        // bitness 0 and 32.
        EXPECT_EQ(1, WriteCopyInstallScript(catalogue, 0, s.bitness, s.customMode));
        EXPECT_EQ(s.expected, Utf16FileText(kScript));
    }
}

TEST_F(CopyInstallScript, OtherBitnessWritesNothing)
{
    CInstallObjectArray catalogue;
    DeleteFileW(kScript);
    // Bitness 16 is neither 0 nor 32, so the writer returns 0 and must not create the file.
    EXPECT_EQ(0, WriteCopyInstallScript(catalogue, 0, 16, false));
    EXPECT_FALSE(PathExists(kScript));
}
