// Waiting on host objects from a thread that may not know its host object.
#pragma once

#include <cstdint>

#include "host/thread.h"

// Waits through thread slot 14. A null thread, or the kernel table given as the
// thread, means the calling thread, else the kernel's default thread object;
// with neither: 0x803fc009. Otherwise the host's status, whose codes for a
// time-out or a failure are the host's own.
int32_t Thread_WaitObjects(HostThread* thread, int64_t count, void** objects, int64_t* signalled, uint8_t wait_all,
                           int32_t timeout_ms);
