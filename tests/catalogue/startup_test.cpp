// Start-up's two catalogue steps: the pre-read with its one fall-back to the program's folder,
// and the main load with the members it refreshes.
#include "app/install_app.h"
#include "catalogue/mode_flags.h"
#include "catalogue_fixture.h"
#include "framework/string_table.h"
#include "platform/os_version.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

// Static forwarders to CInstallApp's two start-up steps, so each test can run one step on its own.
struct StartupStageAccess {
    static bool LocateCatalogue(CInstallApp& app) { return app.LocateCatalogue(); }
    static bool LoadMainCatalogue(CInstallApp& app) { return app.LoadMainCatalogue(); }
};

class CatalogueStartupTest : public CatalogueTest {
protected:
    // Sets the members the steps read or refresh. The restart, boot device, install type and model
    // values are ones ExpectRefreshedMembers expects to be overwritten. m_strCDRoot starts at a
    // folder with no catalogue in it.
    CatalogueStartupTest()
    {
        installer.m_strTitle = ResourceString(IDS_APP_TITLE);
        installer.m_strExeName = L"INSTALL";
        installer.m_strAppDir = cd.path();
        installer.m_strCDRoot = elsewhere.path();
        installer.m_strTempPath = temp.path() + L"\\";
        installer.m_nOSType = OSWinXP;
        installer.m_nRestartMode = ShutdownRequested;
        installer.m_nBootDevice = BootDeviceCD;
        installer.m_nInstallType = InstallBuilder;
        installer.m_strMachineName = L"Aero 5100";
        installer.m_strModel = L"stale";
    }

    bool PreRead() { return StartupStageAccess::LocateCatalogue(installer); }
    bool MainLoad() { return StartupStageAccess::LoadMainCatalogue(installer); }

    // What a successful step leaves in the members it refreshes.
    void ExpectRefreshedMembers()
    {
        EXPECT_EQ(RestartNone, installer.m_nRestartMode);
        EXPECT_EQ(BootDeviceNone, installer.m_nBootDevice);
        EXPECT_EQ(InstallApps, installer.m_nInstallType);
        EXPECT_EQ(installer.m_catalogue.Partitions, installer.m_nPartitions);
        EXPECT_EQ(installer.m_strMachineName, installer.m_strModel);
    }

    TempFolder elsewhere{L"cdroot"};
    CInstallApp installer;
};

TEST_F(CatalogueStartupTest, PreReadFallsBackToTheProgramFolderOnce)
{
    WriteCatalogue(CatalogueText({SystemSection().Set(L"WINPE", L"yes").Set(L"SupportSilent", L"1")}));
    // The catalogue exists only in the program folder, so the pre-read moves m_strCDRoot there and
    // builds the catalogue path from it.
    ASSERT_TRUE(PreRead());
    EXPECT_EQ(cd.path(), installer.m_strCDRoot);
    EXPECT_EQ(cd / L"INSTALL.INI", installer.m_strCatalogPath);
    EXPECT_TRUE(installer.m_catalogue.WINPE);
    // SupportSilent turns on silent mode; DriveC mode stays off.
    EXPECT_TRUE(Modes().SilentMode);
    EXPECT_FALSE(Modes().DriveCMode);
    ExpectRefreshedMembers();
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CatalogueStartupTest, PreReadFailureEndsStartUp)
{
    WriteCatalogue(CatalogueText({SystemSection().Set(L"WINPE", L"maybe")}));
    EXPECT_FALSE(PreRead());
    // An invalid boolean fails the pre-read with one message naming the file, section and key.
    ExpectOneMessage(L"ERROR:\tINSTALL.INI\n\nSection:\tSystem\nKey:\tWINPE\n\nMust be True or False, Yes or No, 1 or 0.");
}

TEST_F(CatalogueStartupTest, CatalogueMissingInBothPlaces)
{
    EXPECT_FALSE(PreRead());
    // Neither folder holds the catalogue, so the message names the program folder.
    ExpectOneMessage(L"ERROR:  " + cd.path() + L"\\INSTALL.INI not found.\nMust be in the in the same directory as INSTALL.EXE.");
}

TEST_F(CatalogueStartupTest, MainLoadRecordsTheMachineAndRefreshesTheMembers)
{
    installer.m_strCDRoot = cd.path();
    installer.m_bAuto = true;
    machine.productName = L"Unlisted 9";
    WriteCatalogue(CatalogueText({SystemSection().Set(L"ModelID", L"Aero 5100, AERO5-MB ; series").Set(L"SupportCTO", L"1")
                                      .Set(L"Partitions", L"1"),
                                  ItemSection(L"SOUND").Set(L"Factory", L"yes").Set(L"OSType", L"Windows XP")}));
    ASSERT_TRUE(MainLoad());
    // The identity the load asked for is the machine record's.
    EXPECT_EQ(L"Unlisted 9", installer.m_strProductName);
    EXPECT_EQ(L"AERO5-MB", installer.m_strMachineName);
    // The models string keeps the listed models and drops the " ; series" comment.
    EXPECT_EQ(L"Aero 5100, AERO5-MB", installer.m_strCDModels);
    EXPECT_EQ(1, installer.m_nPartitions);
    ExpectRefreshedMembers();
    ASSERT_EQ(1u, installer.m_catalogue.GetSize());
    // Automatic mode selects the Factory item.
    EXPECT_TRUE(installer.m_catalogue.GetAt(0).Selected);
}

TEST_F(CatalogueStartupTest, MainLoadEndsStartUpOnAMissingCatalogueOrAnUnknownMachine)
{
    // The main load reads only from m_strCDRoot, so the missing-catalogue message names that
    // folder and no fall-back is tried.
    EXPECT_FALSE(MainLoad());
    ExpectOneMessage(L"ERROR:  " + elsewhere.path() +
                     L"\\INSTALL.INI not found.\nMust be in the in the same directory as INSTALL.EXE.");

    installer.m_strCDRoot = cd.path();
    WriteCatalogue(CatalogueText({SystemSection()}));
    // The catalogue is now present, so the failure comes from the machine query.
    machineKnown = false;
    EXPECT_FALSE(MainLoad());
    EXPECT_EQ(1u, boxes.shown().size());  // the query shows its own messages, the load adds none
    EXPECT_EQ(ShutdownRequested, installer.m_nRestartMode);  // a failed load refreshes nothing
}

TEST_F(CatalogueStartupTest, MainLoadSetsTheBuilderTitleAndEndsACustomRunWithoutWinPE)
{
    installer.m_strCDRoot = cd.path();
    installer.m_bAuto = true;
    struct Case {
        const wchar_t* supportCTO;
        const wchar_t* winpe;
        bool custom;
        bool goesOn;
        UINT title;
    } cases[] = {
        {L"0", L"0", false, true, IDS_APP_TITLE},
        {L"1", L"0", false, true, IDS_APP_TITLE_CTO_CBCD},
        {L"0", L"0", true, false, IDS_APP_TITLE},
        {L"0", L"1", true, true, IDS_APP_TITLE},
    };
    for (const Case& c : cases) {
        // The title is reset because the case before may have switched it.
        installer.m_strTitle = ResourceString(IDS_APP_TITLE);
        installer.m_bCustom = c.custom;
        machine.productName = L"Aero 5100";
        WriteCatalogue(CatalogueText({SystemSection().Set(L"ModelID", L"Aero 5100").Set(L"SupportCTO", c.supportCTO)
                                          .Set(L"WINPE", c.winpe)}));
        EXPECT_EQ(c.goesOn, MainLoad()) << c.supportCTO << c.winpe << c.custom;
        EXPECT_EQ(ResourceString(c.title), installer.m_strTitle) << c.supportCTO << c.winpe << c.custom;
        // Modes are reset because a CTO catalogue turns its mode on, and that would carry into the
        // next case.
        Modes() = ModeFlags();
    }
    EXPECT_TRUE(boxes.shown().empty());
}
