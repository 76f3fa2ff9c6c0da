/*
 * Keeps one mark per row of the choice page and applies the check rules to those marks. The
 * constructor maps rows to catalogue indexes in both directions and takes each row's first mark
 * from the item's flags. Every action goes through Mark, which either sets a mark or, for a check,
 * walks the item's dependencies with CheckAlong. Each mark set is appended to changes_, and the
 * public actions return that list and empty it, so the page redraws exactly those rows in order.
 * Uncheck works differently: it writes the mark directly and returns the checked items that
 * require the row's item.
 */
#include "ui/item_choice_rules.h"

#include <algorithm>
#include <utility>

ItemChoiceRules::ItemChoiceRules(const CInstallObjectArray& catalogue, IndexList rows, ItemChoiceKind kind,
                                 int levelThreshold)
    : catalogue_(&catalogue), itemOfRow_(std::move(rows)), rowOfItem_(catalogue.GetSize(), -1), kind_(kind),
      levelThreshold_(levelThreshold)
{
    for (size_t row = 0; row < itemOfRow_.size(); ++row) {
        // at() throws for an index past the catalogue's size. An item listed on two rows maps to
        // the later row.
        rowOfItem_.at(itemOfRow_[row]) = static_cast<int>(row);
        marks_.push_back(InitialMark(ItemOf(static_cast<int>(row))));
    }
}

const CInstallObject& ItemChoiceRules::ItemOf(int row) const
{
    return catalogue_->GetAt(itemOfRow_.at(static_cast<size_t>(row)));
}

// Gives -1 for items outside the catalogue as well as for items without a row.
int ItemChoiceRules::RowOf(unsigned item) const { return item < rowOfItem_.size() ? rowOfItem_[item] : -1; }

bool ItemChoiceRules::IsItemChecked(unsigned item) const
{
    int row = RowOf(item);
    return row >= 0 && MarkOf(row) == CheckMark::Checked;
}

int ItemChoiceRules::CheckedCount() const
{
    return static_cast<int>(std::count(marks_.begin(), marks_.end(), CheckMark::Checked));
}

bool ItemChoiceRules::IsBelowThreshold(const CInstallObject& item) const
{
    // The threshold applies only to the automatic install. With a threshold of 2, a level-1 item
    // is grey there but can be chosen in the Configuration Builder.
    return kind_ == ItemChoiceKind::AutomaticInstall && item.Level < levelThreshold_;
}

CheckMark ItemChoiceRules::InitialMark(const CInstallObject& item) const
{
    if (IsBelowThreshold(item))
        return CheckMark::GreyUnchecked;
    // An item without an automatic command cannot be chosen here; its box is grey, and checked
    // when the item is a factory item.
    if (item.AutoCommand.empty())
        return item.Factory ? CheckMark::GreyChecked : CheckMark::GreyUnchecked;
    bool chosen = kind_ == ItemChoiceKind::AutomaticInstall ? item.Selected : item.MinimumSelected;
    return chosen ? CheckMark::Checked : CheckMark::Unchecked;
}

bool ItemChoiceRules::IsClearable(int row) const
{
    const CInstallObject& item = ItemOf(row);
    // Repeats both tests that make InitialMark return grey, so grey rows are never cleared.
    return !item.AutoCommand.empty() && !IsBelowThreshold(item);
}

CheckMarkChanges ItemChoiceRules::Check(int row)
{
    Mark(row, CheckMark::Checked);
    // std::exchange returns the collected changes and leaves changes_ empty for the next action.
    return std::exchange(changes_, {});
}

IndexList ItemChoiceRules::Uncheck(int row)
{
    // Written directly, without Set: changes_ gets no entry and no dependency is touched.
    marks_.at(static_cast<size_t>(row)) = CheckMark::Unchecked;
    return CheckedRequiringClosure(itemOfRow_[static_cast<size_t>(row)]);
}

CheckMarkChanges ItemChoiceRules::ClearChecks()
{
    Clear();
    return std::exchange(changes_, {});
}

CheckMarkChanges ItemChoiceRules::CheckDefaultConfiguration()
{
    Clear();
    // Every row is clear now; unchecking again would only take back what the factory items
    // checked along as their dependencies.
    for (int row = 0; row < static_cast<int>(marks_.size()); ++row)
        if (IsClearable(row) && ItemOf(row).Factory)
            Mark(row, CheckMark::Checked);
    return std::exchange(changes_, {});
}

CheckMarkChanges ItemChoiceRules::CheckMinimumConfiguration()
{
    // Exclusions are off for the loop, so no minimum item is refused. They are back on before the
    // changes are returned.
    checkExclusions_ = false;
    // A later row that is not in the minimum configuration takes back the check an earlier
    // row's dependency brought along.
    for (int row = 0; row < static_cast<int>(marks_.size()); ++row) {
        const CInstallObject& item = ItemOf(row);
        if (!item.AutoCommand.empty())
            Mark(row, item.Minimum ? CheckMark::Checked : CheckMark::Unchecked);
    }
    checkExclusions_ = true;
    return std::exchange(changes_, {});
}

void ItemChoiceRules::Clear()
{
    for (int row = 0; row < static_cast<int>(marks_.size()); ++row)
        if (IsClearable(row))
            Mark(row, CheckMark::Unchecked);
}

void ItemChoiceRules::Mark(int row, CheckMark mark)
{
    // Asking for the mark a row already has records nothing, so a dependency that is already
    // checked is not walked again.
    if (MarkOf(row) == mark)
        return;
    if (mark == CheckMark::Checked)
        CheckAlong(row);
    else
        Set(row, mark);
}

void ItemChoiceRules::Set(int row, CheckMark mark)
{
    marks_[static_cast<size_t>(row)] = mark;
    changes_.push_back({row, mark, {}});
}

void ItemChoiceRules::CheckAlong(int row)
{
    // A stack, so that the first dependency and its own dependencies come before the second.
    std::vector<int> rowsToCheck;
    // When the row itself is refused, none of its dependencies are checked.
    if (!CheckUnlessExcluded(row, rowsToCheck))
        return;
    // Dependency cycles end, because a row that is already checked is passed over when it is
    // popped. A dependency refused for an exclusion stays unchecked and its own dependencies are
    // skipped, while the rest of the stack carries on.
    while (!rowsToCheck.empty()) {
        int next = rowsToCheck.back();
        rowsToCheck.pop_back();
        // Grey rows cannot be chosen here, not even along with another item.
        if (MarkOf(next) == CheckMark::Unchecked)
            CheckUnlessExcluded(next, rowsToCheck);
    }
}

bool ItemChoiceRules::CheckUnlessExcluded(int row, std::vector<int>& rowsToCheck)
{
    // The check is recorded first. A refusal then records the row again as unchecked, so the page
    // receives both marks in order.
    Set(row, CheckMark::Checked);
    const CInstallObject& item = ItemOf(row);
    if (checkExclusions_) {
        // Only the exclusions this item lists are consulted, not those of items that list it.
        IndexList conflicts = CheckedAmong(item.ExcludedWith);
        if (!conflicts.empty()) {
            // The user is asked to deselect the others first: the new check is refused.
            marks_[static_cast<size_t>(row)] = CheckMark::Unchecked;
            changes_.push_back({row, CheckMark::Unchecked, std::move(conflicts)});
            return false;
        }
    }
    // Pushed in reverse, so the first dependency is popped first. Dependencies without a row or
    // without an automatic command are skipped; one that is grey because of its level is pushed
    // but passed over when popped.
    for (auto required = item.DependsOn.rbegin(); required != item.DependsOn.rend(); ++required) {
        int requiredRow = RowOf(*required);
        if (requiredRow >= 0 && !catalogue_->GetAt(*required).AutoCommand.empty())
            rowsToCheck.push_back(requiredRow);
    }
    return true;
}

IndexList ItemChoiceRules::CheckedAmong(const IndexList& items) const
{
    IndexList checked;
    for (unsigned item : items)
        if (IsItemChecked(item))
            checked.push_back(item);
    return checked;
}

IndexList ItemChoiceRules::CheckedRequiringClosure(unsigned item) const
{
    IndexList gathered;
    IndexList pending = {item};
    while (!pending.empty()) {
        unsigned from = pending.back();
        pending.pop_back();
        for (unsigned requiring : catalogue_->GetAt(from).RequiredBy) {
            // Only checked items are gathered and followed, so an unchecked item that requires
            // this one does not pass the need on. gathered also serves as the visited set, which
            // ends cycles; the starting row is already unchecked, so it is never gathered.
            if (!IsItemChecked(requiring) || std::find(gathered.begin(), gathered.end(), requiring) != gathered.end())
                continue;
            gathered.push_back(requiring);
            pending.push_back(requiring);
        }
    }
    return gathered;
}
