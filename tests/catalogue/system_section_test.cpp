/*
 * Tests how the catalogue loader fills the catalogue object from the system section of the install
 * file. It covers the values used for missing keys, how each key lands in its member, and the
 * global mode flags. Those flags follow a strict digit-only reading of the raw text, while the
 * members follow a lenient parsed boolean. Further cases cover the partition fallback, model
 * matching in CTO mode, a failed machine identity, and the preset reader, which looks at only a
 * few switches of the first system section. The fixture clears the catalogue and resets the shared
 * mode flags before every reload, so the cases in one loop stay independent.
 */
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "catalogue_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Loads a catalogue whose system section has `key` set (or removed when there is no value).
class SystemSectionTest : public CatalogueTest {
protected:
    // Every load starts from an empty catalogue and default mode flags, because Modes() is global
    // state the loader writes and the loops below reload many times in one test. A nullopt value
    // removes the key, so the "missing" case stays distinct from the empty-string case.
    bool LoadWith(const std::wstring& key, const std::optional<std::wstring>& value)
    {
        catalogue.Clear();
        Modes() = ModeFlags();
        IniSection system = SystemSection();
        if (value)
            system.Set(key, *value);
        else
            system.Remove(key);
        return Load({system});
    }
};

} // namespace

// A bare default section shows the fallbacks for absent keys. Current() is compared by address
// because it must be the visible list itself, not an equal copy.
TEST_F(SystemSectionTest, DefaultsOfMissingKeys)
{
    ASSERT_TRUE(Load({SystemSection()}));
    EXPECT_EQ(L"1.000", catalogue.InstallVersion);
    EXPECT_EQ(L"1", catalogue.InstallStart);
    EXPECT_EQ(L"", catalogue.Version);
    EXPECT_EQ(2, catalogue.Partitions);
    EXPECT_FALSE(catalogue.Production || catalogue.AutoAppsInstall || catalogue.CustomSystemInstall ||
                 catalogue.OSReinstall || catalogue.WINPE || catalogue.SupportCBCD || catalogue.SupportCTO);
    EXPECT_FALSE(catalogue.NoSciFunction || catalogue.Inventec || catalogue.Quanta || catalogue.Asus);
    EXPECT_TRUE(catalogue.BootCDDevice);
    EXPECT_TRUE(catalogue.InstallFromDriveC);
    EXPECT_TRUE(catalogue.MachineSupported);
    EXPECT_TRUE(catalogue.VisibleList.empty() && catalogue.AutoList.empty() && catalogue.ManualList.empty());
    EXPECT_TRUE(&catalogue.Current() == &catalogue.VisibleList);
}

// Each value exercises one reader. A trailing "; ..." comment is cut from scalar values. ModelID
// is split on commas. File lists split on commas and tabs. Boolean members accept words, so
// "TRUE", "yes" and "Yes" all set their members.
TEST_F(SystemSectionTest, EveryKeyLandsInItsMember)
{
    IniSection system(L"SYSTEM", {
        {L"InstallVersion", L"1.070 ; rule"}, {L"InstallStart", L"3"}, {L"Version", L"2.10"},
        {L"ModelName", L"Aero 5"}, {L"ModelID", L"Aero 5100 ,\tAero 5200 ; the series"},
        {L"Production", L"TRUE"}, {L"AutoAppsInstall", L"yes"}, {L"CustomSystemInstall", L"1"},
        {L"OSReinstall", L"Yes"}, {L"Partitions", L"1 ; one"}, {L"SciFunctionSupported", L"0"},
        {L"Inventec", L"1"}, {L"Quanta", L"0"}, {L"Asus", L"1"}, {L"WINPE", L""}, {L"SupportCBCD", L"true"},
        {L"SupportCTO", L"no"}, {L"InstallFromDriveC", L"0"}, {L"TempInstallPath", L"C:\\KTLXTMP"},
        {L"BootCDCommand", L"BOOTCD.EXE"}, {L"DisablePartition", L"D"}, {L"BootCDDisk", L"1"},
        {L"BootCDPath", L"BOOT"}, {L"BootCDFiles", L"A.BIN, B.BIN"}, {L"BootCDDevice", L"no"},
        {L"BootDisketteCommand", L"BOOTFD.EXE"}, {L"BootDisketteDisk", L"2"}, {L"BootDiskettePath", L"FD"},
        {L"BootDisketteFiles", L"C.BIN"}, {L"MakeDisketteDisk", L"3"}, {L"MakeDiskettePath", L"MK"},
        {L"MakeDisketteCommand", L"MKBOOT.BAT"}, {L"MakeDisketteFiles", L"D.BIN,E.BIN"},
        {L"PreInstallDisk", L"4"}, {L"PreInstallPath", L"PRE"}, {L"PreInstallCommand", L"PRE.BAT"},
        {L"PreInstallFiles", L"F.BIN"}, {L"PostInstallDisk", L"5"}, {L"PostInstallPath", L"POST"},
        {L"PostInstallCommand", L"POST.BAT"}, {L"PostInstallFiles", L"G.BIN\tH.BIN"},
    });
    ASSERT_TRUE(Load({system}));
    const CInstallObjectArray& c = catalogue;
    EXPECT_EQ(L"1.070", c.InstallVersion);
    EXPECT_EQ(L"3", c.InstallStart);
    EXPECT_EQ(L"2.10", c.Version);
    EXPECT_EQ(L"Aero 5", c.ModelName);
    // The first model keeps its blank before the comma, while the tab after the comma is dropped.
    // The environment keeps the whole ModelID text with only its comment cut.
    EXPECT_EQ((StringList{L"Aero 5100 ", L"Aero 5200"}), c.ModelID);
    EXPECT_EQ(L"Aero 5100 ,\tAero 5200", CatalogueEnv().modelIdText);
    EXPECT_TRUE(c.Production && c.AutoAppsInstall && c.CustomSystemInstall && c.OSReinstall);
    EXPECT_EQ(1, c.Partitions);
    // SciFunctionSupported "0" sets the inverted member NoSciFunction.
    EXPECT_TRUE(c.NoSciFunction && c.Inventec && !c.Quanta && c.Asus);
    // An empty WINPE value reads as false, not as an error.
    EXPECT_TRUE(!c.WINPE && c.SupportCBCD && !c.SupportCTO && !c.InstallFromDriveC);
    EXPECT_EQ(L"C:\\KTLXTMP", c.TempInstallPath);
    // The five stages share one disk/path/command/files shape, so a single loop checks them all. A
    // failing row shows its expected values, which name the stage.
    const struct {
        std::wstring disk, path, command;
        StringList files;
        std::wstring expectedDisk, expectedPath, expectedCommand;
        StringList expectedFiles;
    } stages[] = {
        {c.BootCDDisk, c.BootCDPath, c.BootCDCommand, c.BootCDFiles, L"1", L"BOOT", L"BOOTCD.EXE", {L"A.BIN", L"B.BIN"}},
        {c.BootDisketteDisk, c.BootDiskettePath, c.BootDisketteCommand, c.BootDisketteFiles, L"2", L"FD", L"BOOTFD.EXE",
         {L"C.BIN"}},
        {c.MakeDisketteDisk, c.MakeDiskettePath, c.MakeDisketteCommand, c.MakeDisketteFiles, L"3", L"MK", L"MKBOOT.BAT",
         {L"D.BIN", L"E.BIN"}},
        {c.PreInstallDisk, c.PreInstallPath, c.PreInstallCommand, c.PreInstallFiles, L"4", L"PRE", L"PRE.BAT", {L"F.BIN"}},
        {c.PostInstallDisk, c.PostInstallPath, c.PostInstallCommand, c.PostInstallFiles, L"5", L"POST", L"POST.BAT",
         {L"G.BIN", L"H.BIN"}},
    };
    for (const auto& stage : stages) {
        EXPECT_EQ(stage.expectedDisk, stage.disk);
        EXPECT_EQ(stage.expectedPath, stage.path);
        EXPECT_EQ(stage.expectedCommand, stage.command);
        EXPECT_EQ(stage.expectedFiles, stage.files);
    }
    EXPECT_EQ(L"D", c.DisablePartition);
    EXPECT_FALSE(c.BootCDDevice);
    // Mode flags only take the digit spelling. "1" sets the vendor modes, but SupportCBCD "true"
    // sets the member and not CBCDMode, and InstallFromDriveC "0" clears DriveCMode.
    const ModeFlags& modes = Modes();
    EXPECT_TRUE(modes.NoSciMode && modes.InventecMode && !modes.QuantaMode && modes.AsusMode);
    EXPECT_FALSE(modes.CBCDMode);  // "true" is not the digit
    EXPECT_FALSE(modes.DriveCMode);
}

// Each row sets one key alone on top of the default section. The member is parsed leniently: words
// are accepted, empty reads as false, and the comment is stripped. The mode flag is set only when
// the raw text is exactly the digit. Examples: SupportCTO "1 ; comment" gives member true and mode
// false, and a missing InstallFromDriveC gives true for both. The SciFunctionSupported pair is
// inverted, so only "0" sets them.
TEST_F(SystemSectionTest, ModesFollowTheRawValueWhileMembersFollowTheParsedOne)
{
    using Member = bool (*)(const CInstallObjectArray&);
    using Mode = bool (*)();
    const Member supportCTO = [](const CInstallObjectArray& c) { return c.SupportCTO; };
    const Mode ctoMode = [] { return Modes().CTOMode; };
    const Member driveC = [](const CInstallObjectArray& c) { return c.InstallFromDriveC; };
    const Mode driveCMode = [] { return Modes().DriveCMode; };
    const Member noSci = [](const CInstallObjectArray& c) { return c.NoSciFunction; };
    const Mode noSciMode = [] { return Modes().NoSciMode; };
    const Member cbcd = [](const CInstallObjectArray& c) { return c.SupportCBCD; };
    const Mode cbcdMode = [] { return Modes().CBCDMode; };
    const struct {
        const wchar_t* key;
        std::optional<std::wstring> value;
        Member member;
        Mode mode;
        bool expectedMember;
        bool expectedMode;
    } cases[] = {
        {L"SupportCTO", L"1", supportCTO, ctoMode, true, true},
        {L"SupportCTO", L"1 ; comment", supportCTO, ctoMode, true, false},
        {L"SupportCTO", L"yes", supportCTO, ctoMode, true, false},
        {L"InstallFromDriveC", std::nullopt, driveC, driveCMode, true, true},
        {L"InstallFromDriveC", L"", driveC, driveCMode, false, false},
        {L"InstallFromDriveC", L"yes", driveC, driveCMode, true, false},
        {L"SciFunctionSupported", std::nullopt, noSci, noSciMode, false, false},
        {L"SciFunctionSupported", L"1", noSci, noSciMode, false, false},
        {L"SciFunctionSupported", L"", noSci, noSciMode, false, false},
        {L"SciFunctionSupported", L"0", noSci, noSciMode, true, true},
        {L"SupportCBCD", L"1", cbcd, cbcdMode, true, true},
        {L"SupportCBCD", L"Yes", cbcd, cbcdMode, true, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadWith(c.key, c.value)) << c.key;
        EXPECT_EQ(c.expectedMember, c.member(catalogue)) << c.key << "=" << c.value.value_or(L"(missing)");
        EXPECT_EQ(c.expectedMode, c.mode()) << c.key << "=" << c.value.value_or(L"(missing)");
    }
    // No value in the table is rejected, so the whole loop shows no message box.
    EXPECT_TRUE(boxes.shown().empty());
}

// A missing or empty Partitions falls back to 2. An explicit "0" is kept as 0, and "1 ; one" has
// its comment cut before the number is read.
TEST_F(SystemSectionTest, PartitionsFallsBackToTwo)
{
    const struct {
        std::optional<std::wstring> value;
        int expected;
    } cases[] = {{std::nullopt, 2}, {L"", 2}, {L"0", 0}, {L"1 ; one", 1}, {L"2", 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadWith(L"Partitions", c.value));
        EXPECT_EQ(c.expected, catalogue.Partitions) << c.value.value_or(L"(missing)");
    }
}

// ModelID only limits the machine when SupportCTO is "1". The machine is then supported if its
// model matches a listed ID ignoring case, or if the list holds "?". With SupportCTO "0", the
// unmatched "Other" is still supported.
TEST_F(SystemSectionTest, MachineSupportedByModelIDInCTOMode)
{
    const struct {
        const wchar_t* modelId;
        const wchar_t* supportCTO;
        bool supported;
        std::wstring machineModel;
    } cases[] = {
        {L"Other", L"0", true, L"Aero 5100"},
        {L"Other", L"1", false, L"Aero 5100"},
        {L"Other,?", L"1", true, L"Aero 5100"},
        {L"Other,aero 5100", L"1", true, L"Aero 5100"},
        {L"Other,aero5-mb", L"1", true, L"AERO5-MB"},
        {L"AERO5-MB,Aero 5100", L"1", true, L"Aero 5100"},
    };
    for (const auto& c : cases) {
        // Rows reuse the fixture's catalogue, so it is cleared before each load.
        catalogue.Clear();
        ASSERT_TRUE(Load({SystemSection().Set(L"ModelID", c.modelId).Set(L"SupportCTO", c.supportCTO)}));
        EXPECT_EQ(c.supported, catalogue.MachineSupported) << c.modelId << " CTO " << c.supportCTO;
        // The environment's machine model after the load is checked with every row, and it differs
        // between rows.
        EXPECT_EQ(c.machineModel, CatalogueEnv().machineModel) << c.modelId << " CTO " << c.supportCTO;
    }
}

// When the fixture cannot identify the machine, the load returns false and shows no message box.
TEST_F(SystemSectionTest, IdentityFailureEndsTheLoadWithoutAMessage)
{
    machineKnown = false;
    EXPECT_FALSE(Load({SystemSection()}));
    EXPECT_TRUE(boxes.shown().empty());
}

// The preset reader matches the section name ignoring case and uses only the first such section,
// even when an item section comes before it. WINPE "yes" wins over the later "no", and the later
// InstallFromDriveC "1" is never seen. SupportSilent "1 ; silent" sets both the member and
// SilentMode, and no items are loaded.
TEST_F(SystemSectionTest, PresetReadsThreeSwitchesOfTheFirstSystemSectionAnywhere)
{
    WriteCatalogue(CatalogueText({ItemSection(L"SOUND"),
                                  IniSection(L"system", {{L"WINPE", L"yes"}, {L"SupportSilent", L"1 ; silent"}}),
                                  IniSection(L"System", {{L"WINPE", L"no"}, {L"InstallFromDriveC", L"1"}})}));
    ASSERT_TRUE(ReadSystemPreset(catalogue));
    EXPECT_TRUE(catalogue.WINPE);
    EXPECT_TRUE(catalogue.SupportSilent && Modes().SilentMode);
    EXPECT_FALSE(catalogue.InstallFromDriveC || Modes().DriveCMode);  // missing means "0" here
    EXPECT_EQ(0u, catalogue.GetSize());
}

// Without a system section the preset reader succeeds and leaves a value set beforehand untouched.
TEST_F(SystemSectionTest, PresetWithoutSystemSectionChangesNothing)
{
    WriteCatalogue(CatalogueText({ItemSection(L"SOUND")}));
    catalogue.WINPE = true;
    EXPECT_TRUE(ReadSystemPreset(catalogue));
    EXPECT_TRUE(catalogue.WINPE);
    EXPECT_TRUE(boxes.shown().empty());
}

// SupportSilent is read with the lenient family. A word outside it fails the preset with one error
// box naming the file, section and key.
TEST_F(SystemSectionTest, PresetRejectsAWordOutsideTheLenientFamily)
{
    WriteCatalogue(CatalogueText({SystemSection().Set(L"SupportSilent", L"sometimes")}));
    EXPECT_FALSE(ReadSystemPreset(catalogue));
    ExpectOneMessage(L"ERROR:\tINSTALL.INI\n\nSection:\tSystem\nKey:\tSupportSilent\n\nMust be True or False, Yes or No, 1 or 0.");
}
