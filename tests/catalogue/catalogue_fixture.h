#pragma once
// Small catalogues written to a temporary CD folder, loaded with a machine of the test's choice;
// every message box is recorded.
#include "catalogue/catalogue_environment.h"
#include "catalogue/install_object.h"
#include "framework/win_app.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// One INI section as a test writes it: keys in order; Set replaces or appends, Remove drops.
class IniSection {
public:
    IniSection(std::wstring name, std::vector<std::pair<std::wstring, std::wstring>> keys)
        : name(std::move(name)), keys_(std::move(keys)) {}
    IniSection& Set(const std::wstring& key, const std::wstring& value);
    IniSection& Remove(const std::wstring& key);
    std::wstring Text() const;

    std::wstring name;

private:
    std::vector<std::pair<std::wstring, std::wstring>> keys_;
};

// The smallest valid [System] section, and the smallest valid item (its manual installer is
// APP\SETUP.EXE, which the fixture creates).
IniSection SystemSection();
IniSection ItemSection(const std::wstring& name, const std::wstring& title = L"Item", const std::wstring& level = L"1");
// A comment line first, as the system section must start on the second line, then the sections.
std::wstring CatalogueText(const std::vector<IniSection>& sections);

enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom, Utf16LeNoBom };
std::string EncodeText(const std::wstring& text, TextEncoding encoding);

// The machine tests run on unless they say otherwise.
MachineIdentity TestMachine();

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest();
    ~CatalogueTest() override;

    void WriteCatalogue(const std::wstring& text, TextEncoding encoding = TextEncoding::Ansi);
    bool Load(const std::vector<IniSection>& sections, bool automatic = false);
    // The item loaded from `section`, or null.
    const CInstallObject* Loaded(const std::wstring& section) const;
    std::vector<std::wstring> SectionsInOrder() const;
    // Exactly one message was shown: `text`, exclamation icon, OK, the application title.
    void ExpectOneMessage(const std::wstring& text) const;

    // Stands in for the management-interface query; false makes the query fail.
    static MachineIdentity machine;
    static bool machineKnown;

    class TitledApp : public CWinApp {
    public:
        TitledApp();
        bool InitInstance() override { return false; }
    } app;
    TempFolder cd{L"cd"};
    TempFolder temp{L"tmp"};
    ScriptedMessageBox boxes;
    CInstallObjectArray catalogue;

private:
    static bool QueryTestMachine(MachineIdentity& identity);
    bool (*previousQuery_)(MachineIdentity&);
};
