#include "app/resume_check.h"
#include "catalogue/mode_flags.h"
#include "scripts/catalogue_writer.h"
#include "script_test_support.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <windows.h>
#include <dlgs.h>

namespace {

// A catalogue with every [SYSTEM] value set; items as each scenario needs them.
void FillSystem(CInstallObjectArray& c)
{
    c.InstallVersion = L"1.07";
    c.InstallStart = L"5";
    c.Version = L"2.1";
    c.ModelName = L"Corvane N20";
    c.ModelID = {L"N20A", L"N20B"};
    c.Production = true;
    c.AutoAppsInstall = true;
    c.CustomSystemInstall = true;
    c.Partitions = 2;
    c.Inventec = true;
    c.WINPE = true;
    c.SupportSilent = true;
    c.InstallFromDriveC = true;
    c.TempInstallPath = L"C:\\TMPINST";
    c.BootCDDisk = L"CD1";
    c.BootCDPath = L"BOOT";
    c.BootCDCommand = L"BOOTCD.BAT";
    c.DisablePartition = L"yes";
    c.BootCDFiles = {L"A.SYS", L"B.SYS"};
    c.BootCDDevice = true;
    c.BootDisketteDisk = L"1";
    c.BootDiskettePath = L"FLOPPY";
    c.BootDisketteCommand = L"FD.BAT";
    c.BootDisketteFiles = {L"FD.SYS"};
    c.MakeDisketteCommand = L"FLOPPREP.EXE";
    c.PreInstallDisk = L"1";
    c.PreInstallPath = L"PRE";
    c.PreInstallCommand = L"PRE.BAT";
    c.PreInstallFiles = {L"P1.EXE"};
    c.PostInstallPath = L"POST";
}

void AddAlpha(CInstallObjectArray& c, bool selected)
{
    AddItem(c, [&](CInstallObject& i) {
        i.SectionName = L"ALPHA";
        i.Title = L"Alpha Tool";
        i.Version = L"1.2";
        i.PartNumber = L"P-100";
        i.Description = L"First line\r\nSecond line";
        i.Models = {L"N20A"};
        i.Level = 3;
        i.LevelName = L"Drivers";
        i.Category = L"Audio";
        i.OSType = L"Windows XP";
        i.Corvane = true;
        i.Minimum = true;
        i.Visible = true;
        i.Reboot = RebootAfter;
        i.Detect = DetectModeStatic;
        i.DetectCommand = L"DET.BAT";
        i.AutoToolName = L"TOOLS\\T.EXE";
        i.AutoToolVersion = L"1.0";
        i.AutoDisk = L"1";
        i.AutoPath = L"ALPHA";
        i.AutoCommand = L"SETUP.BAT";
        i.AutoFiles = {L"SETUP.BAT", L"DATA\\A.DAT"};
        i.ManualDisk = L"1";
        i.ManualPath = L"ALPHA";
        i.ManualCommand = L"SETUP.EXE";
        i.ManualArguments = L"/s";
        i.Destination = L"U";
        i.CTOPartNumber = L"X1";
        i.MinimumSelected = selected;
    });
}

void AddBeta(CInstallObjectArray& c, bool selected, bool factory)
{
    AddItem(c, [&](CInstallObject& i) {
        i.Title = L"Beta";
        i.Level = -2;
        i.Factory = factory;
        i.Reboot = RebootShutdown;
        i.Detect = DetectModeDynamic;
        i.ManualDisk = L"1";
        i.ManualPath = L"BETA";
        i.ManualCommand = L"B.EXE";
        i.MinimumSelected = selected;
    });
}

void AddOperatingSystem(CInstallObjectArray& c)
{
    AddItem(c, [](CInstallObject& i) {
        i.Title = L"Windows XP";
        i.OS = true;
        i.OSType = L"Windows XP";
        i.Factory = true;
        i.Visible = false;
        i.Reboot = RebootYes;
        i.ManualDisk = L"2";
        i.ManualPath = L"OS";
        i.ManualCommand = L"OSINST.BAT";
    });
}

const wchar_t kFullSystem[] =
    L"[System]\r\n"
    L"InstallVersion=1.07\r\n"
    L"InstallStart=5\r\n"
    L"Version=2.1\r\n"
    L"ModelName=Corvane N20\r\n"
    L"ModelID=N20A,N20B\r\n"
    L"Production=1\r\n"
    L"AutoAppsInstall=1\r\n"
    L"CustomSystemInstall=1\r\n"
    L"OSReinstall=0\r\n"
    L"Partitions=2\r\n"
    L"Inventec=1\r\n"
    L"InstallFromDriveC=1\r\n"
    L"WINPE=1\r\n";

const wchar_t kFullStages[] =
    L"TempInstallPath=C:\\TMPINST\r\n"
    L"BootCDDisk=CD1\r\n"
    L"BootCDPath=BOOT\r\n"
    L"BootCDCommand=BOOTCD.BAT\r\n"
    L"BootCDFiles=A.SYS,B.SYS\r\n"
    L"BootCDDevice=1\r\n"
    L"BootDisketteDisk=1\r\n"
    L"BootDiskettePath=FLOPPY\r\n"
    L"BootDisketteCommand=FD.BAT\r\n"
    L"BootDisketteFiles=FD.SYS\r\n"
    L"MakeDisketteDisk=\r\n"
    L"MakeDiskettePath=\r\n"
    L"MakeDisketteCommand=FLOPPREP.EXE\r\n"
    L"MakeDisketteFiles=\r\n"
    L"PreInstallDisk=1\r\n"
    L"PreInstallPath=PRE\r\n"
    L"PreInstallCommand=PRE.BAT\r\n"
    L"PreInstallFiles=P1.EXE\r\n"
    L"PostInstallDisk=\r\n"
    L"PostInstallPath=POST\r\n"
    L"PostInstallCommand=\r\n"
    L"PostInstallFiles=\r\n";

const wchar_t kAlphaHead[] =
    L"Title=Alpha Tool\r\n"
    L"Version=1.2\r\n"
    L"PartNumber=P-100\r\n"
    L"DescriptionFile=\r\n";
const wchar_t kAlphaDescription[] = L"Description=First line%Second line\r\n";
const wchar_t kAlphaTail[] =
    L"Dependencies=\r\n"
    L"Exclusions=\r\n"
    L"Models=N20A\r\n"
    L"OS=0\r\n"
    L"Level=3\r\n"
    L"LevelName=Drivers\r\n"
    L"Category=Audio\r\n"
    L"OSType=Windows XP\r\n"
    L"Corvane=1\r\n"
    L"Factory=1\r\n"
    L"Minimum=1\r\n"
    L"Visible=1\r\n"
    L"Reboot=after\r\n"
    L"Detect=static\r\n"
    L"DetectCommand=DET.BAT\r\n"
    L"AutoToolName=TOOLS\\T.EXE\r\n"
    L"AutoToolVersion=1.0\r\n"
    L"AutoDisk=1\r\n"
    L"AutoPath=ALPHA\r\n"
    L"AutoCommand=SETUP.BAT\r\n"
    L"AutoFiles=SETUP.BAT,DATA\\A.DAT\r\n"
    L"ManualDisk=1\r\n"
    L"ManualPath=ALPHA\r\n"
    L"ManualCommand=SETUP.EXE /s\r\n"
    L"Destination=U\r\n";

// Beta and the OS item up to their Minimum line, and from there on.
const wchar_t kBetaHead[] =
    L"Title=Beta\r\n"
    L"Version=\r\n"
    L"PartNumber=\r\n"
    L"DescriptionFile=\r\n";
const wchar_t kBetaMiddle[] =
    L"Dependencies=\r\n"
    L"Exclusions=\r\n"
    L"Models=\r\n"
    L"OS=0\r\n"
    L"Level=-2\r\n"
    L"LevelName=\r\n"
    L"Category=\r\n"
    L"OSType=\r\n"
    L"Corvane=0\r\n"
    L"Factory=1\r\n";
const wchar_t kBetaTail[] =
    L"Visible=0\r\n"
    L"Reboot=shutdown\r\n"
    L"Detect=dynamic\r\n"
    L"DetectCommand=\r\n"
    L"AutoToolName=\r\n"
    L"AutoToolVersion=\r\n"
    L"AutoDisk=\r\n"
    L"AutoPath=\r\n"
    L"AutoCommand=\r\n"
    L"AutoFiles=\r\n"
    L"ManualDisk=1\r\n"
    L"ManualPath=BETA\r\n"
    L"ManualCommand=B.EXE\r\n"
    L"Destination=\r\n";
const wchar_t kOSHead[] =
    L"Title=Windows XP\r\n"
    L"Version=\r\n"
    L"PartNumber=\r\n"
    L"DescriptionFile=\r\n";
const wchar_t kOSMiddle[] =
    L"Dependencies=\r\n"
    L"Exclusions=\r\n"
    L"Models=\r\n"
    L"OS=1\r\n"
    L"Level=0\r\n"
    L"LevelName=\r\n"
    L"Category=\r\n"
    L"OSType=Windows XP\r\n"
    L"Corvane=0\r\n"
    L"Factory=1\r\n";
const wchar_t kOSTail[] =
    L"Visible=0\r\n"
    L"Reboot=yes\r\n"
    L"Detect=no\r\n"
    L"DetectCommand=\r\n"
    L"AutoToolName=\r\n"
    L"AutoToolVersion=\r\n"
    L"AutoDisk=\r\n"
    L"AutoPath=\r\n"
    L"AutoCommand=\r\n"
    L"AutoFiles=\r\n"
    L"ManualDisk=2\r\n"
    L"ManualPath=OS\r\n"
    L"ManualCommand=OSINST.BAT\r\n"
    L"Destination=\r\n";

// A catalogue as constructed: every value empty or 0.
const wchar_t kEmptySystem[] =
    L"[System]\r\n"
    L"Version=\r\n"
    L"ModelName=\r\n"
    L"ModelID=\r\n"
    L"Production=0\r\n"
    L"AutoAppsInstall=0\r\n"
    L"CustomSystemInstall=0\r\n"
    L"OSReinstall=0\r\n"
    L"Partitions=0\r\n"
    L"WINPE=0\r\n";
const wchar_t kEmptyStages[] =
    L"TempInstallPath=\r\n"
    L"BootCDDisk=\r\n"
    L"BootCDPath=\r\n"
    L"BootCDCommand=\r\n"
    L"BootCDFiles=\r\n"
    L"BootCDDevice=0\r\n"
    L"BootDisketteDisk=\r\n"
    L"BootDiskettePath=\r\n"
    L"BootDisketteCommand=\r\n"
    L"BootDisketteFiles=\r\n"
    L"MakeDisketteDisk=\r\n"
    L"MakeDiskettePath=\r\n"
    L"MakeDisketteCommand=\r\n"
    L"MakeDisketteFiles=\r\n"
    L"PreInstallDisk=\r\n"
    L"PreInstallPath=\r\n"
    L"PreInstallCommand=\r\n"
    L"PreInstallFiles=\r\n"
    L"PostInstallDisk=\r\n"
    L"PostInstallPath=\r\n"
    L"PostInstallCommand=\r\n"
    L"PostInstallFiles=\r\n";

enum class Writer { Diskette, Work, Silent };

int Write(Writer writer, const CInstallObjectArray& catalogue, int factoryFilter)
{
    switch (writer) {
    case Writer::Diskette: return WriteDisketteCatalogue(catalogue, factoryFilter);
    case Writer::Work: return WriteWorkCatalogue(catalogue, factoryFilter);
    default: return WriteSilentCatalogue(catalogue, factoryFilter);
    }
}

// Plays the user at the save-file dialog: types `fileName` and saves, or cancels when it is empty.
// The dialog's file list also carries the number 1, so Save and Cancel go to the dialog itself.
void AnswerSaveDialog(const std::wstring& fileName)
{
    HWND dialog = WaitForWindowOfClass(L"#32770");
    ASSERT_TRUE(dialog);
    if (!fileName.empty()) {
        SetDlgItemTextW(dialog, cmb13, fileName.c_str());
        SetDlgItemTextW(dialog, edt1, fileName.c_str());
        EXPECT_TRUE(SaveScreenshotWhenPainted(dialog, L"cto_write_ini_save_dialog"));
    }
    PostMessageW(dialog, WM_COMMAND, fileName.empty() ? IDCANCEL : IDOK, 0);
    EXPECT_TRUE(WaitForWindowGone(dialog));
}

class CatalogueWriter : public ScriptTest {
protected:
    void SetUp() override { app.m_strTempPath = folder.path() + L"\\"; }
    void TearDown() override { Modes() = ModeFlags(); }

    TempFolder folder;
};

} // namespace

TEST_F(CatalogueWriter, WritesEachCopyWithItsKeysFiltersAndTarget)
{
    struct Scenario {
        const char* name;
        Writer writer;
        int factoryFilter;
        std::function<void(CInstallObjectArray& catalogue, CInstallObjectArray& customList)> fill;
        std::wstring path;  // empty: the temporary folder's INSTALL.INI, which ends in its check line
        std::wstring expected;
    } scenarios[] = {
        {"diskette copy under WinPE: version 1.07, description, unselected item leaves a gap",
         Writer::Diskette, 0,
         [](CInstallObjectArray& c, CInstallObjectArray&) {
             FillSystem(c);
             AddAlpha(c, true);
             AddBeta(c, false, false);
             AddOperatingSystem(c);
         },
         L"C:\\KTLXTMP\\INSTALL.INI",
         Join({kFullSystem, kFullStages, L"\r\n[0]\r\n", kAlphaHead, kAlphaDescription, kAlphaTail, L"\r\n[2]\r\n",
               kOSHead, L"Description=\r\n", kOSMiddle, L"Minimum=0\r\n", kOSTail})},
        {"work copy: items of the custom install list, version 1.06, no SciFunction, empty ModelID",
         Writer::Work, 0,
         [](CInstallObjectArray& c, CInstallObjectArray& list) {
             FillSystem(c);
             c.InstallVersion = L"1.06";
             c.ModelID.clear();
             c.NoSciFunction = true;
             c.Inventec = false;
             c.Quanta = c.Asus = c.SupportCBCD = c.SupportCTO = true;
             AddAlpha(c, true);
             AddBeta(list, true, false);
         },
         L"",
         Join({L"[System]\r\n"
               L"Version=2.1\r\n"
               L"ModelName=Corvane N20\r\n"
               L"ModelID=\r\n"
               L"Production=1\r\n"
               L"AutoAppsInstall=1\r\n"
               L"CustomSystemInstall=1\r\n"
               L"OSReinstall=0\r\n"
               L"Partitions=2\r\n"
               L"SciFunctionSupported=0\r\n"
               L"Quanta=1\r\n"
               L"Asus=1\r\n"
               L"SupportCBCD=1\r\n"
               L"InstallFromDriveC=1\r\n"
               L"SupportCTO=1\r\n"
               L"WINPE=1\r\n",
               kFullStages, L"\r\n[0]\r\n", kBetaHead, kBetaMiddle, L"Minimum=0\r\n", kBetaTail})},
        {"silent copy: every item under factory filter 0, SupportSilent",
         Writer::Silent, 0,
         [](CInstallObjectArray& c, CInstallObjectArray&) {
             FillSystem(c);
             AddAlpha(c, false);
             AddBeta(c, false, false);
         },
         L"",
         Join({kFullSystem, L"SupportSilent=1\r\n", kFullStages, L"\r\n[0]\r\n", kAlphaHead, kAlphaTail,
               L"\r\n[1]\r\n", kBetaHead, kBetaMiddle, L"Minimum=0\r\n", kBetaTail})},
        {"factory filter: items that are not factory items and the factory OS item, selection ignored",
         Writer::Silent, 1,
         [](CInstallObjectArray& c, CInstallObjectArray&) {
             FillSystem(c);
             AddAlpha(c, false);
             AddBeta(c, true, true);
             AddOperatingSystem(c);
         },
         L"",
         Join({kFullSystem, L"SupportSilent=1\r\n", kFullStages, L"\r\n[0]\r\n", kAlphaHead, kAlphaTail,
               L"\r\n[2]\r\n", kOSHead, kOSMiddle, L"Minimum=0\r\n", kOSTail})},
        {"no items: the file ends with the PostInstallFiles line", Writer::Silent, 0,
         [](CInstallObjectArray&, CInstallObjectArray&) {}, L"",
         Join({kEmptySystem, L"SupportSilent=0\r\n", kEmptyStages})},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        CInstallObjectArray catalogue;
        app.m_continuationCatalogue.Clear();
        s.fill(catalogue, app.m_continuationCatalogue);
        std::wstring path = s.path.empty() ? app.m_strTempPath + L"INSTALL.INI" : s.path;
        DeleteFileW(path.c_str());
        EXPECT_EQ(1, Write(s.writer, catalogue, s.factoryFilter));
        std::wstring expected = s.path.empty() ? s.expected + CopyCheckLine(Crc32(s.expected)) : s.expected;
        EXPECT_EQ(expected, Utf16FileText(path));
    }
}

TEST_F(CatalogueWriter, WorkCopyIsLeftAloneAfterAResumeFromIt)
{
    std::wstring path = app.m_strTempPath + L"INSTALL.INI";
    WriteFileBytes(path, "as reloaded");
    app.m_bContinuationLoaded = true;
    CInstallObjectArray catalogue;
    AddBeta(app.m_continuationCatalogue, true, false);
    EXPECT_EQ(1, WriteWorkCatalogue(catalogue, 0));
    EXPECT_EQ("as reloaded", ReadFileBytes(path));
}

// The item page's Write Ini File button in CTO mode: the user chooses the file, and every written
// item is marked as minimum. The request is consumed by the write.
TEST_F(CatalogueWriter, CTOWriteModeWritesWhereTheUserChooses)
{
    Modes().CTOMode = true;
    CInstallObjectArray catalogue;
    FillSystem(catalogue);
    AddAlpha(catalogue, true);
    AddBeta(catalogue, true, false);
    const std::wstring chosen = folder / L"CHOSEN.INI";

    CatalogueWriteRequested() = true;
    {
        UserSession user([&] { AnswerSaveDialog(chosen); });
        EXPECT_EQ(1, WriteDisketteCatalogue(catalogue, 0));
    }
    EXPECT_FALSE(CatalogueWriteRequested());
    EXPECT_EQ(Join({kFullSystem, kFullStages, L"\r\n[0]\r\n", kAlphaHead, kAlphaDescription, kAlphaTail,
                    L"\r\n[1]\r\n", kBetaHead, L"Description=\r\n", kBetaMiddle, L"Minimum=1\r\n", kBetaTail}),
              Utf16FileText(chosen));

    // Cancelled: nothing is written and nothing more is asked.
    CatalogueWriteRequested() = true;
    ScriptedMessageBox boxes;
    {
        UserSession user([] { AnswerSaveDialog(L""); });
        EXPECT_EQ(0, WriteDisketteCatalogue(catalogue, 0));
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(CatalogueWriteRequested());
}
