/*
 * Tests for the item stage of the catalogue loader. Each test builds a system section plus item
 * sections, loads them through the fixture, and checks which items were taken, what each key left
 * in its CInstallObject, and the lists derived afterwards: title order, the Auto, Manual and
 * Visible index lists, DependsOn with RequiredBy, and ExcludedWith. The fixture's machine fields
 * (versionTag, oemTag, version, productName) feed the destination, region and CTO filters.
 * LoadItems clears the catalogue and the mode flags before every load, which lets one test loop
 * over many cases.
 */
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds helpers that always put the system section first and start each load from a cleared
// catalogue.
class ItemLoaderTest : public CatalogueTest {
protected:
    // Loads the system section and the items afresh; false when the load failed.
    bool LoadItems(const std::vector<IniSection>& items, IniSection system = SystemSection(), bool automatic = false)
    {
        // Without the reset, items and mode flags from the previous case in a loop would carry
        // into this load and change GetSize and the selection flags.
        catalogue.Clear();
        Modes() = ModeFlags();
        // The system section goes first because the loader refuses a catalogue that does not start
        // with it.
        std::vector<IniSection> sections{system};
        sections.insert(sections.end(), items.begin(), items.end());
        return Load(sections, automatic);
    }
    // Whether the one item was taken into the catalogue.
    bool Taken(const IniSection& item, IniSection system = SystemSection())
    {
        // An item dropped by a filter still leaves a successful load, so success is expected here
        // and the size tells taken (1) from dropped (0).
        EXPECT_TRUE(LoadItems({item}, system)) << item.Text();
        return catalogue.GetSize() == 1;
    }
};

// Gives each item the title "Title " plus its name; items are later sorted by title, so with this
// helper the title order follows the section names.
IniSection Item(const std::wstring& name) { return ItemSection(name, L"Title " + name); }

} // namespace

// Sets every item key at once; with SupportCTO off the CTOPartNumber is discarded, and outside
// automatic mode Factory does not select the item while Minimum does set MinimumSelected.
TEST_F(ItemLoaderTest, EveryKeyLandsInItsMember)
{
    IniSection item(L"Sound", {
        {L"Destination", L"U"}, {L"Models", L"Aero 5200,Aero 5100"}, {L"OSType", L"Windows XP"}, {L"OS", L"no"},
        {L"Title", L"Sound Driver"}, {L"Version", L"5.10"}, {L"PartNumber", L"DRV-1"}, {L"Description", L"About"},
        {L"Level", L"7"}, {L"LevelName", L"Drivers"}, {L"Category", L"Audio"}, {L"Corvane", L"yes"},
        {L"Factory", L"yes"}, {L"Minimum", L"true"}, {L"Visible", L"1"}, {L"Reboot", L"before"},
        {L"Detect", L"dynamic"}, {L"DetectCommand", L"DETECT.EXE"}, {L"AutoToolName", L"Tool"},
        {L"AutoToolVersion", L"2"}, {L"AutoDisk", L"3"}, {L"AutoPath", L"AUTO"}, {L"AutoCommand", L"SETUP.EXE -s"},
        {L"AutoFiles", L"A.CAB,B.CAB"}, {L"ManualDisk", L"2"}, {L"ManualPath", L"APP"},
        {L"ManualCommand", L"SETUP.EXE /manual ; comment"}, {L"CTOPartNumber", L"ignored outside CTO"},
    });
    // On failure, prints the first shown message to explain why the load stopped.
    ASSERT_TRUE(LoadItems({item})) << (boxes.shown().empty() ? L"" : boxes.shown()[0].text);
    ASSERT_EQ(1u, catalogue.GetSize());
    const CInstallObject& i = catalogue.GetAt(0);
    EXPECT_EQ(L"Sound", i.SectionName);
    EXPECT_EQ(L"U", i.Destination);
    EXPECT_EQ((StringList{L"Aero 5200", L"Aero 5100"}), i.Models);
    EXPECT_EQ(L"Windows XP", i.OSType);
    EXPECT_FALSE(i.OS);
    EXPECT_EQ(L"Sound Driver", i.Title);
    EXPECT_EQ(L"5.10", i.Version);
    EXPECT_EQ(L"DRV-1", i.PartNumber);
    EXPECT_EQ(L"About", i.Description);
    EXPECT_EQ(7, i.Level);
    EXPECT_EQ(L"Drivers", i.LevelName);
    EXPECT_EQ(L"Audio", i.Category);
    EXPECT_TRUE(i.Corvane && i.Factory && i.Minimum && i.Visible);
    EXPECT_EQ(RebootBefore, i.Reboot);
    EXPECT_EQ(DetectModeDynamic, i.Detect);
    EXPECT_EQ(L"DETECT.EXE", i.DetectCommand);
    EXPECT_EQ(L"Tool", i.AutoToolName);
    EXPECT_EQ(L"2", i.AutoToolVersion);
    EXPECT_EQ(L"3", i.AutoDisk);
    EXPECT_EQ(L"AUTO", i.AutoPath);
    EXPECT_EQ(L"SETUP.EXE -s", i.AutoCommand);
    EXPECT_EQ((StringList{L"A.CAB", L"B.CAB"}), i.AutoFiles);
    EXPECT_EQ(L"2", i.ManualDisk);
    EXPECT_EQ(L"APP", i.ManualPath);
    // "SETUP.EXE /manual ; comment" loses its comment and is split at the space into the command
    // and its arguments.
    EXPECT_EQ(L"SETUP.EXE", i.ManualCommand);
    EXPECT_EQ(L"/manual", i.ManualArguments);
    EXPECT_EQ(L"", i.CTOPartNumber);
    EXPECT_FALSE(i.Selected);  // Factory items start selected only in automatic mode
    EXPECT_TRUE(i.MinimumSelected);
    EXPECT_TRUE(i.Applicable);
    EXPECT_TRUE(i.DependsOn.empty() && i.ExcludedWith.empty() && i.RequiredBy.empty());
}

// Each case loads one item with a single key set or removed and checks the resulting member. Level
// keeps a sign and reads the leading digits of "12th" as 12; ManualDisk falls back to "1" when
// missing or empty; Title drops a "; comment", but Description keeps ";" and turns "%" into CRLF.
TEST_F(ItemLoaderTest, DefaultsAndAcceptedValues)
{
    using Check = std::function<bool(const CInstallObject&)>;
    const struct {
        const wchar_t* key;
        const wchar_t* value;  // null: the key is missing
        Check check;
    } cases[] = {
        {L"Visible", nullptr, [](const CInstallObject& i) { return i.Visible; }},
        {L"Corvane", nullptr, [](const CInstallObject& i) { return !i.Corvane; }},
        {L"Detect", nullptr, [](const CInstallObject& i) { return i.Detect == DetectModeStatic; }},
        {L"Detect", L"0", [](const CInstallObject& i) { return i.Detect == DetectModeNone; }},
        {L"Reboot", L"shutdown", [](const CInstallObject& i) { return i.Reboot == RebootShutdown; }},
        {L"Level", L"-3", [](const CInstallObject& i) { return i.Level == -3; }},
        {L"Level", L"0", [](const CInstallObject& i) { return i.Level == 0; }},
        {L"Level", L"12th", [](const CInstallObject& i) { return i.Level == 12; }},
        {L"ManualDisk", nullptr, [](const CInstallObject& i) { return i.ManualDisk == L"1"; }},
        {L"ManualDisk", L"", [](const CInstallObject& i) { return i.ManualDisk == L"1"; }},
        {L"ManualDisk", L"2 ; second disk", [](const CInstallObject& i) { return i.ManualDisk == L"2"; }},
        {L"Title", L"Sound ; internal name", [](const CInstallObject& i) { return i.Title == L"Sound"; }},
        {L"Description", L"one ; two%three", [](const CInstallObject& i) { return i.Description == L"one ; two\r\nthree"; }},
    };
    // A fresh item per case, so a key set by one case never leaks into the next.
    for (const auto& c : cases) {
        IniSection item = Item(L"SOUND");
        if (c.value)
            item.Set(c.key, c.value);
        else
            item.Remove(c.key);
        ASSERT_TRUE(LoadItems({item})) << c.key;
        ASSERT_EQ(1u, catalogue.GetSize()) << c.key;
        EXPECT_TRUE(c.check(catalogue.GetAt(0))) << c.key << "=" << (c.value ? c.value : L"(missing)");
    }
    // None of these values is an error, so no message may have been shown across all the cases.
    EXPECT_TRUE(boxes.shown().empty());
}

// A comma-separated Destination is split, trimmed and compared without regard to case; without a
// comma the value after comment stripping is compared whole, so quotes stop a match. Trace:
// versionTag "U" with region "A" becomes "UT", so "U" no longer matches and "UT" does. An empty or
// over-long value places no limit.
TEST_F(ItemLoaderTest, DestinationAndRegion)
{
    const std::wstring tooLong(32767, L'E');
    const struct {
        std::wstring destination;
        const wchar_t* versionTag;
        const wchar_t* oemTag;
        bool taken;
    } cases[] = {
        {L"", L"U", L"7", true},
        {L"U", L"U", L"7", true},  // region 7 keeps "U"
        {L"u ; region", L"U", L"7", true},
        {L"E", L"U", L"7", false},
        {L"E , u ,X", L"U", L"7", true},
        {L"\" U \"", L"U", L"7", false},  // without a comma the value is compared whole
        {L"U", L"U", L"A", false},        // region A makes the code "UT"
        {L"UT", L"U", L"A", true},
        {L"U", L"U", L"Z", true},  // a region not in the table leaves "U"
        {L"E", L"E", L"A", true},  // only "U" is refined
        {tooLong, L"U", L"7", true},  // too long counts as absent
    };
    // versionTag and oemTag are the machine's region inputs that the filter combines through
    // ApplyRegionRule.
    for (const auto& c : cases) {
        machine.versionTag = c.versionTag;
        machine.oemTag = c.oemTag;
        EXPECT_EQ(c.taken, Taken(Item(L"SOUND").Set(L"Destination", c.destination)))
            << c.destination.substr(0, 20) << " tag " << c.versionTag << " region " << c.oemTag;
    }
}

// Only the exact code "U" is refined: regions "A" and "P" give "UT", while "7", an empty region,
// "E" and "UK" come back unchanged.
TEST(ApplyRegionRule, RefinesOnlyTheUnitedStatesCode)
{
    EXPECT_EQ(L"U", ApplyRegionRule(L"U", L"7"));
    EXPECT_EQ(L"UT", ApplyRegionRule(L"U", L"A"));
    EXPECT_EQ(L"UT", ApplyRegionRule(L"U", L"P"));
    EXPECT_EQ(L"U", ApplyRegionRule(L"U", L""));
    EXPECT_EQ(L"E", ApplyRegionRule(L"E", L"A"));
    EXPECT_EQ(L"UK", ApplyRegionRule(L"UK", L"A"));
}

// With SupportCTO, OSType must name the machine's system exactly as written, and Models entries
// must match without trimming. CTOPartNumber is compared without regard to case against the part
// number taken from the version, so "pn4711" matches the version "PN4711-U2"; a version without a
// dash gives no part number, so even an empty entry drops the item. SupportCBCD keeps the OSType
// filter but drops the model and part-number filters.
TEST_F(ItemLoaderTest, CTOFiltersByOperatingSystemModelAndPartNumber)
{
    const IniSection cto = SystemSection().Set(L"SupportCTO", L"1");
    const IniSection cbcd = SystemSection().Set(L"SupportCBCD", L"1");
    const struct {
        const IniSection& system;
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* version;
        bool taken;
    } cases[] = {
        {cto, L"OSType", L"", L"PN4711-U2", true},
        {cto, L"OSType", L"Windows XP Professional, Windows 7", L"PN4711-U2", true},
        {cto, L"OSType", L"any os", L"PN4711-U2", true},
        {cto, L"OSType", L"Windows 7", L"PN4711-U2", false},
        {cto, L"OSType", L"windows xp", L"PN4711-U2", false},  // the name is compared as written
        {cto, L"Models", L"Aero 5200,Aero 5100", L"PN4711-U2", true},
        {cto, L"Models", L"Aero 5200, Aero 5100", L"PN4711-U2", false},  // entries are not trimmed
        {cto, L"Models", L"?", L"PN4711-U2", false},
        {cto, L"CTOPartNumber", L"x,pn4711", L"PN4711-U2", true},
        {cto, L"CTOPartNumber", L"PN4712", L"PN4711-U2", false},
        {cto, L"CTOPartNumber", L"", L"NODASH", false},  // a machine without part number
        {cbcd, L"OSType", L"Windows 7", L"PN4711-U2", false},
        {cbcd, L"Models", L"Aero 5200", L"NODASH", true},  // CBCD mode filters by system only
    };
    // machine.version is the source of the part number the CTOPartNumber filter compares against.
    for (const auto& c : cases) {
        machine.version = c.version;
        EXPECT_EQ(c.taken, Taken(Item(L"SOUND").Set(c.key, c.value), c.system)) << c.key << "=" << c.value;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The product name matches nothing in ModelID, yet the machine counts as supported through the
// entry "aero5-mb"; the CTO model filter then accepts only that entry (matched here without regard
// to case), so VIDEO with "Aero 5100" is dropped.
TEST_F(ItemLoaderTest, CTOModelFilterUsesTheBaseboardTheMachineWasRecognisedBy)
{
    machine.productName = L"Unlisted 9";
    ASSERT_TRUE(LoadItems({Item(L"SOUND").Set(L"Models", L"AERO5-MB"), Item(L"VIDEO").Set(L"Models", L"Aero 5100")},
                          SystemSection().Set(L"ModelID", L"Aero 5100,aero5-mb").Set(L"SupportCTO", L"1")));
    EXPECT_TRUE(catalogue.MachineSupported);
    EXPECT_EQ((std::vector<std::wstring>{L"SOUND"}), SectionsInOrder());
}

// Unlike OptionalKeyTooLong, where the same kind of message ends the load, an over-long key read
// inside a CTO filter shows its message, drops only that item and lets VIDEO load.
TEST_F(ItemLoaderTest, AMessageInsideACTOFilterSkipsTheItemOnly)
{
    ASSERT_TRUE(LoadItems({Item(L"SOUND").Set(L"OSType", std::wstring(32767, L'x')), Item(L"VIDEO")},
                          SystemSection().Set(L"SupportCTO", L"1")));
    ExpectOneMessage(L"ERROR:\tINSTALL.INI\n\nSection:\tSOUND\nKey:\tOSType\n\nString exceeds 32KB.");
    EXPECT_EQ((std::vector<std::wstring>{L"VIDEO"}), SectionsInOrder());
}

// An OS item needs InstallVersion above 1.06; a missing key counts as 1.000, and 1.07 and 2 both
// pass. OperatingSystemType is set from the item's OSType even when the item is dropped, and OS
// items never enter VisibleList, so only SOUND is counted there.
TEST_F(ItemLoaderTest, OperatingSystemItemsNeedAnInstallVersionAbove106)
{
    const IniSection os = Item(L"WINXP").Set(L"OS", L"yes").Set(L"OSType", L"Windows XP");
    const struct {
        const wchar_t* installVersion;  // null: missing, "1.000"
        bool taken;
    } cases[] = {{nullptr, false}, {L"1.06", false}, {L"1.07", true}, {L"2", true}};
    for (const auto& c : cases) {
        IniSection system = SystemSection();
        if (c.installVersion)
            system.Set(L"InstallVersion", c.installVersion);
        ASSERT_TRUE(LoadItems({os, Item(L"SOUND")}, system));
        EXPECT_EQ(c.taken, Loaded(L"WINXP") != nullptr) << (c.installVersion ? c.installVersion : L"(missing)");
        EXPECT_EQ(L"Windows XP", catalogue.OperatingSystemType);
        EXPECT_EQ(1u, catalogue.VisibleList.size());  // never offered as a choice
    }
}

// Models decides Applicable, not whether the item is taken: an empty list applies everywhere,
// "AERO 5100" matches without regard to case, "Aero 5200" alone does not apply, and a "?" listed
// in both ModelID and Models makes the item applicable.
TEST_F(ItemLoaderTest, ApplicableByModels)
{
    const struct {
        const wchar_t* modelId;
        const wchar_t* models;
        bool applicable;
    } cases[] = {
        {L"Aero 5100,Aero 5200", L"", true},
        {L"Aero 5100,Aero 5200", L"AERO 5100", true},
        {L"Aero 5100,Aero 5200", L"Aero 5200", false},
        {L"Aero 5100,Aero 5200,?", L"Aero 5200,?", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadItems({Item(L"SOUND").Set(L"Models", c.models)}, SystemSection().Set(L"ModelID", c.modelId)))
            << c.models;
        EXPECT_EQ(c.applicable, catalogue.GetAt(0).Applicable) << c.models;
    }
}

// A readable file supplies the description verbatim, with "%" kept; a missing file (after its
// comment is stripped) leaves its own path as the text; an empty file or an empty DescriptionFile
// falls back to the Description key, where "%" becomes CRLF.
TEST_F(ItemLoaderTest, DescriptionsFromFileValueOrKey)
{
    CreateDirectoryW((cd / L"DESC").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(cd / L"DESC\\SOUND.TXT", "Plays sound.\r\n100% tested"));
    ASSERT_TRUE(WriteFileBytes(cd / L"DESC\\EMPTY.TXT", ""));
    const struct {
        const wchar_t* file;
        const wchar_t* description;
        std::wstring expected;
    } cases[] = {
        {L"DESC\\SOUND.TXT", L"ignored", L"Plays sound.\r\n100% tested"},
        {L"DESC\\NONE.TXT ; missing", L"ignored", L"DESC\\NONE.TXT"},
        {L"DESC\\EMPTY.TXT", L"From the key%second line", L"From the key\r\nsecond line"},
        {L"", L"Only the key", L"Only the key"},
    };
    // Each case reloads the same SOUND item, with the description settings varied.
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadItems({Item(L"SOUND").Set(L"DescriptionFile", c.file).Set(L"Description", c.description)}));
        EXPECT_EQ(c.expected, catalogue.GetAt(0).Description) << c.file;
    }
}

// Automatic mode reads no descriptions at all, so even an over-long DescriptionFile shows no
// message; Factory then sets Selected and Minimum sets MinimumSelected, each on its own item.
TEST_F(ItemLoaderTest, AutomaticModeReadsNoDescriptionAndSelectsFactoryItems)
{
    ASSERT_TRUE(LoadItems({Item(L"SOUND").Set(L"DescriptionFile", std::wstring(32767, L'x')).Set(L"Factory", L"yes"),
                           Item(L"VIDEO").Set(L"Description", L"text").Set(L"Minimum", L"yes")},
                          SystemSection(), true));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(Loaded(L"SOUND")->Description.empty() && Loaded(L"VIDEO")->Description.empty());
    EXPECT_TRUE(Loaded(L"SOUND")->Selected && !Loaded(L"SOUND")->MinimumSelected);
    EXPECT_TRUE(!Loaded(L"VIDEO")->Selected && Loaded(L"VIDEO")->MinimumSelected);
}

// An item whose manual installer is missing is dropped without a message; a command naming an
// existing folder (APP\TOOLS is created here) counts as found, so FOLDER stays.
TEST_F(ItemLoaderTest, MissingManualInstallerLeavesTheItemOutSilently)
{
    CreateDirectoryW((cd / L"APP\\TOOLS").c_str(), nullptr);
    ASSERT_TRUE(LoadItems({Item(L"GONE").Set(L"ManualCommand", L"NOSETUP.EXE /s"),
                           Item(L"FOLDER").Set(L"ManualCommand", L"TOOLS -x"), Item(L"SOUND")}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ((std::vector<std::wstring>{L"FOLDER", L"SOUND"}), SectionsInOrder());
}

// Titles are compared by UTF-16 code units, so uppercase comes before lowercase and "Ärger"
// (U+00C4) after every ASCII title; equal titles keep their input order. Trace: Alpha (S6), Beta
// (S2, S5), alpha (S4), beta (S1), Ärger (S3).
TEST_F(ItemLoaderTest, StableSortByTitleCodeUnits)
{
    ASSERT_TRUE(LoadItems({ItemSection(L"S1", L"beta"), ItemSection(L"S2", L"Beta"), ItemSection(L"S3", L"\u00c4rger"),
                           ItemSection(L"S4", L"alpha"), ItemSection(L"S5", L"Beta"), ItemSection(L"S6", L"Alpha")}));
    EXPECT_EQ((std::vector<std::wstring>{L"S6", L"S2", L"S5", L"S4", L"S1", L"S3"}), SectionsInOrder());
}

// After sorting, A to E take indexes 0 to 4. Only A has an AutoCommand and is visible and
// applicable; B joins A in ManualList; D, which only applies to another model, stays in
// VisibleList; hidden C and OS item E are in no list. Current starts on VisibleList.
TEST_F(ItemLoaderTest, IndexListsOverTheSortedItems)
{
    ASSERT_TRUE(LoadItems({
        ItemSection(L"A", L"a both").Set(L"AutoCommand", L"A.EXE"),
        ItemSection(L"B", L"b manual only"),
        ItemSection(L"C", L"c hidden").Set(L"Visible", L"no").Set(L"AutoCommand", L"C.EXE"),
        ItemSection(L"D", L"d other model").Set(L"Models", L"Aero 5200").Set(L"AutoCommand", L"D.EXE"),
        ItemSection(L"E", L"e os").Set(L"OS", L"yes").Set(L"AutoCommand", L"E.EXE"),
    }, SystemSection().Set(L"InstallVersion", L"1.07")));
    EXPECT_EQ((IndexList{0}), catalogue.AutoList);
    EXPECT_EQ((IndexList{0, 1}), catalogue.ManualList);
    EXPECT_EQ((IndexList{0, 1, 3}), catalogue.VisibleList);
    EXPECT_TRUE(&catalogue.Current() == &catalogue.VisibleList);
}

// The third ItemSection argument is the level. Names match without regard to case and without
// trimming, unknown names are skipped silently, and a leading comma ends the list. APP's list is
// ordered by level, keeping the written order among equals, and keeps the duplicate: video (5),
// CHIPSET (1), AUDIO (5), video (5) gives 3, 2, 1, 2.
TEST_F(ItemLoaderTest, DependenciesOrderedByLevelAndKnownToTheirDependants)
{
    ASSERT_TRUE(LoadItems({
        ItemSection(L"APP", L"1 app", L"9").Set(L"Dependencies", L"video,CHIPSET,NOSUCH,AUDIO,video"),
        ItemSection(L"AUDIO", L"2 audio", L"5").Set(L"Dependencies", L",CHIPSET"),
        ItemSection(L"VIDEO", L"3 video", L"5").Set(L"Dependencies", L"AUDIO, CHIPSET"),
        ItemSection(L"CHIPSET", L"4 chipset", L"1").Set(L"Dependencies", L"NOSUCH,"),
    }));
    // Indexes follow the titles: APP 0, AUDIO 1, VIDEO 2, CHIPSET 3.
    EXPECT_EQ((IndexList{3, 2, 1, 2}), catalogue.GetAt(0).DependsOn);
    EXPECT_TRUE(catalogue.GetAt(1).DependsOn.empty());  // a leading comma ends the list
    EXPECT_EQ((IndexList{1}), catalogue.GetAt(2).DependsOn);  // " CHIPSET" names no section
    EXPECT_TRUE(catalogue.GetAt(3).DependsOn.empty());  // nor does the empty name after a trailing comma
    // RequiredBy mirrors DependsOn, one entry per reference, so APP's two references to VIDEO give
    // VIDEO {0, 0}.
    EXPECT_EQ((IndexList{0, 2}), catalogue.GetAt(1).RequiredBy);
    EXPECT_EQ((IndexList{0, 0}), catalogue.GetAt(2).RequiredBy);
    EXPECT_EQ((IndexList{0}), catalogue.GetAt(3).RequiredBy);
    EXPECT_TRUE(boxes.shown().empty());
}

// A tab separates names like a comma does, and names match without regard to case; each pair is
// linked once in both directions, so WLAN_G and WLAN_N naming each other still give one link each,
// and MODEM receives its link from WLAN_G.
TEST_F(ItemLoaderTest, ExclusionsWorkBothWaysOnce)
{
    ASSERT_TRUE(LoadItems({
        ItemSection(L"WLAN_G", L"1 g").Set(L"Exclusions", L"wlan_n\tWLAN_N,MODEM"),
        ItemSection(L"WLAN_N", L"2 n").Set(L"Exclusions", L"WLAN_G"),
        ItemSection(L"MODEM", L"3 modem"),
    }));
    EXPECT_EQ((IndexList{1, 2}), catalogue.GetAt(0).ExcludedWith);
    EXPECT_EQ((IndexList{0}), catalogue.GetAt(1).ExcludedWith);
    EXPECT_EQ((IndexList{0}), catalogue.GetAt(2).ExcludedWith);

    // A space is not a separator and is not trimmed, so " WLAN_N" names no section and this time
    // the load fails.
    EXPECT_FALSE(LoadItems({ItemSection(L"WLAN_G").Set(L"Exclusions", L"MODEM, WLAN_N"), ItemSection(L"MODEM"),
                            ItemSection(L"WLAN_N")}));
    ExpectOneMessage(L"ERROR:\tINSTALL.INI\n\nSection:\tWLAN_G\nKey:\tExclusions\n\nTag \" WLAN_N\" not found.");
}

// The catalogue and the description file are written in the same encoding each round; non-ASCII
// text must survive in the title, the folder name, the command (which keeps its inner space and
// drops "/s") and a "%" description.
TEST_F(ItemLoaderTest, CatalogueAndDescriptionEncodings)
{
    const std::wstring folder = L"Pfad \u00dc";
    CreateDirectoryW((cd / folder).c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(cd / (folder + L"\\Setup \u00e9.exe"), "MZ"));
    const std::wstring description = L"Gr\u00fc\u00dfe aus M\u00fcnchen";
    // The catalogue is cleared at the start of each round, as ReadCatalogue here does not go
    // through LoadItems.
    for (TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf8Bom, TextEncoding::Utf16LeBom,
                                  TextEncoding::Utf16BeBom}) {
        catalogue.Clear();
        ASSERT_TRUE(WriteFileBytes(cd / L"DESC.TXT", EncodeText(description, encoding)));
        WriteCatalogue(CatalogueText({SystemSection(), ItemSection(L"SOUND", L"Caf\u00e9 Player")
                                                           .Set(L"DescriptionFile", L"DESC.TXT")
                                                           .Set(L"ManualPath", folder)
                                                           .Set(L"ManualCommand", L"Setup \u00e9.exe /s"),
                                      ItemSection(L"VIDEO", L"Video").Set(L"Description", L"Gr\u00fc\u00dfe%zwei")}),
                       encoding);
        ASSERT_TRUE(ReadCatalogue(catalogue, false)) << static_cast<int>(encoding);
        ASSERT_EQ(2u, catalogue.GetSize()) << static_cast<int>(encoding);
        const CInstallObject& item = *Loaded(L"SOUND");
        EXPECT_EQ(L"Caf\u00e9 Player", item.Title) << static_cast<int>(encoding);
        EXPECT_EQ(description, item.Description) << static_cast<int>(encoding);
        EXPECT_EQ(L"Setup \u00e9.exe", item.ManualCommand) << static_cast<int>(encoding);
        EXPECT_EQ(L"Gr\u00fc\u00dfe\r\nzwei", Loaded(L"VIDEO")->Description) << static_cast<int>(encoding);
    }
}

// Written as UTF-8 with a BOM and with [SYSTEM] on its first line, the catalogue fails with the
// same message as one whose system section is not first.
TEST_F(ItemLoaderTest, Utf8CatalogueWithItsSystemSectionOnTheFirstLine)
{
    WriteCatalogue(SystemSection().Text() + ItemSection(L"SOUND").Text(), TextEncoding::Utf8Bom);
    EXPECT_FALSE(ReadCatalogue(catalogue, false));
    ExpectOneMessage(L"Missing [SYSTEM] section. [SYSTEM] section must start on second line.");
}

// Loads the sample catalogue from the source tree together with its four description files and a
// stub installer in BIN, with the product name set to a model that the sample lists.
TEST_F(ItemLoaderTest, TheSampleCDCatalogueLoads)
{
    const std::wstring source = WinePath(CORVANE_SOURCE_DIR) + L"\\cd\\";
    ASSERT_TRUE(WriteFileBytes(CatalogueEnv().catalogPath, ReadFileBytes(source + L"INSTALL.INI")));
    CreateDirectoryW((cd / L"APPS").c_str(), nullptr);
    for (const wchar_t* name : {L"CHIPSET", L"VIDEO", L"AUDIO", L"DVD"}) {
        const std::wstring description = L"APPS\\" + std::wstring(name) + L"\\" + name + L".TXT";
        CreateDirectoryW((cd / (L"APPS\\" + std::wstring(name))).c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(cd / description, ReadFileBytes(source + description)));
    }
    CreateDirectoryW((cd / L"BIN").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(cd / L"BIN\\TESTINST.EXE", "MZ"));
    machine.productName = L"Corvane X100";
    ASSERT_TRUE(ReadCatalogue(catalogue, false));
    EXPECT_TRUE(boxes.shown().empty());
    // The expected order is the title order of the sample's sections; WINXP loads but, as an OS
    // item, is offered in no list.
    EXPECT_EQ((std::vector<std::wstring>{L"CHIPSET", L"DVD", L"VIDEO", L"AUDIO", L"RECOVERY", L"WLAN_A", L"WLAN_N", L"WINXP"}),
              SectionsInOrder());
    EXPECT_EQ(L"Windows XP", catalogue.OperatingSystemType);
    EXPECT_EQ(L"Installs the display driver and the display control panel.\r\nRequires the chipset driver.",
              Loaded(L"VIDEO")->Description);
    EXPECT_TRUE(Loaded(L"WLAN_A")->Applicable);
    EXPECT_FALSE(Loaded(L"WLAN_N")->Applicable);  // for the X200 only
}
