/*
 * Tests QueryMachineIdentity, which reads product, BIOS, baseboard and OEM-string data through a
 * WMI locator, along with VersionTag and ParseOEMStrings, which derive short tags from that data.
 * TestWmiRegistration serves a scripted profile in INI form and records every call, so tests check
 * both the filled MachineIdentity and the exact call log. ScriptedMessageBox captures message
 * boxes instead of showing them. Failures are injected by removing or editing a line of kMachine
 * or by appending a [Faults] section. IdentityInTheCatalogueLoad runs the catalogue reader, which
 * starts with the query, and resets global mode and environment state around each test.
 */
#include "platform/machine_identity.h"

#include "catalogue/catalogue_environment.h"
#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "framework/overrides.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"
#include "support/test_wmi_registration.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Holds one section per WMI class and one line per property. Quoted values carry padding that the
// query trims, and the @null entry in OEMStringArray is left out of the result.
const char kMachine[] =
    "[Win32_ComputerSystemProduct]\r\n"
    "UUID=4C4C4544-0042-3510-8052-B4C04F4D3132\r\n"
    "IdentifyingNumber=SN0001\r\n"
    "Name=\"  Corvane X100\t \"\r\n"
    "Vendor=\" Corvane Systems \"\r\n"
    "Version=\" 1234567U-A1 \"\r\n"
    "Caption=Computer System Product\r\n"
    "Description=Computer System Product\r\n"
    "[Win32_BIOS]\r\n"
    "SMBIOSBIOSVersion=1.02\r\n"
    "Manufacturer=Corvane\r\n"
    "ReleaseDate=20100101000000.000000+000\r\n"
    "[Win32_BaseBoard]\r\n"
    "Product=BB-X100\r\n"
    "[Win32_ComputerSystem]\r\n"
    "OEMStringArray=@strings:P,Q,R97|@null|A%B,C1X|Rev 2,no third\r\n";

// The machine profile with the line that starts with `linePrefix` replaced (or removed), and more
// text appended.
std::string EditedMachine(const std::string& linePrefix, const std::string& replacement, const std::string& extra = "")
{
    std::string profile = kMachine;
    if (!linePrefix.empty()) {
        // linePrefix must occur in kMachine. The whole line up to and including its CRLF is
        // replaced, and an empty replacement drops the line.
        size_t start = profile.find(linePrefix);
        size_t end = profile.find("\r\n", start) + 2;
        profile.replace(start, end - start, replacement.empty() ? "" : replacement + "\r\n");
    }
    return profile + extra;
}

// A query must leave COM as it found it: not initialised on this thread.
bool ComUninitialised()
{
    // S_OK means COM was not yet initialised on this thread; any success is balanced by
    // CoUninitialize, so the check leaves no trace.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr))
        CoUninitialize();
    return hr == S_OK;
}

// Gives each test a fresh identity_ to fill.
class MachineIdentityQuery : public ::testing::Test {
protected:
    MachineIdentity identity_;
};

// The main catalogue load with the identity query it starts with left as the program has it.
class IdentityInTheCatalogueLoad : public MachineIdentityQuery {
protected:
    IdentityInTheCatalogueLoad()
    {
        // Mode flags and the catalogue environment are globals, so they are reset here and again
        // in the destructor to keep tests apart.
        Modes() = ModeFlags();
        CatalogueEnvironment& env = CatalogueEnv();
        env = CatalogueEnvironment();
        env.catalogPath = cd_ / L"INSTALL.INI";
        env.exeName = L"INSTALL";
        env.tempPath = cd_.path() + L"\\";
        env.currentOSName = L"Windows XP";
    }
    ~IdentityInTheCatalogueLoad() override
    {
        Modes() = ModeFlags();
        CatalogueEnv() = CatalogueEnvironment();
    }

    // A CTO catalogue that serves the models of `modelId`.
    bool LoadCTOCatalogue(const std::string& modelId)
    {
        // catalogue_ is reused across cases, so it is emptied before each load.
        catalogue_.Clear();
        // A minimal catalogue with SupportCTO=1; ModelID lists the model names the machine may
        // match.
        WriteFileBytes(CatalogueEnv().catalogPath, "; CTO catalogue\r\n[System]\r\nModelName=X100\r\nModelID=" + modelId +
                                                       "\r\nTempInstallPath=C:\\KTLXTMP\r\nSupportCTO=1\r\n");
        return ReadCatalogue(catalogue_, false);
    }

    TempFolder cd_{L"cd"};
    CInstallObjectArray catalogue_;
};

} // namespace

TEST_F(MachineIdentityQuery, ReadsTheProfileThroughTheAdministrativeLocator)
{
    TestWmiRegistration wmi(kMachine);
    ScriptedMessageBox boxes;

    ASSERT_TRUE(QueryMachineIdentity(identity_));

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(ComUninitialised());
    EXPECT_EQ(L"Corvane X100", identity_.productName);
    EXPECT_EQ(L"Corvane Systems", identity_.vendor);
    EXPECT_EQ(L"1234567U-A1", identity_.version);
    EXPECT_EQ(L"BB-X100", identity_.baseboardProduct);
    // The character before the first dash of the trimmed Version.
    EXPECT_EQ(L"U", identity_.versionTag);
    // Taken from the OEM strings in order: R97 gives 7, then C1X overrides it with X, and the last
    // string has no third field, so X stays.
    EXPECT_EQ(L"X", identity_.oemTag);
    std::vector<std::wstring> oemStrings = {L"P,Q,R97", L"A%B,C1X", L"Rev 2,no third"};
    EXPECT_EQ(oemStrings, identity_.oemStrings);

    // The log fixes the namespace, the order of the four queries and every property read from
    // each.
    EXPECT_EQ("ConnectServer root\\cimv2\r\n"
              "ExecQuery WQL 0x10 Select * from Win32_ComputerSystemProduct\r\n"
              "Get UUID\r\nGet IdentifyingNumber\r\nGet Name\r\nGet Vendor\r\nGet Version\r\n"
              "Get Caption\r\nGet Description\r\nGet Name\r\n"
              "ExecQuery WQL 0x10 Select * from Win32_BIOS\r\n"
              "Get SMBIOSBIOSVersion\r\nGet Manufacturer\r\nGet ReleaseDate\r\n"
              "ExecQuery WQL 0x10 Select * from Win32_BaseBoard\r\n"
              "Get Product\r\n"
              "ExecQuery WQL 0x10 Select * from Win32_ComputerSystem\r\n"
              "Get OEMStringArray\r\n",
              wmi.Calls());
}

TEST_F(MachineIdentityQuery, EachFailureShowsItsTextAndFails)
{
    struct Case {
        std::string linePrefix, replacement, extra;
        std::wstring text;
    } cases[] = {
        {"", "", "[Faults]\r\nExecQuery=Win32_ComputerSystemProduct\r\n", L"Could not execute Query"},
        {"", "", "[Faults]\r\nNext=Win32_ComputerSystemProduct\r\n", L"Could not Enumerate"},
        {"UUID=", "", "", L"Could not Get Value"},
        {"IdentifyingNumber=", "", "", L"Could not Get Value"},
        {"Caption=", "", "", L"Could not Get Value"},
        {"Description=", "", "", L"Could not Get Value"},
        {"", "", "[Faults]\r\nExecQuery=Win32_BIOS\r\n", L"Could not execute Query to get type 0 of DMI String"},
        {"", "", "[Faults]\r\nNext=Win32_BIOS\r\n", L"Could not Enumerate"},
        {"SMBIOSBIOSVersion=", "", "", L"Could not get Bios Version"},
        {"Manufacturer=", "", "", L"Could not get Bios Manufacturer"},
        {"ReleaseDate=", "", "", L"Could not get Bios Date"},
        {"", "", "[Faults]\r\nExecQuery=Win32_BaseBoard\r\n", L"Could not execute Query to get type 2 of DMI String"},
        {"[Win32_BaseBoard]", "[NoBaseBoard]", "", L"Could not Enumerate"},
        {"Product=", "", "", L"Could not get Product info from type 2"},
        {"", "", "[Faults]\r\nExecQuery=Win32_ComputerSystem\r\n", L"Could not execute Query"},
        {"", "", "[Faults]\r\nNext=Win32_ComputerSystem\r\n", L"Could not Enumerate Win32_ComputerSystem"},
        {"OEMStringArray=", "", "", L"Could not Get Value OEMStringArray"},
        {"OEMStringArray=", "OEMStringArray=@null", "", L"OEMStringArray is Not Array"},
        {"OEMStringArray=", "OEMStringArray=A,B,C1X", "", L"OEMStringArray is Not Array"},
        {"OEMStringArray=", "OEMStringArray=@ints:1|2", "", L"OEMStringArray Array Type Mismatch"},
        {"OEMStringArray=", "OEMStringArray=@strings2d:A,B,C1X|D", "", L"error in accessing data OEMStringArray"},
    };
    // Each case removes one property, renames a section, or appends a [Faults] entry that fails
    // ExecQuery or Next for one class. The query must then fail with exactly one MB_OK box holding
    // that case's text and must leave COM uninitialised.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linePrefix + c.replacement + c.extra);
        TestWmiRegistration wmi(EditedMachine(c.linePrefix, c.replacement, c.extra));
        ScriptedMessageBox boxes;
        MachineIdentity identity;

        EXPECT_FALSE(QueryMachineIdentity(identity));

        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(c.text, boxes.shown()[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.shown()[0].type);
        EXPECT_TRUE(ComUninitialised());
    }
}

TEST_F(MachineIdentityQuery, ValuesReadBeforeAFailureStay)
{
    // Removing Product fails the baseboard step after the product and BIOS data were read but
    // before the OEM strings.
    TestWmiRegistration wmi(EditedMachine("Product=", ""));
    ScriptedMessageBox boxes;

    EXPECT_FALSE(QueryMachineIdentity(identity_));

    EXPECT_EQ(L"Corvane X100", identity_.productName);
    EXPECT_EQ(L"U", identity_.versionTag);
    // The OEM query never ran, so its strings stay empty.
    EXPECT_TRUE(identity_.oemStrings.empty());
}

TEST_F(MachineIdentityQuery, FailsSilentlyWithoutLocatorOrOEMStrings)
{
    struct Case {
        std::string name, profile;
        bool missingServer;
    } cases[] = {
        {"locator cannot be created", kMachine, true},
        {"namespace refused", EditedMachine("", "", "[Faults]\r\nConnectServer=1\r\n"), false},
        {"no OEM strings", EditedMachine("OEMStringArray=", "OEMStringArray=@strings:"), false},
        {"only null OEM strings", EditedMachine("OEMStringArray=", "OEMStringArray=@strings:@null|@null"), false},
    };
    // Unlike the failures above, these end the query with no message box; an empty OEM list, or
    // one holding only null entries, is such a failure too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWmiRegistration wmi(c.profile);
        // Registering a server file that does not exist makes the locator impossible to create.
        if (c.missingServer)
            wmi.RegisterServer(L"C:\\windows\\system32\\wbem\\corvane-missing.dll");
        ScriptedMessageBox boxes;
        MachineIdentity identity;

        EXPECT_FALSE(QueryMachineIdentity(identity));

        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(ComUninitialised());
    }
}

TEST_F(MachineIdentityQuery, ComAlreadyInAnotherModelFails)
{
    TestWmiRegistration wmi(kMachine);
    ScriptedMessageBox boxes;
    // The thread is put into the apartment-threaded model first, and the query then fails before
    // any WMI call.
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    EXPECT_FALSE(QueryMachineIdentity(identity_));

    CoUninitialize();
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(L"COM initialization failed", boxes.shown()[0].text);
    EXPECT_EQ("", wmi.Calls());
}

TEST_F(IdentityInTheCatalogueLoad, CTOModeRecognisesTheMachineByProductNameOrBaseboard)
{
    // The override hook must point at the real query, so the catalogue load runs it against the
    // scripted profile.
    ASSERT_EQ(&QueryMachineIdentity, Overrides().queryMachineIdentity);
    TestWmiRegistration wmi(kMachine);
    ScriptedMessageBox boxes;
    struct Case {
        std::string modelId;
        bool supported;
        std::wstring machineModel;
    } cases[] = {
        {"Other,BB-X100", true, L"BB-X100"},
        {"Other,Corvane X100", true, L"Corvane X100"},
        {"Other", false, L"Corvane X100"},
    };
    // The machine is supported when a ModelID entry matches the baseboard product or the product
    // name. machineModel records the matched name and falls back to the product name when nothing
    // matches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelId);
        ASSERT_TRUE(LoadCTOCatalogue(c.modelId));
        EXPECT_TRUE(Modes().CTOMode);
        EXPECT_EQ(c.supported, catalogue_.MachineSupported);
        EXPECT_EQ(c.machineModel, CatalogueEnv().machineModel);
        EXPECT_EQ(L"BB-X100", CatalogueEnv().identity.baseboardProduct);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(IdentityInTheCatalogueLoad, QueryFailureEndsTheLoadWithItsOwnText)
{
    TestWmiRegistration wmi(EditedMachine("Product=", ""));
    ScriptedMessageBox boxes;

    // The query's failure text is the only box shown; the load adds none of its own.
    EXPECT_FALSE(LoadCTOCatalogue("Other,BB-X100"));

    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(L"Could not get Product info from type 2", boxes.shown()[0].text);
    EXPECT_FALSE(Modes().CTOMode);  // the catalogue was not read
}

TEST(VersionTag, CharacterBeforeTheFirstDashOrTheWholeText)
{
    struct Case {
        std::wstring version, tag;
    } cases[] = {
        {L"1234567U-A1", L"U"}, {L"  1234567U-A1 \t", L"U"}, {L"AB-CD-EF", L"B"}, {L"-U123", L"-U123"},
        {L" 1.02 ", L"1.02"},   {L"", L""},
    };
    // Whitespace is trimmed first. A dash at the start, or no dash at all, returns the whole
    // trimmed text, and empty stays empty.
    for (const Case& c : cases)
        EXPECT_EQ(c.tag, VersionTag(c.version)) << c.version;
}

TEST(ParseOEMStrings, ThirdCharacterOfTheThirdField)
{
    // 3 + 4994 + 4 = 5001 characters; keeping 4999 cuts the third field to C, which is too short
    // to give a tag.
    const std::wstring overlong = L"A,B" + std::wstring(4994, L' ') + L",C1X";  // the buffer keeps 4999
    struct Case {
        std::vector<std::wstring> strings;
        std::wstring tag;
    } cases[] = {
        {{L"A%B,C1X"}, L"X"},
        {{L"A%B%C,D1Z"}, L"Z"},
        {{L"A,B, C1X ,D"}, L"X"},
        {{L"A,B,C1"}, L""},
        {{L"A,B,"}, L""},
        {{L"no comma"}, L"preset"},
        {{L"A,B"}, L"preset"},
        {{L"A,B,C1X", L"D,E,F2Y"}, L"Y"},
        {{L"A,B,C1X", L"D,E,F2"}, L""},
        {{L"A,B,C1X", L"D,E"}, L"X"},
        {{overlong}, L""},
    };
    for (const Case& c : cases) {
        // Starting from preset shows when a string leaves the tag alone. No third field keeps it,
        // a third field under three characters clears it, and a later string that yields a tag
        // overrides an earlier one.
        std::wstring tag = L"preset";
        EXPECT_TRUE(ParseOEMStrings(c.strings, tag));
        EXPECT_EQ(c.tag, tag) << c.strings.front();
    }
    std::wstring tag = L"preset";
    // An empty list fails and leaves the tag untouched.
    EXPECT_FALSE(ParseOEMStrings({}, tag));
    EXPECT_EQ(L"preset", tag);
}
