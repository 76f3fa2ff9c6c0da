// One small catalogue per message: the load fails with exactly that message, its text naming
// the file, the section and the key.
#include "catalogue/catalogue_loader.h"
#include "catalogue_fixture.h"
#include "engine/file_tree.h"

#include <gtest/gtest.h>

namespace {

// One parameter per test: name becomes the instance name through the lambda at the instantiation,
// catalogue is the whole INI text written to disk, and message is the single box text the failed
// load must leave.
struct MessageCase {
    const char* name;
    std::wstring catalogue;
    std::wstring message;
};

// Puts the fixture's default system section first and the given item second, so a case varies only
// the item and still passes the rule that [SYSTEM] comes first.
std::wstring WithItem(const IniSection& item)
{
    return CatalogueText({SystemSection(), item});
}

// Counterpart of WithItem: the varied system section is followed by a plain SOUND item, so a
// failing system key is the only fault in the catalogue.
std::wstring WithSystem(const IniSection& system)
{
    return CatalogueText({system, ItemSection(L"SOUND")});
}

std::wstring KeyMessage(const std::wstring& section, const std::wstring& key, const std::wstring& text)
{
    return L"ERROR:\tINSTALL.INI\n\nSection:\t" + section + L"\nKey:\t" + key + L"\n\n" + text;
}

// 32767 characters, which the cases expect to break the 32KB rule: required keys report it with
// the empty-or-long text, optional keys with "String exceeds 32KB.".
const std::wstring kTooLong(32767, L'x');
// One text shared by every path key that fails the root check; the cases reach it through "..", a
// lone ".", a "..." part, a drive letter, a leading backslash, a UNC share, a forward-slash list
// entry and a system stage path.
const std::wstring kOutside =
    L"The path must lie inside its folder on the CD: no drive, no leading backslash and no \".\" or \"..\" parts.";

// Each entry carries exactly one fault in a catalogue that would otherwise load, so the expected
// text is the only message; every entry becomes its own test, so their order does not matter.
std::vector<MessageCase> MessageCases()
{
    // item is const, so each case sets its key on a copy made with IniSection(item) and leaves the
    // shared SOUND section unchanged for the other entries.
    const IniSection item = ItemSection(L"SOUND");
    // Required keys reject an empty value and an over-long one with this same text, as the Level,
    // ModelName, Visible, BootCDDisk and Version cases show.
    const std::wstring emptyOrLong = L"String empty or exceeds 32KB.";
    // Some cases fault a key that is never written: setting BootCDCommand makes BootCDDisk
    // required, and CustomSystemInstall=yes makes MakeDisketteCommand required, so the message
    // names the absent key. An empty Production value fails the boolean check instead of the empty
    // check. In ModelNotInModelID only the second model, "Aero 9000", is missing from ModelID, and
    // that model is the one the message names.
    return {
        {"SystemNotFirst", CatalogueText({ItemSection(L"SOUND"), SystemSection()}),
         L"Missing [SYSTEM] section. [SYSTEM] section must start on second line."},
        {"NoSections", L"; nothing but a comment\r\nModelName=x\r\n",
         L"ERROR:  INSTALL.INI\n\nSection names exceed 32KB or missing closing bracket."},
        {"RequiredItemKeyEmpty", WithItem(IniSection(item).Set(L"Level", L"")), KeyMessage(L"SOUND", L"Level", emptyOrLong)},
        {"RequiredSystemKeyEmpty", WithSystem(SystemSection().Set(L"ModelName", L"")),
         KeyMessage(L"System", L"ModelName", emptyOrLong)},
        {"VisiblePresentButEmpty", WithItem(IniSection(item).Set(L"Visible", L"")),
         KeyMessage(L"SOUND", L"Visible", emptyOrLong)},
        {"DiskNeededByItsCommand", WithSystem(SystemSection().Set(L"BootCDCommand", L"BOOT.EXE").Set(L"BootCDPath", L"B")),
         KeyMessage(L"System", L"BootCDDisk", emptyOrLong)},
        {"VersionTooLong", WithSystem(SystemSection().Set(L"Version", kTooLong)),
         KeyMessage(L"System", L"Version", emptyOrLong)},
        {"OptionalKeyTooLong", WithItem(IniSection(item).Set(L"Category", kTooLong)),
         KeyMessage(L"SOUND", L"Category", L"String exceeds 32KB.")},
        {"InvalidNumber", WithItem(IniSection(item).Set(L"Level", L"first")), KeyMessage(L"SOUND", L"Level", L"Invalid number.")},
        {"PartitionsOfLetters", WithSystem(SystemSection().Set(L"Partitions", L"two")),
         KeyMessage(L"System", L"Partitions", L"Invalid number.")},
        {"InvalidBoolean", WithItem(IniSection(item).Set(L"Factory", L"maybe")),
         KeyMessage(L"SOUND", L"Factory", L"Must be True or False, Yes or No, 1 or 0.")},
        {"ProductionPresentButEmpty", WithSystem(SystemSection().Set(L"Production", L"")),
         KeyMessage(L"System", L"Production", L"Must be True or False, Yes or No, 1 or 0.")},
        {"DigitFamilyRejectsYes", WithSystem(SystemSection().Set(L"Quanta", L"yes")),
         KeyMessage(L"System", L"Quanta", L"Must be True or False, Yes or No, 1 or 0.")},
        {"ExclusionWithoutSection", WithItem(IniSection(item).Set(L"Exclusions", L"VIDEO")),
         KeyMessage(L"SOUND", L"Exclusions", L"Tag \"VIDEO\" not found.")},
        // The walk takes the empty name after a trailing comma, and no section bears it.
        {"ExclusionsEndingInAComma",
         CatalogueText({SystemSection(), IniSection(item).Set(L"Exclusions", L"VIDEO,"), ItemSection(L"VIDEO")}),
         KeyMessage(L"SOUND", L"Exclusions", L"Tag \"\" not found.")},
        // Read by the loader itself before the part-number filter: its message ends the load.
        {"CTOPartNumberTooLong",
         CatalogueText({SystemSection().Set(L"SupportCTO", L"1"), IniSection(item).Set(L"CTOPartNumber", kTooLong)}),
         KeyMessage(L"SOUND", L"CTOPartNumber", L"String exceeds 32KB.")},
        {"CustomInstallWithoutDisketteCommand", WithSystem(SystemSection().Set(L"CustomSystemInstall", L"yes")),
         KeyMessage(L"System", L"MakeDisketteCommand",
                    L"Custom preinstall is enabled, but there is no command to make a boot diskette.")},
        {"PartitionsOutOfRange", WithSystem(SystemSection().Set(L"Partitions", L"3")),
         KeyMessage(L"System", L"Partitions", L"Number must be be in the range 0 to 2.")},
        {"InvalidReboot", WithItem(IniSection(item).Set(L"Reboot", L"later")),
         KeyMessage(L"SOUND", L"Reboot", L"Must be No, Yes, Before, After or Both.")},
        // Checked before the item could be left out for its missing installer.
        {"ModelNotInModelID", WithItem(IniSection(item).Set(L"Models", L"Aero 5200,Aero 9000").Set(L"ManualPath", L"NONE")),
         KeyMessage(L"SOUND", L"Models", L"Model \"Aero 9000\" not found.")},
        {"DetectFalse", WithItem(IniSection(item).Set(L"Detect", L"false")),
         KeyMessage(L"SOUND", L"Detect", L"Must be No, Static or Dynamic.")},
        // Paths that would lead out of the CD or the work folder are refused before any use.
        {"AutoPathLeavesTheRoot", WithItem(IniSection(item).Set(L"AutoPath", L"..\\APPS\\X")),
         KeyMessage(L"SOUND", L"AutoPath", kOutside)},
        {"AutoPathIsTheRootItself", WithItem(IniSection(item).Set(L"AutoPath", L".")),
         KeyMessage(L"SOUND", L"AutoPath", kOutside)},
        {"AutoPathWithDotsInside", WithItem(IniSection(item).Set(L"AutoPath", L"APPS\\...\\X")),
         KeyMessage(L"SOUND", L"AutoPath", kOutside)},
        {"ManualPathAbsolute", WithItem(IniSection(item).Set(L"ManualPath", L"C:\\WINDOWS")),
         KeyMessage(L"SOUND", L"ManualPath", kOutside)},
        {"ManualPathRooted", WithItem(IniSection(item).Set(L"ManualPath", L"\\APP")),
         KeyMessage(L"SOUND", L"ManualPath", kOutside)},
        {"DescriptionFileOutside", WithItem(IniSection(item).Set(L"DescriptionFile", L"..\\..\\windows\\win.ini")),
         KeyMessage(L"SOUND", L"DescriptionFile", kOutside)},
        {"DescriptionFileOnAShare", WithItem(IniSection(item).Set(L"DescriptionFile", L"\\\\server\\x.txt")),
         KeyMessage(L"SOUND", L"DescriptionFile", kOutside)},
        {"AutoFilesEntryOutside", WithItem(IniSection(item).Set(L"AutoFiles", L"SETUP.EXE, ../keep/x.cab")),
         KeyMessage(L"SOUND", L"AutoFiles", kOutside)},
        {"StagePathOutside", WithSystem(SystemSection().Set(L"PreInstallPath", L"BIN\\..\\..")),
         KeyMessage(L"System", L"PreInstallPath", kOutside)},
        {"StageFilesOutside", WithSystem(SystemSection().Set(L"MakeDisketteFiles", L"D:\\BOOT.BIN")),
         KeyMessage(L"System", L"MakeDisketteFiles", kOutside)},
        {"BootCDPathOutside",
         WithSystem(SystemSection().Set(L"BootCDCommand", L"B.EXE").Set(L"BootCDDisk", L"1").Set(L"BootCDPath", L"..")),
         KeyMessage(L"System", L"BootCDPath", kOutside)},
    };
}

// Joins the shared catalogue fixture (folders, catalogue object and recorded message boxes) with
// gtest's parameter access, so each MessageCase runs against a fresh fixture.
class CatalogueMessageTest : public CatalogueTest, public ::testing::WithParamInterface<MessageCase> {};

} // namespace

// Writes the case's text as the catalogue, expects the full loader to fail, then checks that
// exactly one message was shown and that it equals the case's text character for character.
TEST_P(CatalogueMessageTest, LoadFailsWithExactlyThisMessage)
{
    WriteCatalogue(GetParam().catalogue);
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(GetParam().message);
}

// Names each instance after MessageCase::name, so a failure reads like
// Messages/CatalogueMessageTest.LoadFailsWithExactlyThisMessage/InvalidBoolean; these names must
// stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Messages, CatalogueMessageTest, ::testing::ValuesIn(MessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// No catalogue is written, so the file is absent; this message carries the full path built from
// the CD folder and uses the two-space "ERROR:" layout.
TEST_F(CatalogueTest, MissingCatalogueNamesItsPathAndTheProgram)
{
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(L"ERROR:  " + cd.path() + L"\\INSTALL.INI not found.\nMust be in the in the same directory as INSTALL.EXE.");
}

// The copy kept for a resumed run is written to the temp folder as UTF-16LE without a BOM and read
// by ReadContinuationCatalogue; with no system section anywhere it fails with "Section [System]
// not found." instead of the first-section message the full loader gives.
TEST_F(CatalogueTest, ReducedLoadersNeedASystemSectionSomewhere)
{
    ASSERT_TRUE(WriteFileBytes(temp / L"INSTALL.INI", EncodeText(CatalogueText({ItemSection(L"SOUND")}),
                                                                 TextEncoding::Utf16LeNoBom)));
    EXPECT_FALSE(ReadContinuationCatalogue(catalogue, true));
    ExpectOneMessage(L"ERROR:  INSTALL.INI\n\nSection [System] not found.");
}

// The description file is resolved next to the catalogue, so the catalogue path is pointed into
// the build folder and the message must carry that folder's full path.
TEST_F(CatalogueTest, UnreadableDescriptionFileNamesItsFullPath)
{
    // MEM.TXT links to the unreadable start of a process image (made by the build, on the Z: drive).
    const std::wstring folder = WinePath(CORVANE_BUILD_DIR) + L"\\unreadable_description";
    // MEM.TXT is made by the build, so the test stops at once if it is absent instead of reporting
    // a different message.
    ASSERT_TRUE(FileExists(folder + L"\\MEM.TXT"));
    CreateDirectoryW((folder + L"\\APP").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(folder + L"\\APP\\SETUP.EXE", "MZ"));
    // From here on, WriteCatalogue and ReadCatalogue work on INSTALL.INI inside the build folder
    // rather than in the fixture's CD folder.
    CatalogueEnv().catalogPath = folder + L"\\INSTALL.INI";
    WriteCatalogue(WithItem(ItemSection(L"SOUND").Set(L"DescriptionFile", L"MEM.TXT")));
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(KeyMessage(L"SOUND", L"DescriptionFile",
                                L"Can't read from description file \"" + folder + L"\\MEM.TXT\"."));
    // The folder belongs to the build rather than to the fixture, so the installer stub and the
    // catalogue written into it are removed by hand.
    DeleteTree(folder + L"\\APP");
    DeleteFileW((folder + L"\\INSTALL.INI").c_str());
}

// Positive counterpart of the root checks: dots inside a name (APP.V2, ..CAB, x..txt) are not "."
// or ".." parts, and a lone "\\" is accepted as an AutoFiles entry even though ManualPath "\\APP"
// is refused.
TEST_F(CatalogueTest, PathsInsideTheirRootLoad)
{
    IniSection item = ItemSection(L"SOUND")
                          .Set(L"AutoPath", L"APP.V2\\SUB")
                          .Set(L"AutoFiles", L"\\,SETUP.EXE,..CAB")
                          .Set(L"DescriptionFile", L"APP\\x..txt");
    // A leading backslash of a stage path stands for the CD root.
    IniSection system = SystemSection().Set(L"PreInstallPath", L"\\").Set(L"PostInstallPath", L"\\BIN");
    // A leading backslash is accepted on PreInstallPath and PostInstallPath, and the checks below
    // show that such values are kept as written.
    EXPECT_TRUE(Load({system, item}));
    const CInstallObject* loaded = Loaded(L"SOUND");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(L"APP.V2\\SUB", loaded->AutoPath);
    // The list keeps its entries in written order, including the lone backslash.
    EXPECT_EQ((StringList{L"\\", L"SETUP.EXE", L"..CAB"}), loaded->AutoFiles);
    EXPECT_EQ(L"\\BIN", catalogue.PostInstallPath);
}

// The catalogue copy of a resumed run is held to the same rule.
TEST_F(CatalogueTest, ContinuationCopyWithAPathOutsideIsRefused)
{
    // The item section here is named "0", and the continuation loader still names that section and
    // key in the same per-key layout as the full loader.
    ASSERT_TRUE(WriteFileBytes(temp / L"INSTALL.INI",
                               EncodeText(CatalogueText({SystemSection(), ItemSection(L"0").Set(L"AutoPath", L"..\\X")}),
                                          TextEncoding::Utf16LeNoBom)));
    EXPECT_FALSE(ReadContinuationCatalogue(catalogue, true));
    ExpectOneMessage(KeyMessage(L"0", L"AutoPath", kOutside));
}
