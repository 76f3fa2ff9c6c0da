/*
 * Builds the custom install list by copying each qualifying catalogue item whole into a second
 * array, together with the system values the run reads.
 */
#include "scripts/custom_install_list.h"

#include "scripts/script_rules.h"

#include <memory>

namespace {

// The run reads only these system values from its list.
void CopyRunSettings(const CInstallObjectArray& from, CInstallObjectArray& to)
{
    to.InstallVersion = from.InstallVersion;
    to.InstallStart = from.InstallStart;
    to.NoSciFunction = from.NoSciFunction;
    to.Inventec = from.Inventec;
    to.Quanta = from.Quanta;
    to.Asus = from.Asus;
    to.WINPE = from.WINPE;
    to.SupportCBCD = from.SupportCBCD;
    to.InstallFromDriveC = from.InstallFromDriveC;
}

} // namespace

int BuildCustomInstallList(const CInstallObjectArray& catalogue, CInstallObjectArray& list, int factoryFilter)
{
    for (size_t i = 0; i < catalogue.GetSize(); ++i) {
        const CInstallObject& item = catalogue.GetAt(i);
        // A Level below 1 leaves an item out even when it is chosen.
        if (!IsChosenForInstall(item, factoryFilter) || item.Level < 1)
            continue;
        auto copy = std::make_unique<CInstallObject>(item);
        // This runs for each added item. When no item qualifies, the list's system values stay as
        // they were.
        CopyRunSettings(catalogue, list);
        list.Add(std::move(copy));
    }
    return 1;
}
