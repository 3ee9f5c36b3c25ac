// Ascending comparator of two int32 for Array_Sort.
#pragma once

#include <cstdint>

// 1 when the first is greater, -1 when it is smaller, 0 when they are equal.
int32_t compareInt(const void* a, const void* b);
