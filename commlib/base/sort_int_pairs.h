// The engine's pair sorts: int32 keys in ascending (signed) order, each value
// moving with its key, by the quicksort scheme of Array_Sort, in place. The
// order of equal keys is the scheme's, so the same input sorts the same way.
#pragma once

#include <cstdint>

#include "core/util/quick_sort_scheme.h"

// Values of any width: int32 community numbers, double weights.
template <typename Value>
int32_t sortIntPairs(int32_t* keys, Value* values, int64_t count) {
  quickSortScheme(KeyedArrays<Value>(keys, values), count);
  return 0;
}

// The label update's pairs: neighbour labels and the weights of their links.
inline void sortIntPtrPairs(int32_t* keys, double* values, int64_t count) { sortIntPairs(keys, values, count); }
