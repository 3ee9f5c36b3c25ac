// Lehmer generator: state times 397204094 modulo 2^31 - 1.
#pragma once

#include <cstdint>

// Advances the state and returns it; a zero state is seeded from the host clock.
uint32_t Random_Next(int64_t* state);
