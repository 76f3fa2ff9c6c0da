#pragma once
// The flows that prepare a boot diskette or the WinPE work folder for the pre-boot phase: the
// diskette tool of the CD with its progress window, the tag files, the catalogue copy and the
// scripts, and the dialog that offers the restart.
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/restart_plan.h"
#include "records/start_record.h"

// What a flow reads, the offer whose diskette-copy request it consumes, and the restart plan it sets.
struct DisketteFlowRecords {
    const StartRecord& start;
    const MachineRecord& machine;
    OfferRecord& offer;
    RestartPlan& plan;
};

// Each returns 1 when done and 0 when stopped or failed (no restart is asked for then).
int PrepareCustomDiskette(const DisketteFlowRecords& records);
int PrepareCustomWinPE(const DisketteFlowRecords& records);
int PrepareBootDiskette(const DisketteFlowRecords& records);
