#pragma once
// Copies of an in-memory catalogue, written back in the catalogue's own key syntax for the
// pre-boot phase (diskette or WinPE work folder) and for a drive-C: install resumed after a restart.
// Each writer returns 1 when the file was written (or, for the work copy, rightly skipped) and 0
// when the user gave up at the create-failure prompt.
#include "catalogue/install_object.h"
#include "records/queue_record.h"
#include "records/start_record.h"

// "A:\INSTALL.INI", "C:\KTLXTMP\INSTALL.INI" under WinPE, or the user's file in CTO write mode.
// `writeRequested` is the item page's "Write Ini File" request (OfferRecord::m_bWriteCatalogue):
// with CTO mode it makes the copy go to a file the user chooses. This write consumes it.
int WriteDisketteCatalogue(const CInstallObjectArray& catalogue, int factoryFilter, bool& writeRequested);
// The temporary folder's INSTALL.INI: the system values of `catalogue` and the items of the
// custom install list. Skipped when this run was resumed from that copy.
int WriteWorkCatalogue(const StartRecord& start, const QueueRecord& queue, const CInstallObjectArray& catalogue,
                       int factoryFilter);
// The temporary folder's INSTALL.INI: system values and items of `catalogue`.
int WriteSilentCatalogue(const StartRecord& start, const CInstallObjectArray& catalogue, int factoryFilter);
