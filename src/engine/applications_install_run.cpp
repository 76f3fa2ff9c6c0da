#include "engine/applications_install_run.h"

#include "app/install_app.h"

// Placeholder until the applications install run is built.
bool RunApplicationsInstall(CInstallApp&) { return true; }
