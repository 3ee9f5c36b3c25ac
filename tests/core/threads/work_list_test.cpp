/*
 * Deals item numbers or group keys out to a fixed set of lists and compares the lists' contents
 * with hand-worked tables. A set is created with a number of lists and one capacity for all of
 * them, filled by one of the two dealing functions, and freed through the same settings. The two
 * differ when space runs out: round robin refuses the whole deal with a status, while dealing by
 * size stops early and returns how many pairs it placed.
 */
#include <vector>

#include "core/threads/work_list.h"
#include "host/status.h"
#include "tests/support/worker_harness.h"

namespace {

using WorkListTest = ThreadTest;

// Reads just the filled part of each list, up to item_count, so unused capacity does not show and
// an empty list becomes an empty vector.
std::vector<std::vector<int32_t>> contents(const WorkList* lists) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t k = 0; k < lists->count; ++k)
    out.emplace_back(lists->entries[k].items, lists->entries[k].items + lists->entries[k].item_count);
  return out;
}

TEST_F(WorkListTest, RoundRobinDealsItemIToListIModK) {
  struct Case {
    int32_t n, k;
    std::vector<std::vector<int32_t>> expected;
  };
  const Case cases[] = {
      {5, 2, {{0, 2, 4}, {1, 3}}},
      {2, 3, {{0}, {1}, {}}},
      {0, 2, {{}, {}}},
      {6, 3, {{0, 3}, {1, 4}, {2, 5}}},
  };
  for (const Case& c : cases) {
    int32_t status = -1;
    // The capacity is n / k rounded up, the length of the longest list: 5 items to 2 lists give (5
    // + 1) / 2 = 3. With n = 0 it is 0, so lists without any room must also be creatable.
    WorkList* lists = WorkList_Create(&settings, c.k, (c.n + c.k - 1) / c.k, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(WorkList_DealRoundRobin(lists, c.n, c.k), 0);
    EXPECT_EQ(contents(lists), c.expected) << c.n << " items to " << c.k;
    WorkList_Free(&settings, lists);
  }
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(WorkListTest, RoundRobinThatWouldOverflowDealsNothing) {
  int32_t status = -1;
  // Two lists of two hold four items, so a fifth would be list 0's third.
  WorkList* lists = WorkList_Create(&settings, 2, 2, &status);
  EXPECT_EQ(WorkList_DealRoundRobin(lists, 5, 2), kStatusBadArgument);
  EXPECT_EQ(WorkList_DealRoundRobin(lists, 4, 3), kStatusBadArgument) << "more lists than the set has";
  EXPECT_EQ(WorkList_DealRoundRobin(lists, -1, 2), kStatusBadArgument);
  // Still empty after three refusals: the fit is checked before the first item is placed, so no
  // half-dealt lists are left behind.
  EXPECT_EQ(contents(lists), (std::vector<std::vector<int32_t>>{{}, {}}));
  // An exact fit is accepted, and the refusals before it have not spoiled the set.
  EXPECT_EQ(WorkList_DealRoundRobin(lists, 4, 2), 0);
  WorkList_Free(&settings, lists);
}

TEST_F(WorkListTest, BySizeDealsPairsUpToTheLimitInTurn) {
  // {key, count} sorted by ascending count.
  const IntPair pairs[] = {{7, 1}, {3, 2}, {9, 2}, {4, 5}, {8, 50}, {1, 60}};
  struct Case {
    int32_t limit, k, dealt;
    std::vector<std::vector<int32_t>> expected;
  };
  // The limit is inclusive. With limit 5 the keys 7, 3, 9 and 4 qualify, the last with a count of
  // exactly 5, and the count of 50 ends the deal. Over two lists they alternate, giving {7, 9} and
  // {3, 4}.
  const Case cases[] = {
      {0, 2, 0, {{}, {}}},                  // below the first pair's count: nothing
      {5, 2, 4, {{7, 9}, {3, 4}}},
      {5, 3, 4, {{7, 4}, {3}, {9}}},
      {100, 1, 6, {{7, 3, 9, 4, 8, 1}}},
  };
  for (const Case& c : cases) {
    int32_t status = -1;
    WorkList* lists = WorkList_Create(&settings, c.k, 6, &status);
    EXPECT_EQ(WorkList_DealBySize(lists, pairs, 6, c.limit, c.k), c.dealt) << "limit " << c.limit;
    EXPECT_EQ(contents(lists), c.expected) << "limit " << c.limit;
    WorkList_Free(&settings, lists);
  }
}

TEST_F(WorkListTest, BySizeStopsWhenTheNextListIsFull) {
  const IntPair pairs[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
  int32_t status = -1;
  WorkList* lists = WorkList_Create(&settings, 2, 2, &status);
  // The fifth pair would be list 0's third: it stays undealt and runs with the large groups.
  EXPECT_EQ(WorkList_DealBySize(lists, pairs, 5, 10, 2), 4);
  EXPECT_EQ(contents(lists), (std::vector<std::vector<int32_t>>{{1, 3}, {2, 4}}));
  EXPECT_EQ(WorkList_DealBySize(nullptr, pairs, 5, 10, 2), 0);
  // A null set or zero lists answers 0 pairs dealt, which is a count and not a status: the caller
  // sees all pairs as still undealt.
  EXPECT_EQ(WorkList_DealBySize(lists, pairs, 5, 10, 0), 0);
  WorkList_Free(&settings, lists);
}

TEST_F(WorkListTest, CreationFailuresLeaveNothing) {
  int32_t status = 0;
  EXPECT_EQ(WorkList_Create(&settings, 0, 4, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(WorkList_Create(&settings, 2, -1, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  // Has no upper bound: the loop ends once k passes the number of allocations creation makes. One
  // record, one entries array and three item arrays are five, so the sixth round is the first to
  // succeed.
  for (int64_t k = 1;; ++k) {
    host.fail_allocation_at(k);
    WorkList* lists = WorkList_Create(&settings, 3, 4, &status);
    // Switched off at once, since in the successful round the failure is still pending.
    host.fail_allocation_at(0);
    if (status == 0) {
      ASSERT_NE(lists, nullptr);
      EXPECT_EQ(k, 6) << "record, entries and three item arrays";
      WorkList_Free(&settings, lists);
      break;
    }
    EXPECT_EQ(status, kStatusOutOfMemory);
    EXPECT_EQ(lists, nullptr);
    EXPECT_EQ(host.live_blocks(), 0) << "allocation " << k;
  }
  // Freeing null does nothing, so a caller can free whatever a failed creation returned.
  WorkList_Free(&settings, nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
