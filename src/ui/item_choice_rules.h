#pragma once
// The check boxes of the item-choice page without the page: each row's mark and the rules that
// keep the marks consistent with the items' dependencies and exclusions. A rule that refuses a
// check or needs the user's word hands that back; the page tells the user and draws the marks.
#include "catalogue/install_object.h"

#include <vector>

// A row's check box. Grey boxes never change: their item cannot be chosen here.
enum class CheckMark { Unchecked, Checked, GreyUnchecked, GreyChecked };

// Whose choice the rows hold: the automatic applications install's (the items' Selected flags;
// items installed along with the operating system are grey) or the Configuration Builder's (the
// items' MinimumSelected flags).
enum class ItemChoiceKind { AutomaticInstall, ConfigurationBuilder };

// One mark the rules set, in the order they set them.
struct CheckMarkChange {
    int row;
    CheckMark mark;
    // Set when the row's check was refused: the checked items that exclude its item. The user
    // is told before the check is taken back.
    IndexList excludedBy;
};
using CheckMarkChanges = std::vector<CheckMarkChange>;

class ItemChoiceRules {
public:
    ItemChoiceRules() = default;
    // `rows` holds each row's catalogue index; the marks start from the items' stored choice.
    ItemChoiceRules(const CInstallObjectArray& catalogue, IndexList rows, ItemChoiceKind kind, int levelThreshold);

    CheckMark MarkOf(int row) const { return marks_.at(static_cast<size_t>(row)); }
    // Whether the item has a row and that row is checked.
    bool IsItemChecked(unsigned item) const;
    int CheckedCount() const;

    // The user checked the row: unless a checked item excludes it, its dependencies that install
    // automatically are checked along, and theirs in turn, depth first in their order.
    CheckMarkChanges Check(int row);
    // The user cleared the row's check. Returns the checked items that need it, directly or
    // through others; when the user keeps it after all, Check puts it back.
    IndexList Uncheck(int row);
    // None: every row that can change is cleared, without a question.
    CheckMarkChanges ClearChecks();
    // Default Configuration: None, then the factory items are checked under the rules.
    CheckMarkChanges CheckDefaultConfiguration();
    // Minimum Configuration: row by row, checked exactly when the item is in the minimum
    // configuration, dependencies following and exclusions not heeded.
    CheckMarkChanges CheckMinimumConfiguration();

private:
    const CInstallObject& ItemOf(int row) const;
    int RowOf(unsigned item) const;
    bool IsBelowThreshold(const CInstallObject& item) const;
    CheckMark InitialMark(const CInstallObject& item) const;
    bool IsClearable(int row) const;

    void Mark(int row, CheckMark mark);
    void Set(int row, CheckMark mark);
    void CheckAlong(int row);
    bool CheckUnlessExcluded(int row, std::vector<int>& rowsToCheck);
    void Clear();
    IndexList CheckedAmong(const IndexList& items) const;
    IndexList CheckedRequiringClosure(unsigned item) const;

    const CInstallObjectArray* catalogue_ = nullptr;
    IndexList itemOfRow_;
    std::vector<int> rowOfItem_;  // -1 for an item without a row
    ItemChoiceKind kind_ = ItemChoiceKind::AutomaticInstall;
    int levelThreshold_ = 1;
    std::vector<CheckMark> marks_;
    bool checkExclusions_ = true;
    CheckMarkChanges changes_;  // of the action under way
};
