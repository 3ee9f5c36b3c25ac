// The missing value: what a graph answers for an absent link or node value,
// and what the system writes for a result it cannot give.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint64_t kMissingValueBits = 0xFFFFD10000000000ull;

inline double MissingValue() {
  double value;
  std::memcpy(&value, &kMissingValueBits, sizeof(value));
  return value;
}

// Only the top 16 bits decide, so any payload below them still reads as
// missing; any other not-a-number is missing too, since no weight, length or
// comparison can use it.
inline bool IsMissingValue(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return (bits >> 48) == 0xFFFFu || value != value;
}
