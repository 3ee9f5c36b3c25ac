// In-place sort of records of any width. Callers rely on the order it leaves
// records that compare equal, so its scheme (thresholds, pivots, partition)
// is fixed; it is not stable.
#pragma once

#include <cstdint>

using ArrayCompareFn = int32_t (*)(const void* a, const void* b);

void Array_Sort(void* base, int64_t count, int64_t width, ArrayCompareFn compare);
void Array_QuickSort(void* base, int64_t count, int64_t width, ArrayCompareFn compare);
