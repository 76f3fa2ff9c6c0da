#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "scripts/catalogue_writer.h"
#include "script_test_support.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

namespace {

class CatalogueRoundTrip : public ScriptTest {
protected:
    void SetUp() override
    {
        saved = CatalogueEnv();
        start.m_strTempPath = folder.path() + L"\\";
        CatalogueEnv().tempPath = start.m_strTempPath;
        CatalogueEnv().exeName = L"INSTALL";
        CatalogueEnv().destinationCode = L"U";
    }
    void TearDown() override
    {
        CatalogueEnv() = saved;
        Modes() = ModeFlags();
    }

    CatalogueEnvironment saved;
    TempFolder folder;
};

// The items of a custom install list, with every value the copy carries.
void FillList(CInstallObjectArray& list)
{
    AddItem(list, [](CInstallObject& i) {
        i.Title = L"Audio driver";
        i.Version = L"6.0.1";
        i.PartNumber = L"P-100";
        i.Level = 3;
        i.LevelName = L"Drivers";
        i.Category = L"Audio";
        i.OSType = L"Windows XP,Windows 7";
        i.Corvane = true;
        i.Factory = true;
        i.Minimum = true;
        i.Visible = true;
        i.Reboot = RebootAfter;
        i.Detect = DetectModeStatic;
        i.DetectCommand = L"DETECT.EXE -q";
        i.AutoToolName = L"TOOLS\\UNZIP.EXE";
        i.AutoToolVersion = L"5.5";
        i.AutoDisk = L"CD1";
        i.AutoPath = L"APPS\\AUDIO";
        i.AutoCommand = L"SETUP.EXE -s";
        i.AutoFiles = {L"SETUP.EXE", L"DATA\\A.CAB"};
        i.ManualDisk = L"2";
        i.ManualPath = L"APPS\\AUDIO";
        i.ManualCommand = L"SETUP.EXE";
        i.ManualArguments = L"-s /q";
        i.Destination = L"U";
        i.MinimumSelected = true;
    });
    AddItem(list, [](CInstallObject& i) {
        i.Title = L"Windows 7";
        i.OS = true;
        i.Level = -1;
        i.Reboot = RebootShutdown;
        i.Detect = DetectModeDynamic;
        i.ManualDisk = L"1";
        i.ManualPath = L"OS";
        i.ManualCommand = L"OSINST.BAT";
    });
}

} // namespace

// What the drive-C install writes before a restart, the resumed start reads back. The copy
// carries InstallFromDriveC only when it is on (the key's default), so the switch is on here.
TEST_F(CatalogueRoundTrip, WorkCopyReadsBackIntoTheSameItemsAndSwitches)
{
    CInstallObjectArray catalogue;
    catalogue.InstallVersion = L"1.07";
    catalogue.SupportCBCD = true;
    catalogue.InstallFromDriveC = true;
    FillList(queue.m_continuationCatalogue);
    ASSERT_EQ(1, WriteWorkCatalogue(start, queue, catalogue, 0));

    ScriptedMessageBox boxes;
    CInstallObjectArray read;
    ASSERT_TRUE(ReadContinuationCatalogue(read, true));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(read.SupportCBCD);
    EXPECT_FALSE(read.SupportCTO);
    EXPECT_TRUE(read.InstallFromDriveC);
    ASSERT_EQ(2u, read.GetSize());
    for (size_t n = 0; n < read.GetSize(); ++n) {
        const CInstallObject& a = queue.m_continuationCatalogue.GetAt(n);
        const CInstallObject& b = read.GetAt(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(std::to_wstring(n), b.SectionName);
        EXPECT_EQ(a.Title, b.Title);
        EXPECT_EQ(a.Version, b.Version);
        EXPECT_EQ(a.PartNumber, b.PartNumber);
        EXPECT_EQ(a.Level, b.Level);
        EXPECT_EQ(a.LevelName, b.LevelName);
        EXPECT_EQ(a.Category, b.Category);
        EXPECT_EQ(a.OS, b.OS);
        EXPECT_EQ(a.OSType, b.OSType);
        EXPECT_EQ(a.Corvane, b.Corvane);
        EXPECT_EQ(a.Minimum, b.Minimum);
        EXPECT_EQ(a.Visible, b.Visible);
        EXPECT_EQ(a.Reboot, b.Reboot);
        EXPECT_EQ(a.Detect, b.Detect);
        EXPECT_EQ(a.DetectCommand, b.DetectCommand);
        EXPECT_EQ(a.AutoToolName, b.AutoToolName);
        EXPECT_EQ(a.AutoToolVersion, b.AutoToolVersion);
        EXPECT_EQ(a.AutoDisk, b.AutoDisk);
        EXPECT_EQ(a.AutoPath, b.AutoPath);
        EXPECT_EQ(a.AutoCommand, b.AutoCommand);
        EXPECT_EQ(a.AutoFiles, b.AutoFiles);
        EXPECT_EQ(a.ManualDisk, b.ManualDisk);
        EXPECT_EQ(a.ManualPath, b.ManualPath);
        EXPECT_EQ(a.ManualCommand, b.ManualCommand);
        EXPECT_EQ(a.ManualArguments, b.ManualArguments);
        EXPECT_EQ(a.Destination, b.Destination);
        // Every copied item is a factory item, so a resumed automatic run takes it.
        EXPECT_TRUE(b.Factory);
        EXPECT_TRUE(b.Selected);
    }
}
