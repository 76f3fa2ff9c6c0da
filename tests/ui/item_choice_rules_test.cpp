// The item page's check rules without a window: a small catalogue, the user's actions in order,
// and the marks every row ends with, as the rules hold them and as a list drawing only the
// changes they hand back would show them, with what the user is told on the way.
#include "ui/item_choice_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each value is an index into kItems and into the catalogue built from it, and ItemCount sizes
// both. Hidden, at index 3, gets no row, so every item after it sits one row above its index; for
// example, Bottom (index 4) is row 3.
enum Item : unsigned {
    Base, Top, Middle, Hidden, Bottom, NeedsManual, ManualOnly, FactoryImage, Early, ExclusiveA, ExclusiveB, Suite,
    Ping, Pong, ItemCount
};

// dependsOn lists item indexes. The fixture copies them into DependsOn and mirrors each one into
// the required item's RequiredBy. automatic only chooses whether AutoCommand is empty.
struct ItemRow {
    const wchar_t* title;
    int level;
    bool automatic;
    bool factory;
    bool minimum;
    IndexList dependsOn;
};

// Hidden has no row: it sits between rows so that a row number is not its item's index.
const ItemRow kItems[ItemCount] = {
    {L"Base", 1, true, true, true, {}},
    {L"Top", 1, true, false, true, {Middle, Hidden}},
    {L"Middle", 1, true, false, false, {Bottom}},
    {L"Hidden", 1, true, false, false, {Bottom}},
    {L"Bottom", 1, true, false, true, {}},
    {L"NeedsManual", 1, true, false, false, {ManualOnly}},
    {L"ManualOnly", 1, false, false, false, {}},
    {L"FactoryImage", 1, false, true, false, {}},
    {L"Early", 0, true, true, false, {}},
    {L"ExclusiveA", 1, true, true, true, {}},
    {L"ExclusiveB", 1, true, true, true, {}},
    {L"Suite", 1, true, false, false, {ExclusiveA, ExclusiveB}},
    {L"Ping", 1, true, false, false, {Pong}},
    {L"Pong", 1, true, false, true, {Ping}},
};

// One thing the user does on the page.
struct Action {
    // Check, Uncheck and UncheckButKeep act on the row of item. None, Default and Minimum are
    // whole-list buttons and never read item.
    enum Kind { Check, Uncheck, UncheckButKeep, None, Default, Minimum } kind;
    unsigned item = 0;
};
Action Check(unsigned item) { return {Action::Check, item}; }
Action Uncheck(unsigned item) { return {Action::Uncheck, item}; }
// Unchecks the item and, asked what needs it, keeps it.
Action UncheckButKeep(unsigned item) { return {Action::UncheckButKeep, item}; }
// Whole-list actions, so item keeps its default of 0.
const Action kNone = {Action::None};
const Action kDefault = {Action::Default};
const Action kMinimum = {Action::Minimum};

// One scenario: the stored choice and threshold the rules start from, the actions in order, and
// the end state of every row and every message.
struct RulesCase {
    const char* name;
    ItemChoiceKind kind;
    int threshold;
    IndexList chosen;  // the stored choice the page starts from
    // Applied one by one through Do, in this order.
    std::vector<Action> actions;
    // One letter a row, spaces ignored: x checked, . empty, # grey checked, - grey empty.
    // Rows: Base  Top Middle Bottom  NeedsManual ManualOnly FactoryImage Early
    //       ExclusiveA ExclusiveB Suite  Ping Pong
    const char* marks;
    // The expected messages in the order Draw and Do add them: "X excluded by Y" for a refused
    // check, "X required by Y, Z" for an uncheck question.
    std::vector<std::wstring> told;
};

constexpr auto kAutomatic = ItemChoiceKind::AutomaticInstall;
constexpr auto kBuilder = ItemChoiceKind::ConfigurationBuilder;

// The catalogue is built once. The single test reuses it for every case, so StoreChoice rewrites
// every item's flags and drawn and told are cleared before each case.
class ItemChoiceRulesTest : public ::testing::Test {
protected:
    ItemChoiceRulesTest()
    {
        for (const ItemRow& row : kItems) {
            auto item = std::make_unique<CInstallObject>();
            item->Title = row.title;
            item->Level = row.level;
            // A non-empty command is what marks an item as automatic. ManualOnly and FactoryImage
            // get an empty one.
            item->AutoCommand = row.automatic ? L"SETUP.EXE /s" : L"";
            item->Factory = row.factory;
            item->Minimum = row.minimum;
            catalogue.Add(std::move(item));
        }
        // This runs as a second pass because a dependency can point at a later item (Top needs
        // Middle, Ping needs Pong), and GetAt needs that item to exist already.
        for (unsigned item = 0; item < ItemCount; ++item) {
            for (unsigned required : kItems[item].dependsOn) {
                catalogue.GetAt(item).DependsOn.push_back(required);
                // RequiredBy is the reverse edge, which lets an uncheck find the items that need
                // the one being cleared.
                catalogue.GetAt(required).RequiredBy.push_back(item);
            }
            if (item != Hidden)
                rows.push_back(item);
        }
        // The exclusion is stored on both sides, so whichever of the two is checked first refuses
        // the other.
        catalogue.GetAt(ExclusiveA).ExcludedWith.push_back(ExclusiveB);
        catalogue.GetAt(ExclusiveB).ExcludedWith.push_back(ExclusiveA);
    }

    // Each item's flag of the kind holds the choice; the other kind's flag holds the opposite,
    // so that reading the wrong one shows.
    void StoreChoice(ItemChoiceKind kind, const IndexList& chosen)
    {
        // Example: kind kAutomatic with chosen {Base} gives Base Selected true and MinimumSelected
        // false, and every other item Selected false and MinimumSelected true.
        for (unsigned item = 0; item < ItemCount; ++item) {
            bool isChosen = std::find(chosen.begin(), chosen.end(), item) != chosen.end();
            catalogue.GetAt(item).Selected = kind == kAutomatic ? isChosen : !isChosen;
            catalogue.GetAt(item).MinimumSelected = kind == kBuilder ? isChosen : !isChosen;
        }
    }

    // Returns the item's position in rows, for example RowOf(Bottom) is 3 because Hidden is
    // skipped.
    int RowOf(unsigned item) const
    {
        return static_cast<int>(std::find(rows.begin(), rows.end(), item) - rows.begin());
    }

    // Joins titles in the order given, so {Middle, Top} gives "Middle, Top"; an empty list gives
    // an empty string.
    std::wstring TitlesOf(const IndexList& items) const
    {
        std::wstring titles;
        for (unsigned item : items)
            titles += (titles.empty() ? L"" : L", ") + catalogue.GetAt(item).Title;
        return titles;
    }

    // What a list that only draws the handed-back changes shows, and what the user is told.
    void Draw(const CheckMarkChanges& changes)
    {
        // change.row is a row number, so it goes through rows to find the item whose title is
        // reported. A non-empty excludedBy means that row's check was refused.
        for (const CheckMarkChange& change : changes) {
            if (!change.excludedBy.empty())
                told.push_back(catalogue.GetAt(rows[change.row]).Title + L" excluded by " + TitlesOf(change.excludedBy));
            drawn[change.row] = change.mark;
        }
    }

    // Plays one action as the page would. The list first shows the user's click on the row itself,
    // then draws whatever the rules hand back over it.
    void Do(ItemChoiceRules& rules, const Action& action)
    {
        int row = RowOf(action.item);
        switch (action.kind) {
        case Action::Check:
            // Drawn before the rules answer. A refused check only ends unchecked if the
            // handed-back changes redraw this row, which the drawn comparison checks.
            drawn[row] = CheckMark::Checked;  // the user's own click
            Draw(rules.Check(row));
            break;
        case Action::Uncheck:
        case Action::UncheckButKeep: {
            // An empty result from Uncheck means the row was cleared without a question. A
            // non-empty one names every checked item that needs it and leads to the "required by"
            // message.
            drawn[row] = CheckMark::Unchecked;
            IndexList requiring = rules.Uncheck(row);
            if (requiring.empty())
                break;
            told.push_back(catalogue.GetAt(action.item).Title + L" required by " + TitlesOf(requiring));
            // Keeping re-checks the row through Check, whose changes also bring back what it
            // depends on.
            if (action.kind == Action::UncheckButKeep)
                Draw(rules.Check(row));
            break;
        }
        case Action::None:
            Draw(rules.ClearChecks());
            break;
        case Action::Default:
            Draw(rules.CheckDefaultConfiguration());
            break;
        case Action::Minimum:
            Draw(rules.CheckMinimumConfiguration());
            break;
        }
    }

    // catalogue owns the items, rows maps row number to item index, and drawn holds one mark per
    // row as the list would show it.
    CInstallObjectArray catalogue;
    IndexList rows;
    std::vector<CheckMark> drawn;
    std::vector<std::wstring> told;
};

// Indexes the letter string by the CheckMark value: 0 gives '.', 1 gives 'x', 2 gives '-' and 3
// gives '#', matching the legend in RulesCase.
std::string Letters(const std::vector<CheckMark>& marks)
{
    std::string letters;
    for (CheckMark mark : marks)
        letters += ".x-#"[static_cast<int>(mark)];  // in the order CheckMark names them
    return letters;
}

// Spaces only group rows in the marks strings, so they are dropped before comparing.
std::string WithoutSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

TEST_F(ItemChoiceRulesTest, ActionsLeaveTheMarksAndTellTheUser)
{
    // In the first case, ManualOnly and Early are in the stored choice yet end '-', and
    // FactoryImage is not chosen yet ends '#'. The Builder case differs only in Early, which ends
    // 'x'.
    const RulesCase cases[] = {
        {"the stored automatic choice starts the marks; grey rows show why they cannot change", kAutomatic, 1,
         {Base, Middle, Early, ManualOnly}, {}, "x .x. .-#- ... ..", {}},
        {"the stored Builder choice starts the marks; no row is grey for its level", kBuilder, 1,
         {Base, Middle, Early, ManualOnly}, {}, "x .x. .-#x ... ..", {}},
        {"threshold 0 lets a level-0 row be chosen", kAutomatic, 0, {}, {Check(Early)}, ". ... .-#x ... ..", {}},
        {"a dependency chain is checked along; a dependency without a row is passed over", kAutomatic, 1, {},
         {Check(Top)}, ". xxx .-#- ... ..", {}},
        {"a dependency without automatic install stays grey", kAutomatic, 1, {}, {Check(NeedsManual)},
         ". ... x-#- ... ..", {}},
        {"a dependency loop checks both and ends", kAutomatic, 1, {}, {Check(Ping)}, ". ... .-#- ... xx", {}},
        {"a checked item that excludes the new one refuses its check", kAutomatic, 1, {ExclusiveB},
         {Check(ExclusiveA)}, ". ... .-#- .x. ..", {L"ExclusiveA excluded by ExclusiveB"}},
        {"a dependency that a checked item excludes is refused; the item keeps its check", kAutomatic, 1,
         {ExclusiveB}, {Check(Suite)}, ". ... .-#- .xx ..", {L"ExclusiveA excluded by ExclusiveB"}},
        {"of two dependencies that exclude each other the first comes along and refuses the second", kAutomatic, 1,
         {}, {Check(Suite)}, ". ... .-#- x.x ..", {L"ExclusiveB excluded by ExclusiveA"}},
        {"once the excluding item is cleared the other can be checked", kAutomatic, 1, {},
         {Check(ExclusiveA), Check(ExclusiveB), Uncheck(ExclusiveA), Check(ExclusiveB)}, ". ... .-#- .x. ..",
         {L"ExclusiveB excluded by ExclusiveA"}},
        {"unchecking asks, naming every checked item that needs it, directly or through others", kAutomatic, 1,
         {Top, Middle, Bottom}, {Uncheck(Bottom)}, ". xx. .-#- ... ..", {L"Bottom required by Middle, Top"}},
        {"an item nothing checked needs is unchecked without a question", kAutomatic, 1, {Top, Middle, Bottom},
         {Uncheck(Top)}, ". .xx .-#- ... ..", {}},
        {"keeping the item after the question checks again what it needs", kAutomatic, 1, {Top, Middle},
         {UncheckButKeep(Middle)}, ". xxx .-#- ... ..", {L"Middle required by Top"}},
        {"a dependency loop is asked about once", kAutomatic, 1, {Ping, Pong}, {Uncheck(Ping)},
         ". ... .-#- ... .x", {L"Ping required by Pong"}},
        {"None clears every row that can change, without questions, and leaves grey rows", kAutomatic, 1,
         {Base, Top, Middle, Bottom, Early, ExclusiveA, Ping, Pong}, {kNone}, ". ... .-#- ... ..", {}},
        {"Default clears, then checks the factory items under the rules, skipping those installed with the OS",
         kAutomatic, 1, {Top, Middle, Ping}, {kDefault}, "x ... .-#- x.. ..", {L"ExclusiveB excluded by ExclusiveA"}},
        {"Default in the Builder checks a level-0 factory item", kBuilder, 1, {}, {kDefault}, "x ... .-#x x.. ..",
         {L"ExclusiveB excluded by ExclusiveA"}},
        {"Minimum goes row by row: a later row takes back what an earlier one brought along, an earlier one is "
         "brought back, exclusions are not heeded",
         kBuilder, 1, {Ping, Suite, Early}, {kMinimum}, "x x.x .-#. xx. xx", {}},
    };
    for (const RulesCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoreChoice(c.kind, c.chosen);
        ItemChoiceRules rules(catalogue, rows, c.kind, c.threshold);
        drawn.clear();
        told.clear();
        // drawn starts from the rules' own marks, so after this only handed-back changes can alter
        // it.
        for (size_t row = 0; row < rows.size(); ++row)
            drawn.push_back(rules.MarkOf(static_cast<int>(row)));
        for (const Action& action : c.actions)
            Do(rules, action);
        std::vector<CheckMark> held;
        for (size_t row = 0; row < rows.size(); ++row)
            held.push_back(rules.MarkOf(static_cast<int>(row)));
        // held checks the rules' state. The next line checks that drawing only the changes reaches
        // the same letters.
        EXPECT_EQ(WithoutSpaces(c.marks), Letters(held));
        EXPECT_EQ(WithoutSpaces(c.marks), Letters(drawn)) << "the handed-back changes draw other marks";
        EXPECT_EQ(c.told, told);
        // Only plain Checked marks count, so a grey checked row such as FactoryImage is not
        // included in CheckedCount.
        EXPECT_EQ(std::count(held.begin(), held.end(), CheckMark::Checked), rules.CheckedCount());
    }
}

} // namespace
