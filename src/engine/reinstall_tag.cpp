#include "engine/system_install_runs.h"

#include "app/install_app.h"

// Placeholder until the reinstall tag is built.
bool WriteReinstallTag(CInstallApp&) { return false; }
