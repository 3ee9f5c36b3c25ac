// A check the host installs; non-zero asks the run to stop.
#pragma once

#include <cstdint>

using HostInterruptCheck = int32_t (*)(void* user_data);
