#include "core/util/random.h"

#include "core/util/clock.h"

namespace {
constexpr uint64_t kMultiplier = 397204094;
constexpr uint32_t kModulus = 0x7FFFFFFF;
// A clock that keeps reading below 0.01 s would otherwise reseed forever.
constexpr int kClockSeedTries = 8;
constexpr uint32_t kFallbackSeed = 20261216;

uint32_t seed_from_clock() {
  for (int i = 0; i < kClockSeedTries; ++i) {
    const auto seed = static_cast<uint32_t>(static_cast<int64_t>(Clock_Seconds(nullptr) * 100.0));
    if (seed != 0) return seed;
  }
  return kFallbackSeed;
}
}  // namespace

bool Random_Skip(int64_t state, int64_t draws, int64_t* skipped) {
  // A draw takes the state's low 32 bits times the multiplier modulo 2^31 - 1,
  // so the state after k draws is those bits times multiplier^k, reduced.
  uint64_t result = static_cast<uint32_t>(state) % kModulus;
  if (result == 0) return false;
  uint64_t power = kMultiplier;
  for (int64_t k = draws; k > 0; k >>= 1) {
    if ((k & 1) != 0) result = result * power % kModulus;
    power = power * power % kModulus;
  }
  *skipped = static_cast<int64_t>(result);
  return true;
}

uint32_t Random_Next(int64_t* state) {
  uint32_t a = static_cast<uint32_t>(*state);
  if (a == 0) a = seed_from_clock();
  const uint64_t p = a * kMultiplier;
  uint32_t r = static_cast<uint32_t>((p & 0x7FFFFFFF) + (p >> 31));
  if (r >= kModulus) r -= kModulus;
  *state = r;
  return r;
}
