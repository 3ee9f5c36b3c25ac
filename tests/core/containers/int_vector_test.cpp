/*
 * Checks a growable array of integers whose items, count and capacity callers use directly.
 * Reserve changes the capacity only, so the caller raises count itself, and a failed reserve must
 * leave the vector as it was.
 */
#include <cstdint>

#include "core/containers/int_vector.h"
#include "tests/support/container_fixture.h"

namespace {

using IntVectorTest = PoolSettingsTest;

TEST_F(IntVectorTest, ReserveGrowsToExactlyTheCapacityAndKeepsValues) {
  int32_t status = -1;
  IntVector* vector = IntVector_Create(&settings, 3, &status);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vector->count, 0);
  EXPECT_EQ(vector->capacity, 3);
  for (int32_t i = 0; i < 3; ++i) vector->items[vector->count++] = 10 + i;

  int32_t* items = vector->items;
  // Requests at or below the current capacity, even negative ones, succeed without shrinking or
  // moving the items.
  for (int64_t capacity : {3, 2, 0, -1}) {
    EXPECT_EQ(IntVector_Reserve(vector, &settings, capacity), 0);
    EXPECT_EQ(vector->capacity, 3);
    EXPECT_EQ(vector->items, items) << "nothing was reallocated";
  }
  EXPECT_EQ(IntVector_Reserve(vector, &settings, 200), 0);
  EXPECT_EQ(vector->capacity, 200);
  EXPECT_EQ(vector->count, 3);
  EXPECT_EQ(vector->items[2], 12);
  // Writes the last reserved slot, beyond count, to use the full length of the new storage.
  vector->items[199] = 5;
  IntVector_Free(&settings, vector);
  IntVector_Free(&settings, nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(IntVectorTest, AFailedReserveKeepsTheOldItems) {
  IntVector* vector = IntVector_Create(&settings, 2, nullptr);
  vector->items[0] = 7;
  vector->count = 1;
  host.fail_allocation_at(1);
  EXPECT_EQ(IntVector_Reserve(vector, &settings, 400), kStatusOutOfMemory);
  host.fail_allocation_at(0);
  EXPECT_EQ(vector->capacity, 2);
  ASSERT_NE(vector->items, nullptr);
  EXPECT_EQ(vector->items[0], 7);
  // The byte size of this many items does not fit in 64 bits, so it must be refused, not wrapped
  // to a small allocation.
  EXPECT_EQ(IntVector_Reserve(vector, &settings, INT64_MAX), kStatusOutOfMemory);
  IntVector_Free(&settings, vector);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(IntVectorTest, SurvivesEveryAllocationFailure) {
  const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
    int32_t status = -1;
    IntVector* vector = IntVector_Create(&settings, 0, &status);
    if (vector == nullptr) return status;
    status = IntVector_Reserve(vector, &settings, 200);
    // Needed after a failed reserve too, since the vector still owns its old storage.
    IntVector_Free(&settings, vector);
    return status;
  });
  EXPECT_EQ(failures, 3);
}

}  // namespace
