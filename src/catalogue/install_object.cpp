/*
 * Resets the catalogue, sorts its owned items by title and derives the index lists from them.
 */
#include "catalogue/install_object.h"

#include <algorithm>

void CInstallObjectArray::Clear()
{
    *this = CInstallObjectArray();
}

const IndexList& CInstallObjectArray::Current() const
{
    switch (CurrentList) {
    case ListKind::Auto: return AutoList;
    case ListKind::Manual: return ManualList;
    default: return VisibleList;
    }
}

void CInstallObjectArray::SortByTitle()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::unique_ptr<CInstallObject>& a, const std::unique_ptr<CInstallObject>& b) {
                         // Sorting moves items, so index lists built earlier no longer name the
                         // same items.
                         return a->Title < b->Title;
                     });
}

void CInstallObjectArray::BuildIndexLists()
{
    AutoList.clear();
    ManualList.clear();
    VisibleList.clear();
    for (unsigned i = 0; i < items_.size(); ++i) {
        const CInstallObject& item = *items_[i];
        // The OS item and hidden items enter no list; indexes stay ascending because the loop runs
        // in item order.
        if (!item.Visible || item.OS)
            continue;
        VisibleList.push_back(i);
        if (item.Applicable && !item.AutoCommand.empty())
            AutoList.push_back(i);
        if (item.Applicable && !item.ManualCommand.empty())
            ManualList.push_back(i);
    }
    // Every rebuild puts the page back on the visible list.
    CurrentList = ListKind::Visible;
}
