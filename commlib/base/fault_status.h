// The host's status of the fault it last trapped on the calling thread.
#pragma once

#include <cstdint>

// 0 without a kernel or a trapped fault.
int32_t Fault_Status();
