#include "engine/system_install_runs.h"

#include "app/install_app.h"

// Placeholders until the system install runs are built.
bool RunSilentSystemInstall(CInstallApp&) { return true; }
bool RunCustomSystemInstall(CInstallApp&) { return true; }
