// Lehmer generator: state times 397204094 modulo 2^31 - 1.
#pragma once

#include <cstdint>

// Advances the state and returns it; a zero state is seeded from the host clock.
uint32_t Random_Next(int64_t* state);

// A state from which Random_Next gives what it gives after `draws` draws from
// `state`, without making them; false (nothing written) when the draws reach
// a state of 0, whose next draw reads the clock.
bool Random_Skip(int64_t state, int64_t draws, int64_t* skipped);
