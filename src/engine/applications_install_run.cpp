#include "engine/applications_install_run.h"

bool RunApplicationsInstall(const InstallRunRecords& records, OfferRecord& offer,
                            const InstallProgressFactory& makeWindow)
{
    InstallRunKind kind = {};
    kind.catalogue = &offer.m_catalogue;
    kind.queueSelectedOnly = true;
    kind.prePostCommands = true;
    kind.pollMilliseconds = 200;
    // Started with "/CUSTOM", a run is not resumed after a restart.
    kind.keepShortcutCurrent = !records.start.m_bCustom;
    kind.history = HistoryRun::Applications;
    return RunInstall(records, kind, makeWindow);
}
