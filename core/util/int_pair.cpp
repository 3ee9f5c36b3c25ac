/*
 * Orders pairs by their second field with two comparisons, as a subtraction could overflow.
 */
#include "core/util/int_pair.h"

int32_t IntPair_CompareSecond(const void* a, const void* b) {
  const int32_t x = static_cast<const IntPair*>(a)->second;
  const int32_t y = static_cast<const IntPair*>(b)->second;
  return (x > y) - (x < y);
}
