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

// The items of a custom install list: one with every field set, and an operating system.
void FillList(CInstallObjectArray& list)
{
    AddItem(list, SetEveryField);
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
        ExpectSameCopiedFields(a, b);
        // Every copied item is a factory item, so a resumed automatic run takes it.
        EXPECT_TRUE(b.Factory);
        EXPECT_TRUE(b.Selected);
    }
}
