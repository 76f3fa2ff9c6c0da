#include "ui/os_chooser.h"

#include "app/install_app.h"

// Placeholder until the chooser is built.
bool RunOSChooserStep(CInstallApp&) { return true; }
