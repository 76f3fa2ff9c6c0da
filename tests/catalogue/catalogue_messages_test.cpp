// One small catalogue per message: the load fails with exactly that message, its text naming
// the file, the section and the key.
#include "catalogue/catalogue_loader.h"
#include "catalogue_fixture.h"
#include "engine/file_tree.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char* name;
    std::wstring catalogue;
    std::wstring message;
};

std::wstring WithItem(const IniSection& item)
{
    return CatalogueText({SystemSection(), item});
}

std::wstring WithSystem(const IniSection& system)
{
    return CatalogueText({system, ItemSection(L"SOUND")});
}

std::wstring KeyMessage(const std::wstring& section, const std::wstring& key, const std::wstring& text)
{
    return L"ERROR:\tINSTALL.INI\n\nSection:\t" + section + L"\nKey:\t" + key + L"\n\n" + text;
}

const std::wstring kTooLong(32767, L'x');

std::vector<MessageCase> MessageCases()
{
    const IniSection item = ItemSection(L"SOUND");
    const std::wstring emptyOrLong = L"String empty or exceeds 32KB.";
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
    };
}

class CatalogueMessageTest : public CatalogueTest, public ::testing::WithParamInterface<MessageCase> {};

} // namespace

TEST_P(CatalogueMessageTest, LoadFailsWithExactlyThisMessage)
{
    WriteCatalogue(GetParam().catalogue);
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Messages, CatalogueMessageTest, ::testing::ValuesIn(MessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST_F(CatalogueTest, MissingCatalogueNamesItsPathAndTheProgram)
{
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(L"ERROR:  " + cd.path() + L"\\INSTALL.INI not found.\nMust be in the in the same directory as INSTALL.EXE.");
}

TEST_F(CatalogueTest, ReducedLoadersNeedASystemSectionSomewhere)
{
    ASSERT_TRUE(WriteFileBytes(temp / L"INSTALL.INI", EncodeText(CatalogueText({ItemSection(L"SOUND")}),
                                                                 TextEncoding::Utf16LeNoBom)));
    EXPECT_FALSE(ReadContinuationCatalogue(catalogue, true));
    ExpectOneMessage(L"ERROR:  INSTALL.INI\n\nSection [System] not found.");
}

TEST_F(CatalogueTest, UnreadableDescriptionFileNamesItsFullPath)
{
    // The unreadable start of a process image, reached from a catalogue on the Z: drive.
    const std::wstring folder = WinePath(CORVANE_BUILD_DIR) + L"\\unreadable_description";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\APP").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(folder + L"\\APP\\SETUP.EXE", "MZ"));
    CatalogueEnv().catalogPath = folder + L"\\INSTALL.INI";
    const std::wstring relative = L"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\proc\\self\\mem";
    WriteCatalogue(WithItem(ItemSection(L"SOUND").Set(L"DescriptionFile", relative)));
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(KeyMessage(L"SOUND", L"DescriptionFile",
                                L"Can't read from description file \"" + folder + L"\\" + relative + L"\"."));
    DeleteTree(folder);
}
