/*
 * Builds and loads small test catalogues for CatalogueTest. IniSection keeps keys in order and
 * renders them as INI text, CatalogueText joins sections after a comment line, and EncodeText
 * turns that text into bytes of a chosen encoding. WriteCatalogue then stores the bytes at the
 * environment's catalogPath. The fixture constructor resets the shared mode flags and catalogue
 * environment and points the machine query at a static machine, and the destructor puts the
 * previous query back. Load writes a catalogue and reads it into catalogue, which Loaded,
 * SectionsInOrder and ExpectOneMessage then inspect.
 */
#include "catalogue_fixture.h"

#include "catalogue/catalogue_loader.h"
#include "catalogue/mode_flags.h"
#include "framework/overrides.h"
#include "framework/string_table.h"
#include "resources/string_ids.h"

#include <windows.h>

// Replaces the value of the first key with this name in place, keeping its position, or appends
// the key at the end; returns *this so calls chain.
IniSection& IniSection::Set(const std::wstring& key, const std::wstring& value)
{
    for (auto& entry : keys_) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    keys_.emplace_back(key, value);
    return *this;
}

// Only the first matching key is removed; an absent key leaves the section unchanged.
IniSection& IniSection::Remove(const std::wstring& key)
{
    for (auto entry = keys_.begin(); entry != keys_.end(); ++entry) {
        if (entry->first == key) {
            keys_.erase(entry);
            break;
        }
    }
    return *this;
}

// Writes the header, then one key=value line per key, every line ending in CRLF: [System], then
// ModelName=Aero 5, and so on.
std::wstring IniSection::Text() const
{
    std::wstring text = L"[" + name + L"]\r\n";
    for (const auto& entry : keys_)
        text += entry.first + L"=" + entry.second + L"\r\n";
    return text;
}

// Its ModelID lists Aero 5100, the product name TestMachine reports, so the default machine
// matches.
IniSection SystemSection()
{
    return IniSection(L"System", {{L"ModelName", L"Aero 5"}, {L"ModelID", L"Aero 5100,Aero 5200"},
                                  {L"TempInstallPath", L"C:\\KTLXTMP"}});
}

IniSection ItemSection(const std::wstring& name, const std::wstring& title, const std::wstring& level)
{
    return IniSection(name, {{L"Title", title}, {L"Level", level}, {L"Factory", L"no"}, {L"Minimum", L"no"},
                             {L"Reboot", L"no"}, {L"ManualPath", L"APP"}, {L"ManualCommand", L"SETUP.EXE"}});
}

std::wstring CatalogueText(const std::vector<IniSection>& sections)
{
    std::wstring text = L"; test catalogue\r\n";
    for (const IniSection& section : sections)
        text += section.Text();
    return text;
}

std::string EncodeText(const std::wstring& text, TextEncoding encoding)
{
    std::string bytes;
    // Splits each 16-bit wchar_t into two bytes: L'A', 0x0041, gives 41 00 little-endian and 00 41
    // big-endian.
    auto utf16 = [&](bool bigEndian) {
        for (wchar_t c : text) {
            char low = static_cast<char>(c & 0xFF);
            char high = static_cast<char>(c >> 8);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
    };
    auto narrow = [&](UINT codePage) {
        // The first call only measures the converted length; the second fills a buffer of that
        // size.
        int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
        std::string converted(length, '\0');
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &converted[0], length, nullptr,
                            nullptr);
        bytes += converted;
    };
    switch (encoding) {
    case TextEncoding::Ansi: narrow(CP_ACP); break;
    // The BOM variants start the bytes with the byte-order mark and append the text after it.
    case TextEncoding::Utf8Bom: bytes = "\xEF\xBB\xBF"; narrow(CP_UTF8); break;
    case TextEncoding::Utf16LeBom: bytes = "\xFF\xFE"; utf16(false); break;
    case TextEncoding::Utf16BeBom: bytes = "\xFE\xFF"; utf16(true); break;
    case TextEncoding::Utf16LeNoBom: utf16(false); break;
    }
    return bytes;
}

MachineIdentity TestMachine()
{
    MachineIdentity identity;
    identity.productName = L"Aero 5100";
    identity.vendor = L"Corvane";
    identity.version = L"PN4711-U2";
    identity.baseboardProduct = L"AERO5-MB";
    identity.versionTag = L"U";
    identity.oemTag = L"7";
    return identity;
}

MachineIdentity CatalogueTest::machine;
bool CatalogueTest::machineKnown = true;

CatalogueTest::TitledApp::TitledApp()
{
    m_strTitle = ResourceString(IDS_APP_TITLE);
}

// The current machine query is saved before it is replaced, so the destructor can restore it.
CatalogueTest::CatalogueTest() : previousQuery_(Overrides().queryMachineIdentity)
{
    // The override is a plain function pointer that cannot reach the fixture object, so the
    // machine lives in statics, which each test resets here.
    machine = TestMachine();
    machineKnown = true;
    Overrides().queryMachineIdentity = &CatalogueTest::QueryTestMachine;
    // Mode flags and the catalogue environment are shared state, so each test starts from their
    // defaults.
    Modes() = ModeFlags();
    CatalogueEnvironment& env = CatalogueEnv();
    env = CatalogueEnvironment();
    env.catalogPath = cd / L"INSTALL.INI";
    env.exeName = L"INSTALL";
    env.tempPath = temp.path() + L"\\";
    env.currentOSName = L"Windows XP";
    // ItemSection's ManualPath APP and ManualCommand SETUP.EXE name this file, which holds only
    // the bytes MZ.
    CreateDirectoryW((cd / L"APP").c_str(), nullptr);
    WriteFileBytes(cd / L"APP\\SETUP.EXE", "MZ");
}

CatalogueTest::~CatalogueTest()
{
    Overrides().queryMachineIdentity = previousQuery_;
}

bool CatalogueTest::QueryTestMachine(MachineIdentity& identity)
{
    identity = machine;
    return machineKnown;
}

void CatalogueTest::WriteCatalogue(const std::wstring& text, TextEncoding encoding)
{
    ASSERT_TRUE(WriteFileBytes(CatalogueEnv().catalogPath, EncodeText(text, encoding)));
}

bool CatalogueTest::Load(const std::vector<IniSection>& sections, bool automatic)
{
    WriteCatalogue(CatalogueText(sections));
    return ReadCatalogue(catalogue, automatic);
}

const CInstallObject* CatalogueTest::Loaded(const std::wstring& section) const
{
    // Linear search; the first item with that section name wins.
    for (size_t i = 0; i < catalogue.GetSize(); ++i) {
        if (catalogue.GetAt(i).SectionName == section)
            return &catalogue.GetAt(i);
    }
    return nullptr;
}

std::vector<std::wstring> CatalogueTest::SectionsInOrder() const
{
    std::vector<std::wstring> names;
    for (size_t i = 0; i < catalogue.GetSize(); ++i)
        names.push_back(catalogue.GetAt(i).SectionName);
    return names;
}

void CatalogueTest::ExpectOneMessage(const std::wstring& text) const
{
    ASSERT_EQ(1u, boxes.shown().size());
    const ShownMessage& shown = boxes.shown()[0];
    EXPECT_EQ(text, shown.text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), shown.icon());
    EXPECT_EQ(static_cast<UINT>(MB_OK), shown.buttons());
    EXPECT_EQ(ResourceString(IDS_APP_TITLE), shown.caption);
}
