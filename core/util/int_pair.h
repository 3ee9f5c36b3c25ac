// {key, count} records, ordered by count for group size tables.
#pragma once

#include <cstdint>

struct IntPair {
  int32_t first;
  int32_t second;
};
static_assert(sizeof(IntPair) == 8);

// 1, -1 or 0 as a's second field is greater, smaller or equal.
int32_t IntPair_CompareSecond(const void* a, const void* b);
