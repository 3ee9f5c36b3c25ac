// Growable int32 array for the node and link lists of group partitions. Its
// users fill the values and the count directly; the operations take the
// settings as an argument because the record does not keep them.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct IntVector {
  int32_t* items;
  int64_t capacity;
  int64_t count;
};
static_assert(offsetof(IntVector, items) == 0);
static_assert(offsetof(IntVector, capacity) == 8);
static_assert(offsetof(IntVector, count) == 16);
static_assert(sizeof(IntVector) == 24);

// A negative capacity counts as 0.
IntVector* IntVector_Create(GraphExtSettings* settings, int64_t capacity, int32_t* status);
// 0 when the capacity is already at least that; otherwise the items are
// reallocated to exactly that capacity. 0x803fc002 leaves the vector as it was.
int32_t IntVector_Reserve(IntVector* vector, GraphExtSettings* settings, int64_t capacity);
void IntVector_Free(GraphExtSettings* settings, IntVector* vector);
