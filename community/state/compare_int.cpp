/*
 * Compares the two values directly, since subtracting them could overflow int32.
 */
#include "community/state/compare_int.h"

#include <cstring>

int32_t compareInt(const void* a, const void* b) {
  int32_t x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x > y ? 1 : x < y ? -1 : 0;
}
