// Where each of several parts starts when they lie one after the other in
// one array (each worker's share of the collected links or pairs): counted
// in 64 bits, since the parts of many workers together can pass 2^31.
#pragma once

#include <cstdint>

// starts[t] = the sum of sizes[0 .. t-1]; returns the sum of all.
inline int64_t runningStarts(const int64_t* sizes, int32_t parts, int64_t* starts) {
  int64_t total = 0;
  for (int32_t t = 0; t < parts; ++t) {
    starts[t] = total;
    total += sizes[t];
  }
  return total;
}
