/*
 * Checks the exact text that the diskette, work and silent catalogue writers put on disk.
 * FillSystem and the Add helpers build catalogues, and KeyLines turns key lists into the expected
 * lines, so each scenario names only the values that are not empty. A table of scenarios runs each
 * writer through Write and compares the whole UTF-16 file. Two more tests cover a work copy that
 * is kept after a resume from it, and CTO mode, where AnswerSaveDialog chooses the target in a
 * save dialog.
 */
#include "records/resume_check.h"
#include "catalogue/mode_flags.h"
#include "scripts/catalogue_writer.h"
#include "script_test_support.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <windows.h>
#include <dlgs.h>

#include <map>
#include <vector>

namespace {

// A catalogue with every [SYSTEM] value set; items as each scenario needs them.
void FillSystem(CInstallObjectArray& c)
{
    // Every [System] switch is on here. DisablePartition and SupportSilent are set as well, but no
    // expected text has a DisablePartition line, and only the silent writer adds SupportSilent.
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

// An item with every field set; the writers take it for an item that is not a factory item.
void AddFullItem(CInstallObjectArray& c, bool selected)
{
    // SetEveryField runs first, so the Factory and MinimumSelected values set after it win.
    AddItem(c, [&](CInstallObject& i) {
        SetEveryField(i);
        i.Factory = false;
        i.MinimumSelected = selected;
    });
}

// Beta is a level -2 manual install on disk 1 that shuts down afterwards. `selected` goes to
// MinimumSelected and `factory` to Factory, the two flags the filters test.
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

// A hidden factory OS item that is never given a Detect mode; the expected text shows it as
// Detect=no. It has no MinimumSelected set, yet the diskette copy still writes it.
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

// These are the [System] lines for FillSystem's catalogue at version 1.07. OSReinstall=0 is
// written even though FillSystem never sets it.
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

using KeyValues = std::map<std::wstring, std::wstring>;

// Lines "key=value" for `keys` in their order; a key without a value in `values` stands empty.
std::wstring KeyLines(const std::vector<const wchar_t*>& keys, const KeyValues& values)
{
    std::wstring lines;
    for (const wchar_t* key : keys) {
        auto value = values.find(key);
        // The brackets turn "=" into a std::wstring first, because key is a plain wide pointer and
        // adding two pointers would not compile.
        lines += key + (L"=" + (value == values.end() ? std::wstring() : value->second)) + L"\r\n";
    }
    return lines;
}

// The keys of the stages after the [System] switches, and of an item from its Title to its
// DescriptionFile, from its Dependencies to its Factory and from its Visible on, in the order
// the writers write them.
const std::vector<const wchar_t*> kStageKeys = {
    L"TempInstallPath", L"BootCDDisk", L"BootCDPath", L"BootCDCommand", L"BootCDFiles", L"BootCDDevice",
    L"BootDisketteDisk", L"BootDiskettePath", L"BootDisketteCommand", L"BootDisketteFiles", L"MakeDisketteDisk",
    L"MakeDiskettePath", L"MakeDisketteCommand", L"MakeDisketteFiles", L"PreInstallDisk", L"PreInstallPath",
    L"PreInstallCommand", L"PreInstallFiles", L"PostInstallDisk", L"PostInstallPath", L"PostInstallCommand",
    L"PostInstallFiles"};
// DescriptionFile ends the head. The diskette copy writes a Description line right after it, while
// the work and silent copies go straight on to the middle keys.
const std::vector<const wchar_t*> kHeadKeys = {
    L"Title", L"Version", L"PartNumber", L"DescriptionFile"};
const std::vector<const wchar_t*> kMiddleKeys = {
    L"Dependencies", L"Exclusions", L"Models", L"OS", L"Level", L"LevelName", L"Category", L"OSType", L"Corvane",
    L"Factory"};
const std::vector<const wchar_t*> kTailKeys = {
    L"Visible", L"Reboot", L"Detect", L"DetectCommand", L"AutoToolName", L"AutoToolVersion", L"AutoDisk",
    L"AutoPath", L"AutoCommand", L"AutoFiles", L"ManualDisk", L"ManualPath", L"ManualCommand", L"Destination"};

// Stage keys that FillSystem leaves unset, such as MakeDisketteDisk and PostInstallCommand, stay
// empty, and BootCDDevice is written as 1.
const std::wstring kFullStages = KeyLines(
    kStageKeys, {{L"TempInstallPath", L"C:\\TMPINST"}, {L"BootCDDisk", L"CD1"}, {L"BootCDPath", L"BOOT"},
                 {L"BootCDCommand", L"BOOTCD.BAT"}, {L"BootCDFiles", L"A.SYS,B.SYS"}, {L"BootCDDevice", L"1"},
                 {L"BootDisketteDisk", L"1"}, {L"BootDiskettePath", L"FLOPPY"}, {L"BootDisketteCommand", L"FD.BAT"},
                 {L"BootDisketteFiles", L"FD.SYS"}, {L"MakeDisketteCommand", L"FLOPPREP.EXE"},
                 {L"PreInstallDisk", L"1"}, {L"PreInstallPath", L"PRE"}, {L"PreInstallCommand", L"PRE.BAT"},
                 {L"PreInstallFiles", L"P1.EXE"}, {L"PostInstallPath", L"POST"}});

const std::wstring kFullHead =
    KeyLines(kHeadKeys, {{L"Title", L"Full"}, {L"Version", L"1.0"}, {L"PartNumber", L"P1"}});
const wchar_t kFullDescription[] = L"Description=Text%more\r\n";
// The middle keys come first, then the Minimum line, then the tail keys. Factory=1 is written even
// though AddFullItem sets Factory to false.
const std::wstring kFullTail =
    KeyLines(kMiddleKeys, {{L"Models", L"N20A,?"}, {L"OS", L"0"}, {L"Level", L"4"}, {L"LevelName", L"Apps"},
                           {L"Category", L"Tools"}, {L"OSType", L"Windows 7"}, {L"Corvane", L"1"}, {L"Factory", L"1"}}) +
    L"Minimum=1\r\n" +
    KeyLines(kTailKeys, {{L"Visible", L"1"}, {L"Reboot", L"both"}, {L"Detect", L"dynamic"}, {L"DetectCommand", L"D.BAT"},
                         {L"AutoToolName", L"T\\T.EXE"}, {L"AutoToolVersion", L"2"}, {L"AutoDisk", L"1"},
                         {L"AutoPath", L"FULL"}, {L"AutoCommand", L"SETUP.BAT"}, {L"AutoFiles", L"A,B"},
                         {L"ManualDisk", L"2"}, {L"ManualPath", L"FULLM"}, {L"ManualCommand", L"M.EXE /q"},
                         {L"Destination", L"U"}});

// Beta and the OS item up to their Minimum line, and from there on.
const std::wstring kBetaHead = KeyLines(kHeadKeys, {{L"Title", L"Beta"}});
// Beta is written with Factory=1 in every scenario that writes it, and each of those adds it with
// factory false.
const std::wstring kBetaMiddle =
    KeyLines(kMiddleKeys, {{L"OS", L"0"}, {L"Level", L"-2"}, {L"Corvane", L"0"}, {L"Factory", L"1"}});
const std::wstring kBetaTail =
    KeyLines(kTailKeys, {{L"Visible", L"0"}, {L"Reboot", L"shutdown"}, {L"Detect", L"dynamic"}, {L"ManualDisk", L"1"},
                         {L"ManualPath", L"BETA"}, {L"ManualCommand", L"B.EXE"}});
const std::wstring kOSHead = KeyLines(kHeadKeys, {{L"Title", L"Windows XP"}});
const std::wstring kOSMiddle = KeyLines(kMiddleKeys, {{L"OS", L"1"}, {L"Level", L"0"}, {L"OSType", L"Windows XP"},
                                                      {L"Corvane", L"0"}, {L"Factory", L"1"}});
const std::wstring kOSTail =
    KeyLines(kTailKeys, {{L"Visible", L"0"}, {L"Reboot", L"yes"}, {L"Detect", L"no"}, {L"ManualDisk", L"2"},
                         {L"ManualPath", L"OS"}, {L"ManualCommand", L"OSINST.BAT"}});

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
// For an empty catalogue every stage key is empty except BootCDDevice, which is written as 0.
// kEmptySystem has no InstallVersion, InstallStart or InstallFromDriveC line.
const std::wstring kEmptyStages = KeyLines(kStageKeys, {{L"BootCDDevice", L"0"}});

enum class Writer { Diskette, Work, Silent };

// Runs one writer. The diskette writer's request flag is a local left false and then discarded,
// and any value other than Diskette or Work goes to the silent writer.
int Write(Writer writer, const StartRecord& start, const QueueRecord& queue, const CInstallObjectArray& catalogue,
          int factoryFilter)
{
    bool writeRequested = false;
    switch (writer) {
    case Writer::Diskette: return WriteDisketteCatalogue(catalogue, factoryFilter, writeRequested);
    case Writer::Work: return WriteWorkCatalogue(start, queue, catalogue, factoryFilter);
    default: return WriteSilentCatalogue(start, catalogue, factoryFilter);
    }
}

// Plays the user at the save-file dialog: types `fileName` and saves, or cancels when it is empty.
// The dialog's file list also carries the number 1, so Save and Cancel go to the dialog itself.
void AnswerSaveDialog(const std::wstring& fileName)
{
    HWND dialog = WaitForWindowOfClass(L"#32770");
    ASSERT_TRUE(dialog);
    if (!fileName.empty()) {
        // The name goes into both the combo box and the edit control that a save dialog may use
        // for the file name, so either layout takes it.
        SetDlgItemTextW(dialog, cmb13, fileName.c_str());
        SetDlgItemTextW(dialog, edt1, fileName.c_str());
        EXPECT_TRUE(SaveScreenshotWhenPainted(dialog, L"cto_write_ini_save_dialog"));
    }
    // IDOK saves and IDCANCEL cancels. The message is posted, not sent, so this thread does not
    // wait for the dialog to handle it before it checks that the dialog has gone.
    PostMessageW(dialog, WM_COMMAND, fileName.empty() ? IDCANCEL : IDOK, 0);
    EXPECT_TRUE(WaitForWindowGone(dialog));
}

class CatalogueWriter : public ScriptTest {
protected:
    // The temp path ends in a backslash because the tests append INSTALL.INI to it. TearDown
    // resets Modes() so that CTO mode set by one test cannot carry into the next.
    void SetUp() override { start.m_strTempPath = folder.path() + L"\\"; }
    void TearDown() override { Modes() = ModeFlags(); }

    TempFolder folder;
};

} // namespace

TEST_F(CatalogueWriter, WritesEachCopyWithItsKeysFiltersAndTarget)
{
    // Each scenario fills the catalogue and the custom list, names the writer and the factory
    // filter, and gives the whole text expected at its target.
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
             // Beta, with MinimumSelected off, is dropped, and the OS item keeps section [2].
             // Sections carry the item's index in the catalogue, not a running count.
             FillSystem(c);
             AddFullItem(c, true);
             AddBeta(c, false, false);
             AddOperatingSystem(c);
         },
         L"C:\\KTLXTMP\\INSTALL.INI",
         Join({kFullSystem, kFullStages, L"\r\n[0]\r\n", kFullHead, kFullDescription, kFullTail, L"\r\n[2]\r\n",
               kOSHead, L"Description=\r\n", kOSMiddle, L"Minimum=0\r\n", kOSTail})},
        {"work copy: items of the custom install list, version 1.06, no SciFunction, empty ModelID",
         Writer::Work, 0,
         [](CInstallObjectArray& c, CInstallObjectArray& list) {
             // The full item sits in the catalogue and Beta in the custom list, but only Beta is
             // written, so the work copy takes its items from the list. With version 1.06 the
             // InstallVersion and InstallStart lines are absent, NoSciFunction gives
             // SciFunctionSupported=0, and a switch turned off loses its line.
             FillSystem(c);
             c.InstallVersion = L"1.06";
             c.ModelID.clear();
             c.NoSciFunction = true;
             c.Inventec = false;
             c.Quanta = c.Asus = c.SupportCBCD = c.SupportCTO = true;
             AddFullItem(c, true);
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
             // Both items have MinimumSelected off and both are written, so filter 0 ignores
             // selection for the silent copy. The silent copy writes no Description lines.
             FillSystem(c);
             AddFullItem(c, false);
             AddBeta(c, false, false);
         },
         L"",
         Join({kFullSystem, L"SupportSilent=1\r\n", kFullStages, L"\r\n[0]\r\n", kFullHead, kFullTail,
               L"\r\n[1]\r\n", kBetaHead, kBetaMiddle, L"Minimum=0\r\n", kBetaTail})},
        {"factory filter: items that are not factory items and the factory OS item, selection ignored",
         Writer::Silent, 1,
         [](CInstallObjectArray& c, CInstallObjectArray&) {
             // Filter 1 keeps the item that is not a factory item and the OS item, and drops Beta
             // even though it is selected.
             FillSystem(c);
             AddFullItem(c, false);
             AddBeta(c, true, true);
             AddOperatingSystem(c);
         },
         L"",
         Join({kFullSystem, L"SupportSilent=1\r\n", kFullStages, L"\r\n[0]\r\n", kFullHead, kFullTail,
               L"\r\n[2]\r\n", kOSHead, kOSMiddle, L"Minimum=0\r\n", kOSTail})},
        {"no items: the file ends with the PostInstallFiles line", Writer::Silent, 0,
         [](CInstallObjectArray&, CInstallObjectArray&) {}, L"",
         Join({kEmptySystem, L"SupportSilent=0\r\n", kEmptyStages})},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        CInstallObjectArray catalogue;
        // Clearing the custom list keeps the work scenario's list items out of the scenarios that
        // follow.
        queue.m_continuationCatalogue.Clear();
        s.fill(catalogue, queue.m_continuationCatalogue);
        std::wstring path = s.path.empty() ? start.m_strTempPath + L"INSTALL.INI" : s.path;
        // Deleting the target first means a file left by an earlier scenario cannot pass the
        // comparison.
        DeleteFileW(path.c_str());
        EXPECT_EQ(1, Write(s.writer, start, queue, catalogue, s.factoryFilter));
        // Copies written to INSTALL.INI in the temp folder end in a check line built from the
        // CRC-32 of all the text before it. The diskette copy's fixed path has no such line.
        std::wstring expected = s.path.empty() ? s.expected + CopyCheckLine(Crc32(s.expected)) : s.expected;
        EXPECT_EQ(expected, Utf16FileText(path));
    }
}

TEST_F(CatalogueWriter, WorkCopyIsLeftAloneAfterAResumeFromIt)
{
    std::wstring path = start.m_strTempPath + L"INSTALL.INI";
    WriteFileBytes(path, "as reloaded");
    // With the continuation marked as loaded, the work writer still returns 1 but leaves the
    // file's bytes as they were, even though the list holds an item.
    queue.m_bContinuationLoaded = true;
    CInstallObjectArray catalogue;
    AddBeta(queue.m_continuationCatalogue, true, false);
    EXPECT_EQ(1, WriteWorkCatalogue(start, queue, catalogue, 0));
    EXPECT_EQ("as reloaded", ReadFileBytes(path));
}

// The item page's Write Ini File button in CTO mode: the user chooses the file, and every written
// item is marked as minimum. The request is consumed by the write.
TEST_F(CatalogueWriter, CTOWriteModeWritesWhereTheUserChooses)
{
    // CTO mode plus a set request flag make the diskette writer ask for its target through the
    // save dialog instead of writing to its fixed path.
    Modes().CTOMode = true;
    CInstallObjectArray catalogue;
    FillSystem(catalogue);
    AddFullItem(catalogue, true);
    AddBeta(catalogue, true, false);
    const std::wstring chosen = folder / L"CHOSEN.INI";

    bool writeRequested = true;
    {
        UserSession user([&] { AnswerSaveDialog(chosen); });
        EXPECT_EQ(1, WriteDisketteCatalogue(catalogue, 0, writeRequested));
    }
    EXPECT_FALSE(writeRequested);
    // Beta is written with Minimum=1 here, where the work copy wrote Minimum=0 for a selected
    // Beta. The Description lines follow the diskette writer's layout.
    EXPECT_EQ(Join({kFullSystem, kFullStages, L"\r\n[0]\r\n", kFullHead, kFullDescription, kFullTail,
                    L"\r\n[1]\r\n", kBetaHead, L"Description=\r\n", kBetaMiddle, L"Minimum=1\r\n", kBetaTail}),
              Utf16FileText(chosen));

    // Cancelled: nothing is written and nothing more is asked.
    writeRequested = true;
    ScriptedMessageBox boxes;
    {
        UserSession user([] { AnswerSaveDialog(L""); });
        // The cancelled write returns 0 and clears writeRequested all the same.
        EXPECT_EQ(0, WriteDisketteCatalogue(catalogue, 0, writeRequested));
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(writeRequested);
}
