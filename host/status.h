// Status codes shared by every operation of the libraries.
#pragma once

#include <cstdint>

constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusInterrupted = 7;
constexpr int32_t kStatusOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr int32_t kStatusBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr int32_t kStatusNoThread = static_cast<int32_t>(0x803fc009u);

// Writes a status out-parameter that callers may leave null.
inline void set_status(int32_t* status, int32_t value) {
  if (status != nullptr) *status = value;
}
