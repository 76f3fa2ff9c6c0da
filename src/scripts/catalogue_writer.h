#pragma once
// Copies of an in-memory catalogue, written back in the catalogue's own key syntax for the
// pre-boot phase (diskette or WinPE work folder) and for a drive-C: install resumed after a restart.
// Each writer returns 1 when the file was written (or, for the work copy, rightly skipped) and 0
// when the user gave up at the create-failure prompt.
#include "catalogue/install_object.h"

// Set by the item page's "Write Ini File" button just before it writes the diskette copy; with
// CTO mode it makes that copy go to a file the user chooses. Consumed by that write.
bool& CatalogueWriteRequested();

// "A:\INSTALL.INI", "C:\KTLXTMP\INSTALL.INI" under WinPE, or the user's file in CTO write mode.
int WriteDisketteCatalogue(const CInstallObjectArray& catalogue, int factoryFilter);
// The temporary folder's INSTALL.INI: the system values of `catalogue` and the items of the
// custom install list. Skipped when this run was resumed from that copy.
int WriteWorkCatalogue(const CInstallObjectArray& catalogue, int factoryFilter);
// The temporary folder's INSTALL.INI: system values and items of `catalogue`.
int WriteSilentCatalogue(const CInstallObjectArray& catalogue, int factoryFilter);
