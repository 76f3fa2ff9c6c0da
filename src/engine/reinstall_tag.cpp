/*
 * Writes the tag file c:\res.tag and reports whether WriteTagFile succeeded.
 */
#include "engine/system_install_runs.h"

#include "scripts/tag_file.h"

bool WriteReinstallTag() { return WriteTagFile(L"c:\\res.tag"); }
