// compareInt: ascending order of int32 keys, also at the ends of the range
// where a subtraction would overflow, and as Array_Sort's comparator over
// 8-byte link records keyed by their first int32.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "community/state/compare_int.h"
#include "core/util/array_sort.h"

namespace {

TEST(CompareInt, OrdersInt32Ascending) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t expected;
  };
  const Case cases[] = {{5, 5, 0}, {-1, 3, -1}, {3, -1, 1}, {INT_MIN, 1, -1}, {INT_MAX, -1, 1}, {INT_MIN, INT_MAX, -1}};
  for (const Case& c : cases) EXPECT_EQ(compareInt(&c.a, &c.b), c.expected) << c.a << " " << c.b;
}

TEST(CompareInt, SortsLinkRecordsByTheirKey) {
  struct Record {
    int32_t key;
    int32_t link;
  };
  std::vector<Record> records;
  for (int32_t i = 0; i < 40; ++i) records.push_back({(i * 7) % 5 - 1, i});  // keys -1 to 3
  Array_Sort(records.data(), static_cast<int64_t>(records.size()), sizeof(Record), compareInt);
  for (size_t i = 1; i < records.size(); ++i) EXPECT_LE(records[i - 1].key, records[i].key) << i;
}

}  // namespace
