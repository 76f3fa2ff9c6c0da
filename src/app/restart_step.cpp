#include "app/restart_step.h"

#include "app/install_app.h"

// Placeholder until the restart step is built: nothing is restarted.
void RestartStep(CInstallApp&) {}
