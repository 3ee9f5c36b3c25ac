// The cursor that deals a run's items block by block to whichever worker asks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "core/threads/work_cursor.h"

namespace {

using Blocks = std::vector<std::pair<int32_t, int32_t>>;

// Drains the cursor from a single thread, which makes the order of the blocks predictable. An
// empty cursor gives an empty list.
Blocks take_all(WorkCursor* cursor) {
  Blocks blocks;
  int32_t first = -1;
  int32_t length = -1;
  while (cursor->take(&first, &length)) blocks.emplace_back(first, length);
  return blocks;
}

TEST(WorkCursorTest, BlocksFollowEachOtherAndTheLastIsShort) {
  struct Case {
    const char* name;
    int32_t count;
    int32_t block;
    Blocks blocks;
  };
  // Seven items in blocks of 3 start at 0, 3 and 6; the last block is cut to the one item left, so
  // a block never reaches past the count.
  const Case cases[] = {
      {"one at a time", 3, 1, {{0, 1}, {1, 1}, {2, 1}}},
      {"a short last block", 7, 3, {{0, 3}, {3, 3}, {6, 1}}},
      {"one block larger than the list", 2, 64, {{0, 2}}},
      {"a block below 1 counts as 1", 2, 0, {{0, 1}, {1, 1}}},
      {"nothing to deal", 0, 4, {}},
      {"a negative count deals nothing", -5, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkCursor cursor(c.count, c.block);
    EXPECT_EQ(take_all(&cursor), c.blocks);
    // Asking again after the end stays at the end.
    int32_t first = -1;
    int32_t length = -1;
    // A worker may ask again after another has taken the last block, so the refusal has to be
    // repeatable.
    EXPECT_FALSE(cursor.take(&first, &length));
  }
}

// Workers asking at once take every item exactly once between them.
TEST(WorkCursorTest, WorkersAskingAtOnceTakeEveryItemOnce) {
  // With blocks of 7 the count does not divide evenly: 2857 blocks cover 19999 items and the last
  // block holds one, so the short block is also taken under contention.
  constexpr int32_t kItems = 20000;
  constexpr int32_t kThreads = 4;
  for (int32_t block : {1, 7}) {
    SCOPED_TRACE(block);
    WorkCursor cursor(kItems, block);
    // The counters are atomic so that an item dealt twice shows up as a count of 2 instead of as a
    // data race.
    std::vector<std::atomic<int32_t>> taken(kItems);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        // Each thread keeps its own block bounds; the cursor and the counters are all they share.
        int32_t first = 0;
        int32_t length = 0;
        while (cursor.take(&first, &length))
          for (int32_t k = first; k < first + length; ++k) ++taken[static_cast<size_t>(k)];
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int32_t k = 0; k < kItems; ++k) ASSERT_EQ(taken[static_cast<size_t>(k)].load(), 1) << "item " << k;
  }
}

}  // namespace
