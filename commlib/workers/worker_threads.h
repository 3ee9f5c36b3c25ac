// The engine's node workers: creation, the command loop, posting a command
// to every worker and waiting for the answers, and the stop sequence.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"
#include "community/state/comm_app.h"

// Creates and starts the run state's workers (records and result events
// already allocated zero-filled): pool, trap buffer, four events and the
// thread "vodrinThread" each. 0, or 0x803fc002 at the first object the host
// does not give; the workers started so far keep running for the stop sequence.
int32_t createCommWorkers(CommApp* app);

// The thread entry: serves commands until command 26; returns the last result.
int64_t commWorkerLoop(void* worker);

// Posts the command to every worker and waits for all answers: 0 when every
// worker answered 0, 7 when the interrupt check asks to stop after the wait,
// else the first non-zero answer in worker order. When the wait fails the
// workers are told to leave and it returns 0x803fc009 once their threads
// have ended (or, past the bound, with the run's threads_left set).
int32_t runThreadCommand(CommApp* app, int32_t command);

// Ends every started worker (command 26, then its exit), releases the
// threads, destroys the workers' pools and events and clears their fields.
// A thread not ended within the bound leaves every worker's objects as they
// are, with the run's threads_left set.
void stopCommWorkers(CommApp* app);
