// How a grid run ends for the client. The general tells the client that
// nothing more follows only once every grid process got to the end: a
// process that failed on its way aborts the job rather than meet the others,
// and the general goes with it, so the client sees its link close instead of
// a finished run. A general that failed tells the client the run failed
// (status -2) before the end, even when every level already reached it. A
// general whose sends to the client failed fails the run: the job ends on
// every process instead of working for a client that is gone, and the
// general tells its own caller so, with the link's code. After a
// failure that every process agreed on, no process waits for another in a
// collective: they meet before the abort, so that it cannot overtake the
// general's report to the client.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"

// code: this process's code so far. Grid roles only. The code the run ends
// with: code, the failure of the meeting, or (general) of the sends to the client.
int32_t endGridRun(CommEngineInterface* record, int32_t role, int32_t code);
// After endGridRun with a non-zero code: asks the binding to end the job, at
// once when this process may have failed alone, after the meeting when the
// failure was agreed.
void abortGridRun();
