#include "engine/system_install_runs.h"

#include "app/install_app.h"
#include "scripts/diskette_flows.h"

bool WriteReinstallTag(CInstallApp&) { return WriteTagFile(L"c:\\res.tag"); }
