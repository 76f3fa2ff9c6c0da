#include "engine/system_install_runs.h"

#include "scripts/catalogue_writer.h"

namespace {

// Both runs install from their own list, copy each item to the work folder, and keep the
// continuation, the catalogue copy and the startup shortcut current before every item.
InstallRunKind SystemInstallKind(CInstallObjectArray& catalogue,
                                 std::function<int(const CInstallObjectArray&, int)> writeCatalogueCopy, HistoryRun history)
{
    InstallRunKind kind = {};
    kind.catalogue = &catalogue;
    kind.queueSelectedOnly = false;
    kind.prePostCommands = false;
    kind.pollMilliseconds = 400;
    kind.writeCatalogueCopy = writeCatalogueCopy;
    kind.keepShortcutCurrent = true;
    kind.useWorkFolder = true;
    kind.stopEndsAtOnce = true;
    kind.history = history;
    return kind;
}

} // namespace

// The silent run's queue indexes its whole automatic-install catalogue, so every copy it leaves
// holds that whole catalogue: whichever way the program resumes, the indexes find their items.
bool RunSilentSystemInstall(const InstallRunRecords& records, const InstallProgressFactory& makeWindow)
{
    auto writeCopy = [&records](const CInstallObjectArray& catalogue, int factoryFilter) {
        return WriteSilentCatalogue(records.start, catalogue, factoryFilter);
    };
    return RunInstall(records, SystemInstallKind(records.queue.m_autoInstallCatalogue, writeCopy, HistoryRun::Silent),
                      makeWindow);
}

bool RunCustomSystemInstall(const InstallRunRecords& records, const InstallProgressFactory& makeWindow)
{
    auto writeCopy = [&records](const CInstallObjectArray& catalogue, int factoryFilter) {
        return WriteWorkCatalogue(records.start, records.queue, catalogue, factoryFilter);
    };
    InstallRunKind kind = SystemInstallKind(records.queue.m_continuationCatalogue, writeCopy, HistoryRun::Custom);
    // Its queue indexes the copy: a resume must find the copy the queue was saved with.
    kind.copyNamedByContinuation = true;
    return RunInstall(records, kind, makeWindow);
}
