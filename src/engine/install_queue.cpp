/*
 * Picks a fresh run's items and orders them: the catalogue's start level filters the items, and
 * each kept index is inserted by Level.
 */
#include "engine/install_queue.h"

#include "engine/no_detect_list.h"

#include <algorithm>
#include <cwchar>

int InstallStartLevel(const CInstallObjectArray& catalogue)
{
    const wchar_t* text = catalogue.InstallStart.c_str();
    wchar_t* end = nullptr;
    long level = std::wcstol(text, &end, 10);
    // With no digits parsed, end stays at text, so an empty or non-numeric value gives 1 and "3x"
    // gives 3.
    return end == text ? 1 : static_cast<int>(level);
}

std::vector<unsigned> BuildInstallQueue(const CInstallObjectArray& catalogue, bool requireSelected)
{
    const int startLevel = InstallStartLevel(catalogue);
    std::vector<unsigned> queue;
    for (unsigned index = 0; index < catalogue.GetSize(); ++index) {
        const CInstallObject& item = catalogue.GetAt(index);
        if (!item.Applicable || (requireSelected && !item.Selected) || item.AutoCommand.empty() ||
            item.Level < startLevel || IsInNoDetectList(item.Title))
            continue;
        // Insert before the first queued item with a higher Level. Levels 2,1,2 at indexes 0,1,2
        // give the queue 1,0,2.
        auto later = std::find_if(queue.begin(), queue.end(),
                                  [&](unsigned queued) { return catalogue.GetAt(queued).Level > item.Level; });
        queue.insert(later, index);
    }
    return queue;
}
