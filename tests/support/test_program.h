#pragma once
// The records of a start behind a current application object, as a test of a floor below app/
// hands them to the code it tests: the program's own application object belongs to app/ alone.
#include "framework/win_app.h"
#include "platform/os_version.h"
#include "records/machine_record.h"
#include "records/offer_record.h"
#include "records/queue_record.h"
#include "records/restart_plan.h"
#include "records/start_record.h"

class TestProgram : public CWinApp,
                    public StartRecord,
                    public MachineRecord,
                    public OfferRecord,
                    public RestartPlan,
                    public QueueRecord {
public:
    // The operating-system name table and the bitness, as the program has them from its start.
    TestProgram()
    {
        m_arrOSNames = OSNameTable();
        m_strBitness = QueryBitness();
    }
};
