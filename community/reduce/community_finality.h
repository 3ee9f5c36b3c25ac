// Whether a community of the oversize reduction is final, from its size,
// its diameter estimate and the limits.
#pragma once

#include <cstdint>

struct CommLimits {
  int32_t size;         // option 240, 0 = none
  int32_t diameter;     // option 241, 0 = none
  int32_t combination;  // option 242: 0 either limit suffices, 1 both must hold
};

// Final when the level has one community, when the community has one node,
// or when it meets the limits set (with both set, as option 242 combines
// them; any other combination value leaves only the first two rules).
bool Community_IsFinal(const CommLimits& limits, int32_t communities, int32_t size, int32_t estimate);
