#pragma once
// The unattended install of the chosen applications and drivers, fresh or resumed after a restart.
#include "engine/install_run.h"
#include "records/offer_record.h"

// Installs the items of the main catalogue. True when the run ended without a stop request (or
// has asked the system to restart); false when the user stopped it or gave up at a prompt.
bool RunApplicationsInstall(const InstallRunRecords& records, OfferRecord& offer,
                            const InstallProgressFactory& makeWindow);
