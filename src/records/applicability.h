#pragma once
// Which install types this machine and this CD allow, as the catalogue, the machine and the
// switches decide; a CD that is not for the machine is told to the user.
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/start_record.h"

// Sets the offered types of `offer`; false ends start-up.
bool ApplyApplicability(const StartRecord& start, const MachineRecord& machine, OfferRecord& offer);
