#include "engine/applications_install_run.h"

#include "app/install_app.h"
#include "engine/install_run.h"

bool RunApplicationsInstall(CInstallApp& app)
{
    InstallRunKind kind = {};
    kind.catalogue = &app.m_catalogue;
    kind.queueSelectedOnly = true;
    kind.prePostCommands = true;
    kind.pollMilliseconds = 200;
    // Started with "/CUSTOM", a run is not resumed after a restart.
    kind.keepShortcutCurrent = !app.m_bCustom;
    kind.history = HistoryRun::Applications;
    return RunInstall(app, kind);
}
