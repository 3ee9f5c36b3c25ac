/*
 * Sorts small records with Array_Sort and checks the resulting order, the number of comparisons
 * and that whole records move. Tagged records carry their input position, so reading the tags back
 * after a sort shows where each of several equal keys went. compare_keys adds to a per-thread
 * counter that keeps running across sorts, so a test sets it to zero before the sort it measures.
 * Where tie order is not at issue, the sorted keys are held against std::sort.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/util/array_sort.h"
#include "gtest/gtest.h"

namespace {

struct Tagged {
  int32_t key;
  int32_t tag;
};

thread_local int64_t g_comparisons = 0;

int32_t compare_keys(const void* a, const void* b) {
  ++g_comparisons;
  const int32_t x = static_cast<const Tagged*>(a)->key;
  const int32_t y = static_cast<const Tagged*>(b)->key;
  // Two comparisons give -1, 0 or 1 without subtracting the keys, which could overflow for distant
  // values: 3 against 2 gives 1 - 0 = 1.
  return (x > y) - (x < y);
}

std::vector<Tagged> tagged(const std::vector<int32_t>& keys) {
  std::vector<Tagged> records;
  for (size_t i = 0; i < keys.size(); ++i) records.push_back({keys[i], static_cast<int32_t>(i)});
  return records;
}

std::vector<int32_t> tags_of(const std::vector<Tagged>& records) {
  std::vector<int32_t> tags;
  for (const auto& r : records) tags.push_back(r.tag);
  return tags;
}

// Expected orders come from tests/reference/array_sort_reference.py, a separate transcription.
TEST(ArraySort, TieOrderFollowsTheFixedScheme) {
  struct Case {
    std::vector<int32_t> keys;
    // Input position expected at each output place. In the first case the 2s stand at 3, 6 and 9
    // but come out as 9, 3, 6, so ties need not keep their input order.
    std::vector<int32_t> tags;
  };
  const Case cases[] = {
      {{3, 1, 3, 2, 1, 3, 2, 1, 3, 2}, {1, 4, 7, 9, 3, 6, 0, 2, 8, 5}},
      {{5, 5, 5, 5, 1, 1, 1, 1, 9, 9, 5, 1}, {11, 4, 5, 6, 7, 10, 0, 1, 2, 3, 9, 8}},
      {{2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {{7, 3, 7, 3, 7, 3, 7, 3, 7, 3, 0, 0, 7, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5,
        6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 4, 4, 4, 4, 4, 2, 2},
       {11, 10, 33, 23, 34, 24, 14, 35, 48, 15, 25, 49, 36, 9, 5, 7, 13, 26, 1, 3, 16, 44, 46, 37, 17,
        43, 42, 47, 27, 45, 38, 18, 28, 19, 29, 39, 40, 6, 4, 0, 8, 30, 2, 20, 12, 31, 41, 21, 22, 32}},
  };
  for (const auto& c : cases) {
    auto records = tagged(c.keys);
    Array_Sort(records.data(), static_cast<int64_t>(records.size()), sizeof(Tagged), compare_keys);
    EXPECT_EQ(tags_of(records), c.tags);
  }
}

TEST(ArraySort, SmallInputsSortByInsertionWhichIsStable) {
  auto records = tagged({4, 2, 4, 1, 2, 4, 1});
  Array_Sort(records.data(), 7, sizeof(Tagged), compare_keys);
  EXPECT_EQ(tags_of(records), (std::vector<int32_t>{3, 6, 1, 4, 0, 2, 5}));
}

TEST(ArraySort, SortedInputCostsOneComparisonPerRecord) {
  auto records = tagged({1, 2, 3, 4, 5, 6, 7, 8});
  g_comparisons = 0;
  Array_Sort(records.data(), 8, sizeof(Tagged), compare_keys);
  // Eight sorted records form seven neighbouring pairs; one extra comparison fails the test.
  EXPECT_EQ(g_comparisons, 7);
  EXPECT_EQ(tags_of(records), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(ArraySort, ZeroAndOneRecordAreLeftAlone) {
  Tagged one{5, 0};
  g_comparisons = 0;
  Array_Sort(nullptr, 0, sizeof(Tagged), compare_keys);
  Array_Sort(&one, 1, sizeof(Tagged), compare_keys);
  EXPECT_EQ(g_comparisons, 0);
  EXPECT_EQ(one.key, 5);
}

// Six-byte records: a 16-bit key and four payload bytes that must travel with it.
int32_t compare_six(const void* a, const void* b) {
  int16_t x, y;
  // The records may start at an odd address, so the keys are copied out instead of read through an
  // int16_t pointer.
  std::memcpy(&x, a, 2);
  std::memcpy(&y, b, 2);
  return (x > y) - (x < y);
}

TEST(ArraySort, KeyOrderMatchesStdSortForManyWidthsAndSizes) {
  std::mt19937 random(7);
  for (int count : {2, 7, 8, 9, 40, 41, 100, 1000, 5000}) {
    // Range 3 draws keys 0 to 3 and forces many ties; the wide range makes them rare.
    for (int range : {3, 1000000}) {
      std::uniform_int_distribution<int32_t> key(0, range);
      std::vector<int32_t> keys(count);
      for (auto& k : keys) k = key(random);
      auto expected = keys;
      std::sort(expected.begin(), expected.end());

      auto records = tagged(keys);
      Array_Sort(records.data(), count, sizeof(Tagged), compare_keys);
      std::vector<int32_t> sorted_keys;
      for (const auto& r : records) sorted_keys.push_back(r.key);
      EXPECT_EQ(sorted_keys, expected) << "width 8, count " << count;

      // Width 6 on an address that is not a multiple of 4: byte swaps.
      std::vector<unsigned char> storage(count * 6 + 1);
      // The spare byte in storage lets the records start one byte in.
      unsigned char* base = storage.data() + 1;
      for (int i = 0; i < count; ++i) {
        // The remainder keeps the key inside int16_t: 1000000 becomes 10000. The payload follows
        // from the key, so it can be recomputed after the sort.
        const auto k16 = static_cast<int16_t>(keys[i] % 30000);
        const int32_t payload = k16 * 3 + 1;
        std::memcpy(base + i * 6, &k16, 2);
        std::memcpy(base + i * 6 + 2, &payload, 4);
      }
      Array_Sort(base, count, 6, compare_six);
      int16_t previous = INT16_MIN;
      for (int i = 0; i < count; ++i) {
        int16_t k16;
        int32_t payload;
        std::memcpy(&k16, base + i * 6, 2);
        std::memcpy(&payload, base + i * 6 + 2, 4);
        EXPECT_LE(previous, k16);
        EXPECT_EQ(payload, k16 * 3 + 1) << "payload left its key";
        previous = k16;
      }
    }
  }
}

}  // namespace
