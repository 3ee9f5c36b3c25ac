/*
 * Checks a pool that hands out fixed-size items carved from larger blocks. The pool keeps two
 * lists: the blocks it owns, and those that still have a free item, which allocation serves from
 * the front. A block leaves the second list when it fills, returns at its end when an item is
 * freed, and goes back to the host pool once empty. The tests drive these moves and let
 * expect_consistent compare lists, flags and counters, while the fixture's host counts live
 * allocations and can make a chosen one fail.
 */
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "core/containers/block_pool.h"
#include "core/containers/list.h"
#include "tests/support/container_fixture.h"

namespace {

using BlockPoolTest = PoolSettingsTest;

// Copies the block pointers in list order. Take a new snapshot after an allocation or free, since
// either can add, move or release blocks.
std::vector<BlockPoolBlock*> blocks_of(const List* list) {
  std::vector<BlockPoolBlock*> blocks;
  for (ListNode* node = List_Next(list); node != nullptr; node = List_Next(node)) {
    blocks.push_back(static_cast<BlockPoolBlock*>(List_Data(node)));
  }
  return blocks;
}

unsigned char* item_at(const BlockPoolBlock* block, int64_t index) { return block->items + index * block->item_size; }

// The invariants every operation must keep.
void expect_consistent(const BlockPool* pool) {
  // Blocks listed as having room; each is struck off when found among the pool's blocks, so a
  // leftover is one the pool does not own.
  std::set<BlockPoolBlock*> with_room;
  for (BlockPoolBlock* block : blocks_of(pool->free_blocks)) {
    EXPECT_TRUE(with_room.insert(block).second) << "a block is twice on the free-blocks list";
  }
  for (BlockPoolBlock* block : blocks_of(pool->blocks)) {
    int32_t used = 0;
    int64_t lowest_free = block->items_per_block;
    // Scanning downwards makes the last free index seen the lowest one: with used flags 1, 0, 0 it
    // passes 2 and ends on 1. For a full block it stays at items_per_block, and first_free is then
    // not compared.
    for (int64_t i = block->items_per_block - 1; i >= 0; --i) {
      if (block->used[i] != 0) ++used;
      else lowest_free = i;
    }
    EXPECT_EQ(block->used_count, used);
    EXPECT_GT(used, 0) << "an empty block is kept";
    EXPECT_EQ(with_room.count(block) == 1, used < block->items_per_block);
    if (used < block->items_per_block) {
      EXPECT_EQ(block->first_free, lowest_free);
    }
    with_room.erase(block);
  }
  EXPECT_TRUE(with_room.empty()) << "the free-blocks list holds a block the pool does not have";
}

TEST_F(BlockPoolTest, ServesTheFirstBlockWithRoomAndRequeuesFreedBlocksAtTheEnd) {
  BlockPool* pool = BlockPool_Create(&settings, 24, 3);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->item_size, 24);
  void* first[3];
  for (void*& item : first) item = BlockPool_Alloc(pool);
  ASSERT_EQ(blocks_of(pool->blocks).size(), 1u);
  BlockPoolBlock* a = blocks_of(pool->blocks)[0];
  EXPECT_EQ(first[0], item_at(a, 0));
  EXPECT_EQ(first[1], item_at(a, 1));
  EXPECT_EQ(first[2], item_at(a, 2));
  EXPECT_TRUE(blocks_of(pool->free_blocks).empty());

  void* fourth = BlockPool_Alloc(pool);
  ASSERT_EQ(blocks_of(pool->blocks).size(), 2u);
  BlockPoolBlock* b = blocks_of(pool->blocks)[1];
  EXPECT_EQ(fourth, item_at(b, 0));

  EXPECT_EQ(BlockPool_Free(pool, first[1]), 0);
  // Block a was full and so off the list; the free appends it behind b, which still has two free
  // items. The next two allocations therefore finish b before index 1 of a is reused.
  EXPECT_EQ(blocks_of(pool->free_blocks), (std::vector<BlockPoolBlock*>{b, a}));
  EXPECT_EQ(a->first_free, 1);
  EXPECT_EQ(BlockPool_Alloc(pool), item_at(b, 1));
  EXPECT_EQ(BlockPool_Alloc(pool), item_at(b, 2));
  EXPECT_EQ(BlockPool_Alloc(pool), item_at(a, 1));
  expect_consistent(pool);
  BlockPool_Destroy(pool);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(BlockPoolTest, AnEmptiedBlockGoesBackToTheHostPool) {
  BlockPool* pool = BlockPool_Create(&settings, 16, 4);
  // Taken after creation, so that what the empty pool itself holds does not count.
  const int64_t empty = host.live_blocks();
  for (int round = 0; round < 3; ++round) {
    void* item = BlockPool_Alloc(pool);
    ASSERT_NE(item, nullptr);
    EXPECT_GT(host.live_blocks(), empty);
    EXPECT_EQ(BlockPool_Free(pool, item), 0);
    EXPECT_EQ(host.live_blocks(), empty) << "round " << round;
    EXPECT_EQ(pool->blocks->count, 0);
    EXPECT_EQ(pool->free_blocks->count, 0);
  }
  // A full one-item block empties straight away, without going through the free-blocks list.
  BlockPool* single = BlockPool_Create(&settings, 8, 1);
  const int64_t before = host.live_blocks();
  void* item = BlockPool_Alloc(single);
  EXPECT_EQ(single->free_blocks->count, 0);
  // The next host allocation is set to fail, so a successful free shows that none was needed.
  // Queueing the block first would need a list node.
  host.fail_allocation_at(1);
  EXPECT_EQ(BlockPool_Free(single, item), 0);
  host.fail_allocation_at(0);
  EXPECT_EQ(host.live_blocks(), before);
  BlockPool_Destroy(single);
  BlockPool_Destroy(pool);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(BlockPoolTest, SizesAndCounts) {
  struct Case {
    int32_t size;
    int64_t per_block;
    int64_t item_size;  // 0: refused
    int64_t items_per_block;
  };
  // Item sizes round up to a multiple of 8, so 9 becomes 16 and 25 becomes 32. A count below 1
  // becomes 1, while a size of zero or less, or a count above INT32_MAX, gets no pool.
  const Case cases[] = {
      {1, 5, 8, 5},   {8, 5, 8, 5},   {9, 5, 16, 5},   {25, 5, 32, 5},
      {24, 0, 24, 1}, {24, -3, 24, 1}, {0, 5, 0, 0},   {-8, 5, 0, 0},
      {8, int64_t{INT32_MAX} + 1, 0, 0},
  };
  for (const Case& c : cases) {
    BlockPool* pool = BlockPool_Create(&settings, c.size, c.per_block);
    if (c.item_size == 0) {
      EXPECT_EQ(pool, nullptr) << c.size;
      continue;
    }
    ASSERT_NE(pool, nullptr) << c.size;
    EXPECT_EQ(pool->item_size, c.item_size) << c.size;
    EXPECT_EQ(pool->items_per_block, c.items_per_block) << c.size;
    // Every item of a block is usable and distinct.
    std::set<void*> items;
    // Twice the block's item count forces a second block: 5 per block means 10 allocations.
    for (int64_t i = 0; i < 2 * c.items_per_block; ++i) items.insert(BlockPool_Alloc(pool));
    EXPECT_EQ(items.size(), static_cast<size_t>(2 * c.items_per_block));
    EXPECT_EQ(items.count(nullptr), 0u);
    BlockPool_Destroy(pool);
  }
  EXPECT_EQ(BlockPool_Create(nullptr, 8, 1), nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(BlockPoolTest, FreeingWhatThePoolDoesNotHoldChangesNothing) {
  BlockPool* pool = BlockPool_Create(&settings, 24, 3);
  void* kept = BlockPool_Alloc(pool);
  void* twice = BlockPool_Alloc(pool);
  std::memset(kept, 0x5a, 24);
  int64_t foreign = 0;
  const int64_t blocks = host.live_blocks();
  BlockPoolBlock* block = blocks_of(pool->blocks)[0];

  struct Case {
    const char* name;
    void* pointer;
  };
  // Leaves kept, at index 0, as the only used item. The block was already on the free-blocks list,
  // so the host count taken above still holds.
  EXPECT_EQ(BlockPool_Free(pool, twice), 0);
  // The foreign pointer is a stack address, and kept + 8 lies within a 24-byte item without being
  // its start. If one of these frees were counted, used_count would reach 0 and the block would go
  // while kept is in use.
  const Case cases[] = {
      {"a pointer outside every block", &foreign},
      {"a pointer inside an item", static_cast<char*>(kept) + 8},
      {"an item freed before", twice},
      {"null", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockPool_Free(pool, c.pointer), 0) << c.name;
    EXPECT_EQ(block->used_count, 1) << c.name;
    EXPECT_EQ(block->used[0], 1) << c.name;
    EXPECT_EQ(host.live_blocks(), blocks) << c.name << ": the block holding a live item was released";
    expect_consistent(pool);
  }
  EXPECT_EQ(static_cast<unsigned char*>(kept)[23], 0x5a);
  BlockPool_Destroy(pool);
}

TEST_F(BlockPoolTest, AFreeAfterTheBlockFilledIsHandedOutNext) {
  // Fill, free the first, refill it (full again with index 0 the last taken),
  // then free the last: the next item must be that one, not index 0 again.
  BlockPool* pool = BlockPool_Create(&settings, 8, 3);
  void* items[3];
  for (void*& item : items) item = BlockPool_Alloc(pool);
  EXPECT_EQ(BlockPool_Free(pool, items[0]), 0);
  EXPECT_EQ(BlockPool_Alloc(pool), items[0]);
  // The block is full again, so index 0 is no longer free and this free has to set first_free to
  // 2.
  EXPECT_EQ(BlockPool_Free(pool, items[2]), 0);
  EXPECT_EQ(BlockPool_Alloc(pool), items[2]);
  expect_consistent(pool);
  BlockPool_Destroy(pool);
}

TEST_F(BlockPoolTest, ItemsOfANewBlockAreZeroAndReusedItemsKeepTheirContents) {
  BlockPool* pool = BlockPool_Create(&settings, 16, 4);
  auto* a = static_cast<unsigned char*>(BlockPool_Alloc(pool));
  // The second item keeps the block alive. Without it, freeing a would empty the block and return
  // it to the host pool, and the bytes checked below would be gone.
  auto* b = static_cast<unsigned char*>(BlockPool_Alloc(pool));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], 0);
  std::memset(a, 0x33, 16);
  EXPECT_EQ(BlockPool_Free(pool, a), 0);
  EXPECT_EQ(BlockPool_Alloc(pool), a);
  EXPECT_EQ(a[15], 0x33);
  BlockPool_Destroy(pool);
  (void)b;
}

TEST_F(BlockPoolTest, RandomTrafficKeepsTheInvariants) {
  BlockPool* pool = BlockPool_Create(&settings, 12, 5);
  std::mt19937 random(7);
  std::vector<void*> live;
  std::set<void*> distinct;
  for (int step = 0; step < 3000; ++step) {
    // Allocates on about two steps in three, so the live set grows to around a thousand items over
    // many blocks.
    if (live.empty() || random() % 3 != 0) {
      void* item = BlockPool_Alloc(pool);
      ASSERT_NE(item, nullptr);
      ASSERT_TRUE(distinct.insert(item).second) << "an item in use was handed out again";
      // The requested 12 bytes are rounded up to 16, so this fills the item exactly to its end.
      std::memset(item, static_cast<int>(step & 0xff), 16);
      live.push_back(item);
    } else {
      const size_t pick = random() % live.size();
      ASSERT_EQ(BlockPool_Free(pool, live[pick]), 0);
      distinct.erase(live[pick]);
      live[pick] = live.back();
      live.pop_back();
    }
    if (step % 100 == 0) expect_consistent(pool);
  }
  for (void* item : live) EXPECT_EQ(BlockPool_Free(pool, item), 0);
  EXPECT_EQ(pool->blocks->count, 0);
  BlockPool_Destroy(pool);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(BlockPoolTest, SurvivesEveryAllocationFailure) {
  const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
    BlockPool* pool = BlockPool_Create(&settings, 8, 2);
    if (pool == nullptr) return kStatusOutOfMemory;
    std::vector<void*> items;
    // Five items at two per block give blocks {0, 1}, {2, 3} and {4}. Items 0 and 2, freed below,
    // thus come from two different full blocks, and each free needs a new list node.
    for (int i = 0; i < 5; ++i) {
      void* item = BlockPool_Alloc(pool);
      if (item == nullptr) {
        // A failed allocation must not leave behind a new block with no used item, which this
        // check rejects.
        expect_consistent(pool);
        BlockPool_Destroy(pool);
        return kStatusOutOfMemory;
      }
      items.push_back(item);
    }
    // Freeing from full blocks puts them back on the free-blocks list, which can fail.
    for (void* item : {items[0], items[2]}) {
      const int32_t status = BlockPool_Free(pool, item);
      expect_consistent(pool);
      if (status != kStatusOk) {
        BlockPool_Destroy(pool);
        return status;
      }
    }
    BlockPool_Destroy(pool);
    return kStatusOk;
  });
  EXPECT_GT(failures, 6);
}

TEST_F(BlockPoolTest, AFailedRequeueLeavesTheItemInUse) {
  BlockPool* pool = BlockPool_Create(&settings, 8, 2);
  void* a = BlockPool_Alloc(pool);
  BlockPool_Alloc(pool);
  BlockPoolBlock* block = blocks_of(pool->blocks)[0];
  // Both items are in use, so the free must requeue the block, and the list node for that cannot
  // be allocated. The item has to stay marked as used, or the block would have room without being
  // listed; the same free can then be repeated, as below.
  host.fail_allocation_at(1);
  EXPECT_EQ(BlockPool_Free(pool, a), kStatusOutOfMemory);
  host.fail_allocation_at(0);
  EXPECT_EQ(block->used_count, 2);
  EXPECT_EQ(block->used[0], 1);
  expect_consistent(pool);
  EXPECT_EQ(BlockPool_Free(pool, a), 0);
  EXPECT_EQ(block->used_count, 1);
  expect_consistent(pool);
  BlockPool_Destroy(pool);
  EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
