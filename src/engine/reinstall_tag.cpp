#include "engine/system_install_runs.h"

#include "scripts/diskette_flows.h"

bool WriteReinstallTag() { return WriteTagFile(L"c:\\res.tag"); }
