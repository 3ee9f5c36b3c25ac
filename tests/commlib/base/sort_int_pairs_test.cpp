#include <random>
#include <vector>

#include "commlib/base/sort_int_pairs.h"
#include "core/util/array_sort.h"
#include "gtest/gtest.h"

namespace {

struct Pair {
  int32_t key;
  int32_t value;
};

int32_t compare_keys(const void* a, const void* b) {
  const int32_t x = static_cast<const Pair*>(a)->key;
  const int32_t y = static_cast<const Pair*>(b)->key;
  return (x > y) - (x < y);
}

// The pair sorts share Array_Sort's scheme: on every input they leave equal
// keys in the very order Array_Sort leaves records of those keys, and each
// value travels with its key, whatever its width.
TEST(SortIntPairs, LeaveEqualKeysInArraySortsOrder) {
  std::mt19937 random(11);
  for (int count : {0, 1, 5, 7, 8, 9, 40, 41, 200, 3000}) {
    for (int range : {2, 50, 2000000}) {
      std::uniform_int_distribution<int32_t> key(-range / 2, range / 2);
      std::vector<Pair> records(count);
      std::vector<int32_t> keys(count), int_values(count), double_keys(count);
      std::vector<double> double_values(count);
      for (int i = 0; i < count; ++i) {
        records[i] = {key(random), i};
        keys[i] = double_keys[i] = records[i].key;
        int_values[i] = i;
        double_values[i] = i + 0.5;
      }
      Array_Sort(records.data(), count, sizeof(Pair), compare_keys);
      EXPECT_EQ(sortIntPairs(keys.data(), int_values.data(), count), 0);
      sortIntPtrPairs(double_keys.data(), double_values.data(), count);
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(keys[i], records[i].key) << count << " keys, position " << i;
        ASSERT_EQ(int_values[i], records[i].value) << count << " keys, position " << i;
        ASSERT_EQ(double_keys[i], records[i].key);
        ASSERT_EQ(double_values[i], records[i].value + 0.5);
      }
    }
  }
}

TEST(SortIntPairs, SmallSortedAndNegativeInputs) {
  struct Case {
    std::vector<int32_t> keys;
    std::vector<int32_t> sorted_keys;
    std::vector<int32_t> values;  // the input positions, in their new order
  };
  const Case cases[] = {
      // Below 8 keys insertion alone: equal keys keep their input order.
      {{4, -2, 4, 1, -2, 4, 1}, {-2, -2, 1, 1, 4, 4, 4}, {1, 4, 3, 6, 0, 2, 5}},
      // Sorted input is left as it is after one pass.
      {{-5, -1, 0, 0, 2, 3, 3, 7, 9, 12}, {-5, -1, 0, 0, 2, 3, 3, 7, 9, 12}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Negative keys before positive ones, INT32 extremes included.
      {{3, INT32_MIN, -7, INT32_MAX, 0, -1, 1, 2, -3}, {INT32_MIN, -7, -3, -1, 0, 1, 2, 3, INT32_MAX},
       {1, 2, 8, 5, 4, 6, 7, 0, 3}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> keys = c.keys;
    std::vector<int32_t> values(keys.size());
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i);
    sortIntPairs(keys.data(), values.data(), static_cast<int64_t>(keys.size()));
    EXPECT_EQ(keys, c.sorted_keys);
    EXPECT_EQ(values, c.values);
  }
}

}  // namespace
