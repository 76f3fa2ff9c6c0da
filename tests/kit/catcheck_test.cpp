/*
 * Checks that the catalogue checker reports what the install program would do with a catalogue,
 * and that the guides describing it stay true. Each test builds a FixtureCD from catalogue text,
 * runs Check or CheckCatalogue with CheckOptions, and inspects the CheckReport: the load message,
 * the per-item reports and the InstallPlan. The report is also rendered as JSON and SARIF, which a
 * small strict JSON reader parses back. Other tests start the built CATCHECK.EXE for its exit
 * codes. Two tests pull examples out of the markdown guides and compare them against real output.
 */
#include "catcheck_fixture.h"

#include "engine/file_tree.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "framework/text.h"
#include "resources/string_ids.h"
#include "support/test_files.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>

namespace {

// Returns the first report item whose section name matches exactly, or nullptr when no item has
// that section, so callers must check the pointer before using it.
const ItemReport* FindItem(const CheckReport& report, const std::wstring& section)
{
    for (const ItemReport& item : report.items)
        if (item.section == section)
            return &item;
    return nullptr;
}

} // namespace

// What a bad catalogue gets is the string-table text INSTALL.EXE formats, with its number,
// section and key recovered.
TEST(CatalogueCheck, ReportsTheMessageTheLoadShows)
{
    // One row per load failure: the catalogue text, the string-table id expected, the section and
    // key the message names, and the full text built from the same resource string with the
    // catalogue name CAT.INI and the offending values as arguments.
    struct Case {
        std::string catalogue;
        unsigned id;
        const wchar_t* section;
        const wchar_t* key;
        std::wstring expected;
    } cases[] = {
        {kSystem + Item("A", "Reboot=later\r\n"), IDS_CATALOGUE_INVALID_REBOOT, L"A", L"Reboot",
         Format(ResourceString(IDS_CATALOGUE_INVALID_REBOOT), L"CAT.INI", L"A", L"Reboot")},
        {kSystem + Item("A", "Title=\r\n"), IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG, L"A", L"Title",
         Format(ResourceString(IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG), L"CAT.INI", L"A", L"Title")},
        {kSystem + Item("A", "Exclusions=NOPE\r\n"), IDS_CATALOGUE_TAG_NOT_FOUND, L"A", L"Exclusions",
         Format(ResourceString(IDS_CATALOGUE_TAG_NOT_FOUND), L"CAT.INI", L"A", L"Exclusions", L"NOPE")},
        {kSystem + Item("A", "Models=Corvane X300\r\n"), IDS_CATALOGUE_MODEL_NOT_FOUND, L"A", L"Models",
         Format(ResourceString(IDS_CATALOGUE_MODEL_NOT_FOUND), L"CAT.INI", L"A", L"Models", L"Corvane X300")},
        {std::string(kSystem) + "Partitions=3\r\n", IDS_CATALOGUE_NUMBER_OUT_OF_RANGE, L"System", L"Partitions",
         Format(ResourceString(IDS_CATALOGUE_NUMBER_OUT_OF_RANGE), L"CAT.INI", L"System", L"Partitions", 0, 2)},
        {kSystem + Item("A", "Level=abc\r\n"), IDS_CATALOGUE_INVALID_NUMBER, L"A", L"Level",
         Format(ResourceString(IDS_CATALOGUE_INVALID_NUMBER), L"CAT.INI", L"A", L"Level")},
        {Item("A", "") + kSystem, IDS_CATALOGUE_SYSTEM_NOT_FIRST, L"", L"",
         ResourceString(IDS_CATALOGUE_SYSTEM_NOT_FIRST)},
    };
    // A failed load must stop before any item is reported, so every row also expects an empty item
    // list and an exclamation-style OK box.
    for (const Case& c : cases) {
        // The rows that put an item ahead of the System section expect an empty section and key
        // and the resource text used unformatted, because that message is not tied to one key.
        FixtureCD cd(c.catalogue);
        CheckReport report = Check(cd);
        EXPECT_FALSE(report.loaded) << c.id;
        ASSERT_TRUE(report.loadMessage.has_value()) << c.id;
        EXPECT_EQ(c.id, report.loadMessage->id);
        EXPECT_EQ(c.expected, report.loadMessage->text) << c.id;
        EXPECT_EQ(c.section, report.loadMessage->section) << c.id;
        EXPECT_EQ(c.key, report.loadMessage->key) << c.id;
        EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), report.loadMessage->type) << c.id;
        EXPECT_TRUE(report.items.empty()) << c.id;
    }
}

// The real program, started on the same catalogues, shows the same text.
TEST(CatalogueCheck, MessageMatchesTheRealProgram)
{
    // Only some of the failure rows are run against the real program, since each one costs a
    // process start.
    const std::string catalogues[] = {
        kSystem + Item("A", "Reboot=later\r\n"),
        kSystem + Item("A", "Exclusions=NOPE\r\n"),
        Item("A", "") + kSystem,
    };
    for (const std::string& catalogue : catalogues) {
        FixtureCD cd(catalogue);
        // These options set an automatic run for model Corvane X100 on the fixture's catalogue
        // path, so the checker and the real program see the same start.
        CheckOptions options;
        options.automatic = true;
        options.osCode = -1;
        options.model = L"Corvane X100";
        options.catalogue = cd.path();
        std::wstring error;
        CheckReport report = CheckCatalogue(options, error);
        ASSERT_TRUE(report.loadMessage.has_value());
        // The checker's text must equal what the running program displays for the same catalogue,
        // character for character.
        EXPECT_EQ(report.loadMessage->text, MessageTheProgramShows(cd)) << catalogue;
    }
}

// Each way an item is left out, or loaded but not offered, is named.
TEST(CatalogueCheck, NamesEveryReasonAnItemIsNotOffered)
{
    // Shared by the CTO rows, which need SupportCTO=1 in System for their reason to apply.
    const std::string cto = "SupportCTO=1\r\n";
    // Each row adds System keys and CHECKED-item keys that produce exactly one reason, and says
    // whether the item still loads and which phrase that reason must contain.
    struct Case {
        const char* name;
        std::string system;
        std::string extra;
        bool loaded;
        const wchar_t* reason;
    } cases[] = {
        {"destination", "", "Destination=UT,E\r\n", false, L"destination: the item is for \"UT,E\""},
        {"operating system", "SupportCBCD=1\r\n", "OSType=Windows 7 (64-bit)\r\n", false,
         L"OSType \"Windows 7 (64-bit)\" does not name the running system \"Windows XP\""},
        {"CTO model", cto, "Models=Corvane X200\r\n", false, L"CTO model filter"},
        {"CTO part number", cto, "CTOPartNumber=7654321\r\n", false, L"CTOPartNumber \"7654321\" does not name"},
        {"OS item", "InstallVersion=1.05\r\n", "OS=yes\r\n", false, L"operating-system item under InstallVersion"},
        {"manual installer", "", "ManualPath=NOWHERE\r\n", false, L"missing manual installer"},
        {"model", "", "Models=Corvane X200\r\n", true, L"not Applicable for this model"},
        {"level", "InstallStart=2\r\n", "", true, L"Level 1 below InstallStart 2"},
        {"no automatic install", "", "AutoCommand=\r\n", true, L"no AutoCommand"},
        {"no-detection list", "", "", true, L"no-detection list"},
        {"hidden", "", "Visible=no\r\n", true, L"hidden (Visible=no)"},
    };
    for (const Case& c : cases) {
        // OTHER is given Level 5 and no extra keys. It must be offered in every row, which shows
        // that each rejection applies to CHECKED alone.
        FixtureCD cd(kSystem + c.system + Item("CHECKED", c.extra) + Item("OTHER", "", 5));
        // The no-detection list is written for every row but handed to the checker only in its own
        // row. The other rows therefore also show that the file's presence alone changes nothing.
        WriteFileBytes(cd / L"NODETECT.LST", "CHECKED\r\n");
        CheckOptions options;
        options.version = L"1234567-A1";
        options.destination = L"U";
        if (std::string(c.name) == "no-detection list")
            options.noDetectList = cd / L"NODETECT.LST";
        CheckReport report = Check(cd, options);
        ASSERT_TRUE(report.loaded) << c.name;
        const ItemReport* checked = FindItem(report, L"CHECKED");
        const ItemReport* other = FindItem(report, L"OTHER");
        ASSERT_TRUE(checked && other) << c.name;
        EXPECT_EQ(c.loaded, checked->loaded) << c.name;
        EXPECT_FALSE(checked->offered) << c.name;
        // Exactly one reason is expected, so a key that triggered two rules would fail the row
        // rather than pass on the first match.
        ASSERT_EQ(1u, checked->whyNot.size()) << c.name;
        EXPECT_NE(std::wstring::npos, checked->whyNot[0].find(c.reason)) << c.name << ": " << checked->whyNot[0].c_str();
        EXPECT_TRUE(other->offered) << c.name;
        // The checker must only read the no-detection list and never remove it.
        EXPECT_TRUE(PathExists(cd / L"NODETECT.LST")) << "the no-detection list must stay: " << c.name;
    }
}

// Queue order by Level with catalogue order kept for equal levels, and what the continuation file
// holds before each item and at each restart.
TEST(CatalogueCheck, PlansTheRunInLevelOrderWithItsRestarts)
{
    // The third Item argument sets the level, as the expected levels 1, 1, 2, 3 show. E has
    // Factory=no and is expected outside the plan. PreInstallPath is given without a command.
    FixtureCD cd(kSystem + std::string("PreInstallPath=BIN\r\n") + Item("A", "", 3) + Item("B", "", 1) + Item("C", "", 2) +
                 Item("D", "Reboot=after\r\n", 1) + Item("E", "Factory=no\r\n", 1));
    CheckReport report = Check(cd);
    ASSERT_TRUE(report.loaded);
    const InstallPlan& plan = report.plan;
    // B and D share Level 1 and keep their catalogue order, then C at 2 and A at 3. For example,
    // B's position is 0 and its expected continuation ends in 1.
    const wchar_t* order[] = {L"B", L"D", L"C", L"A"};
    ASSERT_EQ(4u, plan.steps.size());
    for (size_t p = 0; p < 4; ++p) {
        EXPECT_EQ(order[p], plan.steps[p].section) << p;
        EXPECT_EQ(static_cast<int>(p), plan.steps[p].position);
        // Each step's folder is APPS under the CD root followed by the section name, and every
        // step runs the same command.
        EXPECT_EQ(cd / (L"APPS\\" + std::wstring(order[p])), plan.steps[p].folder);
        EXPECT_EQ(L"SETUP.EXE -s", plan.steps[p].command);
        // Every step shares the same continuation prefix, and the last field is the step's
        // position plus one.
        EXPECT_EQ(L",1,3,2,0," + std::to_wstring(p + 1), plan.steps[p].continuation);
    }
    EXPECT_EQ((std::vector<int>{1, 1, 2, 3}),
              (std::vector<int>{plan.steps[0].level, plan.steps[1].level, plan.steps[2].level, plan.steps[3].level}));
    // Only D, at position 1, has Reboot=after, so only that step carries a restart, and its
    // continuation ends in 2, the position of the step that follows it.
    ASSERT_EQ(1u, plan.steps[1].restarts.size());
    EXPECT_EQ(RestartPoint::After, plan.steps[1].restarts[0].when);
    EXPECT_EQ(L",1,3,2,0,2", plan.steps[1].restarts[0].continuation);
    for (size_t p : {0u, 2u, 3u})
        EXPECT_TRUE(plan.steps[p].restarts.empty()) << p;
    // The expected end-of-run value 2 is the same one the automatic end uses, matching the test's
    // note that a run resumed after a mid-run restart ends by restarting.
    EXPECT_EQ(2, plan.endOfRun) << "the run resumed after D's restart ends with a restart";
    EXPECT_EQ(2, plan.endOfAutoRun);
    EXPECT_FALSE(plan.preInstall.has_value()) << "a stage without a command runs nothing";
    EXPECT_EQ(L"", plan.otherRun);
}

// Before and both restart ahead of the item at its own position; an "after" on the last item
// does not restart; yes and shutdown act at the end; --select checks dependencies along.
TEST(CatalogueCheck, PlansRestartPointsAndTheEndOfTheRun)
{
    // A, B, C and D carry levels 1 to 4 and Factory=no. B depends on A. System sets a post-install
    // stage with both a path and a command.
    FixtureCD cd(kSystem + std::string("PostInstallPath=BIN\r\nPostInstallCommand=POST.BAT\r\n") +
                 Item("A", "Reboot=before\r\nFactory=no\r\n", 1) +
                 Item("B", "Reboot=both\r\nFactory=no\r\nDependencies=A\r\n", 2) +
                 Item("C", "Reboot=yes\r\nFactory=no\r\n", 3) + Item("D", "Reboot=after\r\nFactory=no\r\n", 4));
    CheckOptions options;
    // A is left out of the selection on purpose, so that its presence in the plan can only come
    // from B's dependency.
    options.select = {L"B", L"C", L"D"};
    CheckReport report = Check(cd, options);
    ASSERT_TRUE(report.loaded);
    const InstallPlan& plan = report.plan;
    ASSERT_EQ(4u, plan.steps.size());
    EXPECT_EQ(L"A", plan.steps[0].section) << "a dependency is checked with the item";
    ASSERT_EQ(1u, plan.steps[0].restarts.size());
    EXPECT_EQ(RestartPoint::Before, plan.steps[0].restarts[0].when);
    // A restart before A is recorded at A's own position 0.
    EXPECT_EQ(L",0,1,2,3,0", plan.steps[0].restarts[0].continuation);
    // Reboot=both yields two restarts on B. One ends in B's position 1, for the restart ahead of
    // B. The other ends in 2, for the restart after B.
    ASSERT_EQ(2u, plan.steps[1].restarts.size());
    EXPECT_EQ(L",0,1,2,3,1", plan.steps[1].restarts[0].continuation);
    EXPECT_EQ(L",0,1,2,3,2", plan.steps[1].restarts[1].continuation);
    // D is the last step, so its Reboot=after yields no restart point, and the end of the run
    // takes over.
    EXPECT_TRUE(plan.steps[3].restarts.empty());
    EXPECT_EQ(2, plan.endOfRun) << "after the restarts in the middle the run ends as a resumed run";
    ASSERT_TRUE(plan.postInstall.has_value());
    // The post-install folder is the CD root plus PostInstallPath, and its command is kept as
    // written.
    EXPECT_EQ(cd / L"BIN", plan.postInstall->folder);
    EXPECT_EQ(L"POST.BAT", plan.postInstall->command);

    FixtureCD shutdown(kSystem + Item("A", "Reboot=shutdown\r\n", 1) + Item("B", "Reboot=yes\r\n", 2));
    // A shuts down and B, queued later, asks for yes. The run still ends with A's shutdown, value
    // 5.
    EXPECT_EQ(5, Check(shutdown).plan.endOfRun) << "a shutdown is not undone by a later restart";
}

// How a run ends depends on how it started: a wizard run only restarts for "yes" (asking first),
// an "AUTO" start and every run resumed after a restart in the middle restart without asking;
// a shutdown wins unless a restart in the middle comes after it.
TEST(CatalogueCheck, PlansTheEndOfTheRunByHowItStarts)
{
    // Each row gives the expected end code for a wizard start and for an automatic start.
    struct Case {
        const char* name;
        std::string system;
        std::string items;
        int wizard;
        int automatic;
    } cases[] = {
        {"nothing asked", "", Item("A", "", 1), 0, 2},
        {"yes", "", Item("A", "Reboot=yes\r\n", 1), 1, 2},
        {"shutdown", "", Item("A", "Reboot=shutdown\r\n", 1) + Item("B", "Reboot=yes\r\n", 2), 5, 5},
        {"restart in the middle", "", Item("A", "Reboot=after\r\n", 1) + Item("B", "", 2), 2, 2},
        {"shutdown before a restart", "",
         Item("A", "Reboot=shutdown\r\n", 1) + Item("B", "Reboot=after\r\n", 2) + Item("C", "", 3), 2, 2},
        {"CTO mode: no restart step", "SupportCTO=1\r\n", Item("A", "Reboot=yes\r\n", 1), 0, 0},
    };
    // endOfRun must follow the start mode. It equals the wizard value by default and the automatic
    // value once options.automatic is set, checked on a second run over the same catalogue.
    for (const Case& c : cases) {
        FixtureCD cd(kSystem + c.system + c.items);
        CheckOptions options;
        // This version string is set on every row, including the CTO one, where it matters.
        options.version = L"1234567U-A1";
        CheckReport report = Check(cd, options);
        EXPECT_EQ(c.wizard, report.plan.endOfWizardRun) << c.name;
        EXPECT_EQ(c.automatic, report.plan.endOfAutoRun) << c.name;
        EXPECT_EQ(c.wizard, report.plan.endOfRun) << c.name;
        options.automatic = true;
        EXPECT_EQ(c.automatic, Check(cd, options).plan.endOfRun) << c.name;
    }
}

// "Selected" is said for what it is: the Default Configuration, the Builder's minimum, the
// wizard's starting state (none checked, the Factory items on an AUTO start) and the plan's items.
TEST(CatalogueCheck, NamesWhatChecksAnItem)
{
    // A uses the defaults and B has Factory=no and Minimum=yes. The two differ on each way an item
    // can be counted as selected.
    FixtureCD cd(kSystem + Item("A", "", 1) + Item("B", "Factory=no\r\nMinimum=yes\r\n", 2));
    CheckReport wizard = Check(cd);
    ASSERT_EQ(2u, wizard.items.size());
    const ItemReport& a = wizard.items[0];
    const ItemReport& b = wizard.items[1];
    // On a wizard start nothing is checked. A is in the Default Configuration and in the plan,
    // while B is only in the Builder's minimum.
    EXPECT_TRUE(a.defaultConfiguration && !a.minimumConfiguration && !a.checkedAtStart && a.inPlan);
    EXPECT_TRUE(!b.defaultConfiguration && b.minimumConfiguration && !b.checkedAtStart && !b.inPlan);
    EXPECT_NE(std::wstring::npos, wizard.plan.selection.find(L"Default Configuration"));

    CheckOptions options;
    options.automatic = true;
    CheckReport automatic = Check(cd, options);
    // An automatic start checks A at the start and leaves B unchecked, which follows the Factory
    // key.
    EXPECT_TRUE(automatic.items.at(0).checkedAtStart);
    EXPECT_FALSE(automatic.items.at(1).checkedAtStart);

    // A --select list replaces the default plan, so B goes in and A drops out, and the plan's
    // description names --select as its source.
    options.select = {L"B"};
    CheckReport selected = Check(cd, options);
    EXPECT_FALSE(selected.items.at(0).inPlan);
    EXPECT_TRUE(selected.items.at(1).inPlan);
    EXPECT_NE(std::wstring::npos, selected.plan.selection.find(L"--select"));
}

// The applicability rule's message and install types come from the program's own rule.
TEST(CatalogueCheck, ReportsTheInstallTypesAndTheApplicabilityMessage)
{
    // CTO mode with AutoAppsInstall turned on. The supported model list comes from kSystem, as the
    // expected message shows.
    FixtureCD cd(std::string(kSystem) + "SupportCTO=1\r\nAutoAppsInstall=yes\r\n");
    CheckOptions options;
    options.model = L"Corvane X900";
    CheckReport report = Check(cd, options);
    ASSERT_TRUE(report.loaded);
    // An unsupported model still loads the catalogue, but the run does not go on, and the message
    // names both the machine and the supported list.
    EXPECT_FALSE(report.machineSupported);
    EXPECT_FALSE(report.goesOn);
    ASSERT_TRUE(report.applicabilityMessage.has_value());
    EXPECT_EQ(unsigned(IDS_MACHINE_NOT_SUPPORTED), report.applicabilityMessage->id);
    EXPECT_EQ(Format(ResourceString(IDS_MACHINE_NOT_SUPPORTED), L"Corvane X900", L"Corvane X100,Corvane X200"),
              report.applicabilityMessage->text);

    // The same report variable is reused for a supported model, which must clear the applicability
    // message.
    options.model = L"Corvane X200";
    report = Check(cd, options);
    EXPECT_TRUE(report.goesOn);
    EXPECT_FALSE(report.applicabilityMessage.has_value());
    EXPECT_TRUE(report.types.apps && report.types.autoApps && report.types.restore && report.types.bootFromCD);
    EXPECT_FALSE(report.types.builder || report.types.reinstall);
    // In CTO mode an automatic start is expected to do a custom system install instead of running
    // the applications plan.
    EXPECT_NE(std::wstring::npos, report.plan.otherRun.find(L"custom system install"))
        << "in CTO mode an AUTO start does not run the applications plan";
}

namespace {

// A small validating JSON reader: enough to prove the report is JSON and to read values back.
struct JsonValue {
    // The kind says which payload field is valid: boolean, number, text, items or members. A value
    // that was never parsed stays Null.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // Uses at(), so a missing key throws instead of inserting an entry, and a test that reads an
    // absent field fails.
    const JsonValue& operator[](const std::string& key) const { return members.at(key); }
};

// A recursive-descent parser over a borrowed string. It keeps a reference to the input, so the
// string must outlive the reader, as it does when the reader is a temporary within one full
// expression.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    // Succeeds only if a single value parses and nothing but whitespace follows it, which is why
    // trailing text is rejected.
    bool Parse(JsonValue& value)
    {
        return Value(value) && (Blanks(), pos_ == s_.size());
    }

private:
    void Blanks()
    {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }
    // Advances only on an exact match. On a mismatch the position is left where it was, so the
    // next alternative can be tried.
    bool Literal(const char* word)
    {
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(pos_, n, word) != 0)
            return false;
        pos_ += n;
        return true;
    }
    // Dispatches on the first non-blank character. Anything that is not an object, array, string
    // or keyword literal falls through to Number, which rejects it.
    bool Value(JsonValue& v)
    {
        Blanks();
        if (pos_ >= s_.size())
            return false;
        char c = s_[pos_];
        if (c == '{')
            return Object(v);
        if (c == '[')
            return Array(v);
        if (c == '"')
            return (v.kind = JsonValue::String, String(v.text));
        if (Literal("true"))
            return (v.kind = JsonValue::Bool, v.boolean = true, true);
        if (Literal("false"))
            return (v.kind = JsonValue::Bool, true);
        // null consumes the word and leaves the kind at its default Null.
        if (Literal("null"))
            return true;
        return Number(v);
    }
    // Takes an optional minus, at least one digit, then any run of digits and dots. There is no
    // exponent form, and the text is converted with stod. For example, "-12.5" gives -12.5.
    bool Number(JsonValue& v)
    {
        size_t start = pos_;
        if (s_[pos_] == '-')
            ++pos_;
        if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
            return false;
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
            ++pos_;
        v.kind = JsonValue::Number;
        v.number = std::stod(s_.substr(start, pos_ - start));
        return true;
    }
    // Called with pos_ on the opening quote. It stops on the closing quote and steps past it. An
    // unescaped control character below 0x20, an unknown escape, or the end of input makes it
    // fail.
    bool String(std::string& out)
    {
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++pos_ >= s_.size())
                    return false;
                char e = s_[pos_];
                if (e == 'u') {
                    if (pos_ + 4 >= s_.size())
                        return false;
                    out += static_cast<char>(std::stoi(s_.substr(pos_ + 1, 4), nullptr, 16));
                    pos_ += 4;
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                } else {
                    // b and f are accepted as escapes, but only n, t and r are translated. The
                    // others append the escaped character itself.
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                }
            } else {
                out += static_cast<char>(c);
            }
            ++pos_;
        }
        if (pos_ >= s_.size())
            return false;
        ++pos_;
        return true;
    }
    // An empty array is accepted directly. Otherwise it reads values separated by commas, so a
    // trailing comma makes the next Value see ] and fail.
    bool Array(JsonValue& v)
    {
        v.kind = JsonValue::Array;
        ++pos_;
        Blanks();
        if (pos_ < s_.size() && s_[pos_] == ']')
            return ++pos_, true;
        for (;;) {
            v.items.emplace_back();
            if (!Value(v.items.back()))
                return false;
            Blanks();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            return pos_ < s_.size() && s_[pos_++] == ']';
        }
    }
    // Keys must be quoted strings, and a repeated key makes the whole parse fail. After a comma a
    // key is required, so {"a":1,} is refused.
    bool Object(JsonValue& v)
    {
        v.kind = JsonValue::Object;
        ++pos_;
        Blanks();
        if (pos_ < s_.size() && s_[pos_] == '}')
            return ++pos_, true;
        for (;;) {
            Blanks();
            std::string key;
            if (pos_ >= s_.size() || s_[pos_] != '"' || !String(key) || v.members.count(key))
                return false;
            Blanks();
            // The member is created with operator[] and then filled by Value, so a failed parse
            // can leave a partly built entry behind, but Parse returns false in that case.
            if (pos_ >= s_.size() || s_[pos_++] != ':' || !Value(v.members[key]))
                return false;
            Blanks();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            return pos_ < s_.size() && s_[pos_++] == '}';
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
};

} // namespace

TEST(CatalogueCheck, JsonReportParsesAndCarriesThePlan)
{
    // A's title holds a quote, a backslash and a tab, so the JSON writer must escape each one. B,
    // at Level 1, is queued first and carries the only restart.
    FixtureCD good(kSystem + Item("A", "Title=Quote \" back\\slash\ttab\r\n", 2) + Item("B", "Reboot=after\r\n", 1));
    JsonValue root;
    ASSERT_TRUE(JsonReader(ReportJson(Check(good))).Parse(root));
    EXPECT_TRUE(root["loaded"].boolean);
    // A successful load reports its message field as JSON null.
    EXPECT_EQ(JsonValue::Null, root["message"].kind);
    const JsonValue& steps = root["plan"]["steps"];
    ASSERT_EQ(2u, steps.items.size());
    EXPECT_EQ("B", steps.items[0]["section"].text);
    EXPECT_EQ("Quote \" back\\slash\ttab", steps.items[1]["title"].text);
    // B's restart continuation and its when-value are written as plain strings in the step's
    // restarts array.
    EXPECT_EQ(",0,1,1", steps.items[0]["restarts"].items.at(0)["continuation"].text);
    EXPECT_EQ("after", steps.items[0]["restarts"].items.at(0)["when"].text);

    FixtureCD bad(kSystem + Item("A", "Reboot=later\r\n"));
    JsonValue failed;
    ASSERT_TRUE(JsonReader(ReportJson(Check(bad))).Parse(failed));
    EXPECT_FALSE(failed["loaded"].boolean);
    // A failed load reports the message's string-table id, its key, and a problem entry with
    // severity, rule name, line and column whose text equals the message text.
    EXPECT_EQ(62, failed["message"]["id"].number);
    EXPECT_EQ("Reboot", failed["message"]["key"].text);
    const JsonValue& problem = failed["problems"].items.at(0);
    EXPECT_EQ("error", problem["severity"].text);
    EXPECT_EQ("invalid-reboot", problem["rule"].text);
    EXPECT_EQ(6, problem["line"].number);
    EXPECT_EQ(8, problem["column"].number);
    EXPECT_EQ(failed["message"]["text"].text, problem["text"].text);

    JsonValue broken;
    // Guards the reader itself: if it accepted this trailing comma, the parse assertions above
    // would prove nothing.
    EXPECT_FALSE(JsonReader("{\"a\":1,}").Parse(broken)) << "the reader itself must refuse bad JSON";
}

// The program's exit code: 0 loads and goes on, 1 stops with a message, 2 usage or file error.
// SARIF 2.1.0 as the code-scanning views read it: each result's rule is among the tool's rules,
// with its level, text and place in the file.
TEST(CatalogueCheck, SarifCarriesEveryProblemWithItsRule)
{
    // Exclusion, without the final s, is an unknown key and expected as a warning. Reboot=later is
    // an error, so the report carries problems of two severities.
    FixtureCD cd(kSystem + Item("A", "Exclusion=B\r\nReboot=later\r\n") + Item("B", ""));
    JsonValue root;
    // The given path uses a backslash, and the expected URI uses forward slashes.
    ASSERT_TRUE(JsonReader(ReportSarif(Check(cd), L"cd\\INSTALL.INI")).Parse(root));
    EXPECT_EQ("2.1.0", root["version"].text);
    const JsonValue& run = root["runs"].items.at(0);
    std::set<std::string> rules;
    for (const JsonValue& rule : run["tool"]["driver"]["rules"].items)
        rules.insert(rule["id"].text);
    std::map<std::string, const JsonValue*> results;
    for (const JsonValue& result : run["results"].items) {
        // Every result's ruleId must appear in the driver's rule list, otherwise a code-scanning
        // view could not resolve it.
        EXPECT_TRUE(rules.count(result["ruleId"].text)) << result["ruleId"].text;
        EXPECT_EQ("cd/INSTALL.INI", result["locations"].items.at(0)["physicalLocation"]["artifactLocation"]["uri"].text);
        // Results are keyed by rule id, so if a rule occurred twice only its last result would be
        // kept.
        results[result["ruleId"].text] = &result;
    }
    ASSERT_TRUE(results.count("unknown-key") && results.count("invalid-reboot"));
    const JsonValue& reboot = *results["invalid-reboot"];
    EXPECT_EQ("error", reboot["level"].text);
    EXPECT_EQ(7, reboot["locations"].items.at(0)["physicalLocation"]["region"]["startLine"].number);
    EXPECT_EQ(8, reboot["locations"].items.at(0)["physicalLocation"]["region"]["startColumn"].number);
    EXPECT_EQ("warning", (*results["unknown-key"])["level"].text);
    EXPECT_NE(std::string::npos, reboot["message"]["text"].text.find("Must be No, Yes, Before, After or Both."));
}

// 0 no error, 1 errors (with --strict warnings too), 2 a usage or file error.
TEST(CatalogueCheck, ExitCodes)
{
    // Four catalogues: a clean one, one with only a warning (the unknown Exclusion key), one with
    // an error, and a CTO one whose model check can fail.
    FixtureCD good(kSystem + Item("A", ""));
    FixtureCD warned(kSystem + Item("A", "Exclusion=A\r\n"));
    FixtureCD bad(kSystem + Item("A", "Reboot=later\r\n"));
    FixtureCD cto(std::string(kSystem) + "SupportCTO=1\r\n");
    // The quoted program path, followed by a space, is prefixed to every row's arguments.
    const std::wstring exe = L"\"" + BuiltProgramPath(L"CATCHECK.EXE") + L"\" ";
    struct Case {
        std::wstring arguments;
        // The expected codes: 0 when there is no error, 1 for errors, or for warnings under
        // --strict, and 2 for usage or file errors. The rows cover each of these.
        DWORD exitCode;
    } cases[] = {
        {L"\"" + good.path() + L"\" --os winxp", 0},
        {L"\"" + good.path() + L"\" --os winxp --strict", 0},
        {L"\"" + warned.path() + L"\" --os winxp", 0},
        {L"\"" + warned.path() + L"\" --os winxp --strict", 1},
        {L"\"" + bad.path() + L"\" --json", 1},
        {L"\"" + bad.path() + L"\" --sarif", 1},
        {L"\"" + cto.path() + L"\" --model \"Corvane X900\"", 1},
        {L"\"" + good.path() + L"\" --model \"Corvane X900\" --auto --os winxp", 0},
        {L"\"" + (good / L"MISSING.INI") + L"\"", 2},
        {L"\"" + good.path() + L"\" --os os2", 2},
        {L"\"" + good.path() + L"\" --select NOPE", 2},
        {L"--model", 2},
    };
    for (const Case& c : cases) {
        StartedProgram program(exe + c.arguments);
        ASSERT_TRUE(program.started());
        // Waits up to 30000 ms. An empty result means the program did not exit in that time, and
        // the row fails.
        std::optional<DWORD> code = program.WaitForExit(30000);
        ASSERT_TRUE(code.has_value()) << c.arguments.c_str();
        EXPECT_EQ(c.exitCode, *code) << c.arguments.c_str();
    }
}

namespace {

// The worked example of docs/catalogue.md, with the files its items name.
std::string GuideExample()
{
    // Only the first fenced ini block of the catalogue guide is taken. The 7 skipped characters
    // are the length of the fence line including its newline.
    std::string guide = ReadFileBytes(WinePath(CORVANE_SOURCE_DIR "/docs/catalogue.md"));
    size_t start = guide.find("```ini\n");
    size_t end = guide.find("```", start + 7);
    EXPECT_NE(std::string::npos, start);
    std::string example;
    // Line feeds become CR LF, so the fixture sees the same line endings as the hand-built
    // catalogues.
    for (char c : guide.substr(start + 7, end - start - 7))
        example += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return example;
}

void AddExampleFiles(const FixtureCD& cd)
{
    // Makes the folders the example's items point to, so that no item is rejected for a missing
    // folder or installer.
    for (const wchar_t* folder : {L"APPS", L"APPS\\CHIPSET", L"APPS\\VIDEO", L"APPS\\WLAN", L"APPS\\RECOVERY", L"DISK.1"})
        CreateDirectoryW((cd / folder).c_str(), nullptr);
    // Each installer is a two-byte file holding the DOS executable signature, so only its
    // existence is tested.
    for (const wchar_t* file : {L"BIN\\SETUPXP.EXE", L"APPS\\CHIPSET\\SETUP.EXE", L"APPS\\VIDEO\\SETUP.EXE",
                                L"APPS\\WLAN\\SETUPG.EXE", L"APPS\\WLAN\\SETUPN.EXE", L"APPS\\RECOVERY\\RECOVER.EXE"})
        WriteFileBytes(cd / file, "MZ");
}

} // namespace

// What the guide says the program makes of its example holds, and so do its mistakes' messages.
TEST(CatalogueCheck, TheGuidesWorkedExampleHoldsTrue)
{
    const std::string example = GuideExample();
    FixtureCD cd(example);
    AddExampleFiles(cd);
    CheckOptions options;
    // An automatic start for model Corvane X200 with destination E, the conditions the guide's
    // walkthrough assumes.
    options.model = L"Corvane X200";
    options.destination = L"E";
    options.automatic = true;
    CheckReport report = Check(cd, options);
    ASSERT_TRUE(report.loaded);
    ASSERT_TRUE(FindItem(report, L"RECOVERY") && FindItem(report, L"WLAN_A") && FindItem(report, L"WINXP"));
    // RECOVERY is present but not loaded, and its first reason mentions the destination.
    EXPECT_FALSE(FindItem(report, L"RECOVERY")->loaded);
    EXPECT_NE(std::wstring::npos, FindItem(report, L"RECOVERY")->whyNot.at(0).find(L"destination"));
    // WLAN_A is reported but not listed, and WINXP keeps catalogue index 4 even though earlier
    // items drop out.
    EXPECT_FALSE(FindItem(report, L"WLAN_A")->listed);
    EXPECT_EQ(4, FindItem(report, L"WINXP")->index);
    std::vector<std::wstring> queue;
    for (const PlanStep& step : report.plan.steps)
        queue.push_back(step.section);
    EXPECT_EQ((std::vector<std::wstring>{L"CHIPSET", L"VIDEO", L"WLAN_N"}), queue);
    ASSERT_EQ(1u, report.plan.steps.at(0).restarts.size());
    // CHIPSET, queued first, has the only restart, and its expected continuation string is fixed
    // here.
    EXPECT_EQ(L",0,1,3,1", report.plan.steps[0].restarts[0].continuation);

    // Each mistake replaces the first occurrence of a line in the example and must fail the load
    // with the given message id.
    struct Mistake {
        std::string from, to;
        unsigned id;
    } mistakes[] = {
        {"Reboot=no", "Reboot=later", IDS_CATALOGUE_INVALID_REBOOT},
        {"Models=Corvane X100", "Models=Corvane X300", IDS_CATALOGUE_MODEL_NOT_FOUND},
        {"Exclusions=WLAN_N", "Exclusions=WLAN_G", IDS_CATALOGUE_TAG_NOT_FOUND},
        {"MakeDisketteCommand=MKBOOT.BAT", "MakeDisketteCommand=", IDS_CATALOGUE_NO_MAKE_DISKETTE_COMMAND},
        {"Level=5", "Level=", IDS_CATALOGUE_STRING_EMPTY_OR_TOO_LONG},
    };
    for (const Mistake& m : mistakes) {
        std::string wrong = example;
        size_t at = wrong.find(m.from);
        ASSERT_NE(std::string::npos, at) << m.from;
        // If the same text occurred earlier in the guide, only that first occurrence would change,
        // so each from string must be unique enough to hit the intended line.
        wrong.replace(at, m.from.size(), m.to);
        FixtureCD mistaken(wrong);
        AddExampleFiles(mistaken);
        CheckReport failed = Check(mistaken, options);
        ASSERT_TRUE(failed.loadMessage.has_value()) << m.to;
        EXPECT_EQ(m.id, failed.loadMessage->id) << m.to;
    }
}

namespace {

// An example of docs/kit.md: CATCHECK's arguments after the catalogue and the lines it prints,
// "..." standing for lines left out.
struct KitExample {
    // The arguments after the catalogue path, already split as a shell would split them.
    std::vector<std::wstring> arguments;
    // The printed lines with the four-space indent removed. A line reading ... marks a gap.
    std::vector<std::wstring> lines;
};

// Splits on spaces outside quotes. Single and double quotes toggle the same flag and are dropped,
// so 'a b' gives one argument a b, and '' gives one empty argument.
std::vector<std::wstring> SplitArguments(const std::wstring& text)
{
    std::vector<std::wstring> arguments;
    std::wstring current;
    bool quoted = false, any = false;
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\'') {
            quoted = !quoted;
            any = true;
        } else if (c == L' ' && !quoted) {
            if (any)
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        arguments.push_back(current);
    return arguments;
}

std::vector<KitExample> KitExamples(const std::string& guide)
{
    // The exact command line the kit guide uses. Anything after it on that line is taken as the
    // example's extra arguments.
    const std::string command = "    $ scripts/wine-run build/CATCHECK.EXE 'Z:\\cd\\INSTALL.INI'";
    std::vector<KitExample> examples;
    size_t at = 0;
    while ((at = guide.find(command, at)) != std::string::npos) {
        size_t end = guide.find('\n', at);
        KitExample example;
        std::string arguments = guide.substr(at + command.size(), end - at - command.size());
        example.arguments = SplitArguments(std::wstring(arguments.begin(), arguments.end()));
        // The output runs over following lines that are empty or indented four spaces, and ends at
        // the first other line. Each line is decoded from UTF-8 once its indent is cut.
        for (at = end + 1; at < guide.size();) {
            size_t next = guide.find('\n', at);
            std::string line = guide.substr(at, next - at);
            if (!line.empty() && line.compare(0, 4, "    ") != 0)
                break;
            example.lines.push_back(TextFromCodePage(CP_UTF8, line.data() + std::min<size_t>(4, line.size()),
                                                     line.size() - std::min<size_t>(4, line.size())));
            at = next + 1;
        }
        // Blank lines after the output block are dropped, so the comparison does not demand
        // trailing empty lines.
        while (!example.lines.empty() && example.lines.back().empty())
            example.lines.pop_back();
        examples.push_back(example);
    }
    return examples;
}

// Whether `printed` shows the example's lines in order, consecutive except where "..." stands.
std::string Mismatch(const std::vector<std::wstring>& expected, const std::vector<std::wstring>& printed)
{
    // p walks the printed lines. Without a preceding ... each expected line must be the next
    // printed line, and after a ... the walk skips forward to the next match. An empty result
    // means every line matched.
    size_t p = 0;
    bool gap = false;
    for (const std::wstring& line : expected) {
        if (line == L"...") {
            gap = true;
            continue;
        }
        while (gap && p < printed.size() && printed[p] != line)
            ++p;
        if (p >= printed.size() || printed[p] != line)
            return "the example's line \"" + TextToCodePage(CP_UTF8, line) + "\" is not printed there";
        ++p;
        gap = false;
    }
    return std::string();
}

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    // Splits on line feeds only. A final newline adds no empty last line, and any carriage return
    // stays on its line.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::wstring::npos ? text.size() : end + 1;
    }
    return lines;
}

std::wstring Replaced(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    // Resumes the search after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (size_t at = 0; (at = text.find(from, at)) != std::wstring::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// What CATCHECK prints for the example's arguments on the CD folder `cd`, which docs call Z:\cd.
std::vector<std::wstring> Printed(const KitExample& example, const std::wstring& cd)
{
    // The catalogue path is placed first, as on the guide's command line, then the example's own
    // arguments follow.
    std::vector<std::wstring> arguments = {cd + L"\\INSTALL.INI"};
    arguments.insert(arguments.end(), example.arguments.begin(), example.arguments.end());
    CheckOptions options;
    CheckOutput output;
    std::wstring error;
    EXPECT_TRUE(ParseCheckArguments(arguments, options, output, error)) << error.c_str();
    CheckReport report = CheckCatalogue(options, error);
    EXPECT_EQ(L"", error);
    // The real folder is rewritten as Z:\cd before splitting, so the paths in the report match the
    // guide's wording.
    return Lines(Replaced(ReportText(report, options.catalogue), cd, L"Z:\\cd"));
}

} // namespace

// The examples of docs/kit.md are what CATCHECK prints: its mistaken catalogue, and the sample CD
// as try-cd lays it out.
TEST(CatalogueCheck, TheKitGuidesExamplesAreWhatItPrints)
{
    const std::string guide = ReadFileBytes(WinePath(CORVANE_SOURCE_DIR "/docs/kit.md"));
    const std::vector<KitExample> examples = KitExamples(guide);
    // The guide must hold exactly two examples: the first for the mistaken catalogue and the
    // second for the sample CD.
    ASSERT_EQ(2u, examples.size());

    size_t start = guide.find("```ini\n");
    ASSERT_NE(std::string::npos, start);
    std::string catalogue;
    // The guide's first ini block becomes the mistaken catalogue, with CR LF line ends, in its own
    // temporary folder.
    for (char c : guide.substr(start + 7, guide.find("```", start + 7) - start - 7))
        catalogue += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TempFolder mistaken(L"kitdoc");
    WriteFileBytes(mistaken / L"INSTALL.INI", catalogue);
    // Only CHIPSET's installer is provided, so the lines printed for this example depend on that
    // one folder.
    CreateDirectoryW((mistaken / L"APPS").c_str(), nullptr);
    CreateDirectoryW((mistaken / L"APPS\\CHIPSET").c_str(), nullptr);
    WriteFileBytes(mistaken / L"APPS\\CHIPSET\\SETUP.EXE", "MZ");
    EXPECT_EQ("", Mismatch(examples[0].lines, Printed(examples[0], mistaken.path())));

    TempFolder sample(L"kitdoc");
    // The sample CD is the source tree's cd folder copied as it is. The freshly built TESTINST.EXE
    // is then placed in its BIN folder.
    ASSERT_TRUE(CopyTree(L"cd", WinePath(CORVANE_SOURCE_DIR), sample.path()));
    ASSERT_TRUE(CopyFileW(BuiltProgramPath(L"TESTINST.EXE").c_str(), (sample / L"cd\\BIN\\TESTINST.EXE").c_str(), FALSE));
    EXPECT_EQ("", Mismatch(examples[1].lines, Printed(examples[1], sample / L"cd")));
}
