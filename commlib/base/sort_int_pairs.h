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

// Sorts the pairs and sums the values of equal keys in the sorted order: the
// distinct keys, ascending, and their sums fill the first entries. Their number.
inline int32_t sortAndSumPairs(int32_t* keys, double* values, int32_t count) {
  sortIntPtrPairs(keys, values, count);
  int32_t k = 0;
  for (int32_t e = 0; e < count; ++e) {
    if (k > 0 && keys[k - 1] == keys[e]) {
      values[k - 1] += values[e];
    } else {
      keys[k] = keys[e];
      values[k] = values[e];
      ++k;
    }
  }
  return k;
}
