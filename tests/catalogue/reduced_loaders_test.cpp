/*
 * Tests the two reduced catalogue loads: ReadContinuationCatalogue reads the INSTALL.INI copy in
 * the temporary folder, and ReadAutoInstallCatalogue reads the catalogue written by
 * WriteCatalogue. Both follow a main load, so each test first sets the mode flags or environment
 * that load would have left, then writes a catalogue and loads it. It checks which System and item
 * keys are read or skipped, which items survive filtering, and which lists and indexes are built
 * from them.
 */
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue_fixture.h"

#include <gtest/gtest.h>

namespace {

// Adds WriteCopy, which puts the catalogue where the continuation load looks for it.
class ContinuationCatalogueTest : public CatalogueTest {
protected:
    // The copy our writers leave in the temporary folder: UTF-16LE without a mark.
    void WriteCopy(const std::vector<IniSection>& sections)
    {
        ASSERT_TRUE(WriteFileBytes(temp / L"INSTALL.INI", EncodeText(CatalogueText(sections), TextEncoding::Utf16LeNoBom)));
    }
};

} // namespace

TEST_F(ContinuationCatalogueTest, ReadsTheMarklessCopyBackInFileOrder)
{
    CatalogueEnv().destinationCode = L"UT";  // as the main load left it
    // System is not the first section, and the titles run against file order. ZULU's Destination
    // "XUTY" contains the code UT and is kept, while LOWER's "ut" in lower case is dropped.
    WriteCopy({
        ItemSection(L"ZULU", L"z last title", L"5").Set(L"Dependencies", L"ALPHA").Set(L"Destination", L"XUTY")
            .Set(L"Factory", L"yes"),
        IniSection(L"System", {{L"SupportCBCD", L"yes"}, {L"SupportCTO", L"1"}, {L"InstallFromDriveC", L""},
                                {L"ModelName", L"not read"}}),
        ItemSection(L"ALPHA", L"a first title", L"1").Set(L"OS", L"yes").Set(L"OSType", L"Windows XP"),
        ItemSection(L"LOWER", L"lower case destination").Set(L"Destination", L"ut"),
        ItemSection(L"MISSING", L"installer not on this disk").Set(L"ManualPath", L"NOWHERE")
            .Set(L"Models", L"Aero 9000").Set(L"Description", L"not read").Set(L"AutoCommand", L"RUN.EXE")
            .Set(L"ManualCommand", L"SETUP.EXE /q -x"),
    });
    ASSERT_TRUE(ReadContinuationCatalogue(catalogue, true));
    EXPECT_TRUE(boxes.shown().empty());
    // Order follows the file, not the titles. MISSING stays although its ManualPath does not
    // exist.
    EXPECT_EQ((std::vector<std::wstring>{L"ZULU", L"ALPHA", L"MISSING"}), SectionsInOrder());
    EXPECT_TRUE(catalogue.SupportCBCD && catalogue.SupportCTO && !catalogue.InstallFromDriveC);
    // ModelName, Models, Description and OSType are not read here. SupportCBCD and SupportCTO set
    // catalogue members without turning their modes on.
    EXPECT_TRUE(catalogue.ModelName.empty());
    EXPECT_FALSE(Modes().CBCDMode || Modes().CTOMode);
    EXPECT_TRUE(catalogue.OperatingSystemType.empty());
    // ZULU's dependency on ALPHA resolves to ALPHA's index, 1.
    EXPECT_EQ((IndexList{1}), catalogue.GetAt(0).DependsOn);
    const CInstallObject& missing = catalogue.GetAt(2);
    EXPECT_TRUE(missing.Models.empty() && missing.Description.empty() && !missing.Applicable);
    EXPECT_EQ(L"SETUP.EXE /q", missing.ManualCommand);  // split at " -" before " /"
    EXPECT_EQ(L"-x", missing.ManualArguments);
    EXPECT_TRUE(catalogue.AutoList.empty());  // nothing is applicable without models
    // VisibleList leaves out ALPHA, the item marked OS.
    EXPECT_EQ((IndexList{0, 2}), catalogue.VisibleList);
    EXPECT_TRUE(catalogue.GetAt(0).Selected);  // automatic mode selects Factory items
    EXPECT_TRUE(catalogue.GetAt(1).OS);
}

TEST_F(ContinuationCatalogueTest, ManualCommandSplit)
{
    // The command is split at the first " -" if there is one, otherwise at the first " /". Text
    // from " ;" on is dropped, and a slash with no blank before it does not split.
    const struct {
        const wchar_t* value;
        const wchar_t* command;
        const wchar_t* arguments;
    } cases[] = {
        {L"SETUP.EXE", L"SETUP.EXE", L""},
        {L"SETUP.EXE /s /v", L"SETUP.EXE", L"/s /v"},
        {L"Program Files\\SETUP.EXE -q", L"Program Files\\SETUP.EXE", L"-q"},
        {L"SETUP.EXE /q -x ; comment", L"SETUP.EXE /q", L"-x"},
        {L"SETUP.EXE/s", L"SETUP.EXE/s", L""},
    };
    for (const auto& c : cases) {
        // Clear empties the shared array so each case loads into a fresh one.
        catalogue.Clear();
        WriteCopy({SystemSection(), ItemSection(L"SOUND").Set(L"ManualCommand", c.value)});
        ASSERT_TRUE(ReadContinuationCatalogue(catalogue, true)) << c.value;
        EXPECT_EQ(c.command, catalogue.GetAt(0).ManualCommand) << c.value;
        EXPECT_EQ(c.arguments, catalogue.GetAt(0).ManualArguments) << c.value;
    }
}

TEST_F(ContinuationCatalogueTest, MissingCopyNamesItsPath)
{
    EXPECT_FALSE(ReadContinuationCatalogue(catalogue, true));
    // The message names the full path of the temporary copy.
    ExpectOneMessage(L"ERROR:  " + temp.path() + L"\\INSTALL.INI not found.\nMust be in the in the same directory as INSTALL.EXE.");
}

TEST_F(CatalogueTest, AutoInstallCatalogueFiltersByCTORulesWithoutPartNumberOrModelIDCheck)
{
    Modes().CTOMode = true;  // as the main load of a CTO catalogue left it
    CatalogueEnv().machineModel = L"Aero 5100";
    CatalogueEnv().identity = TestMachine();
    // SOUND lists this machine's model but another CTO part number, WIN7 wants another OS,
    // OTHERMODEL wants another model, and ModelID names Aero 5200 rather than this machine.
    WriteCatalogue(CatalogueText({
        ItemSection(L"SOUND", L"z sound").Set(L"Models", L"Aero 5100,Aero 9000").Set(L"CTOPartNumber", L"OTHER")
            .Set(L"DescriptionFile", L"DESC.TXT").Set(L"ManualPath", L"NOWHERE"),
        IniSection(L"System", {{L"ModelName", L"Aero"}, {L"ModelID", L"Aero 5200"}, {L"SupportCTO", L"1"},
                                {L"CustomSystemInstall", L"yes"}, {L"AutoAppsInstall", L"true"}}),
        ItemSection(L"WIN7", L"a windows 7 tool").Set(L"OSType", L"Windows 7"),
        ItemSection(L"OTHERMODEL", L"b other model").Set(L"Models", L"Aero 5200"),
        ItemSection(L"WINXP", L"c os").Set(L"OS", L"yes").Set(L"OSType", L"Windows XP"),
    }));
    ASSERT_TRUE(ReadAutoInstallCatalogue(catalogue, true));
    EXPECT_TRUE(boxes.shown().empty());
    // Only SOUND and WINXP remain: the part number and ModelID are not checked, while OSType and
    // Models still filter.
    EXPECT_EQ((std::vector<std::wstring>{L"SOUND", L"WINXP"}), SectionsInOrder());
    EXPECT_FALSE(catalogue.MachineSupported);
    EXPECT_TRUE(catalogue.CustomSystemInstall && catalogue.AutoAppsInstall && catalogue.SupportCTO);
    const CInstallObject& sound = catalogue.GetAt(0);
    EXPECT_TRUE(sound.Applicable);  // a machine the CD is not for sees every item as applicable
    // DescriptionFile is not read, so Description stays empty.
    EXPECT_TRUE(sound.Description.empty());
    EXPECT_TRUE(catalogue.OperatingSystemType.empty());
}
