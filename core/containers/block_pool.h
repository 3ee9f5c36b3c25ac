// Fixed-size items carved from blocks of a chosen number of items: the node
// and link records, attribute rows and list nodes of graphs.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct List;

struct BlockPool {
  GraphExtSettings* settings;
  List* blocks;       // every block, in creation order
  List* free_blocks;  // the blocks with at least one free item
  int64_t items_per_block;
  int64_t item_size;  // the requested size rounded up to a multiple of 8
};
static_assert(offsetof(BlockPool, settings) == 0);
static_assert(offsetof(BlockPool, blocks) == 8);
static_assert(offsetof(BlockPool, free_blocks) == 16);
static_assert(offsetof(BlockPool, items_per_block) == 24);
static_assert(offsetof(BlockPool, item_size) == 32);
static_assert(sizeof(BlockPool) == 40);

struct BlockPoolBlock {
  unsigned char* items;
  unsigned char* used;  // one flag per item: 1 in use, 0 free
  int64_t item_size;
  int64_t items_per_block;
  int32_t used_count;
  int32_t first_free;  // the lowest free index
};
static_assert(offsetof(BlockPoolBlock, items) == 0);
static_assert(offsetof(BlockPoolBlock, used) == 8);
static_assert(offsetof(BlockPoolBlock, item_size) == 16);
static_assert(offsetof(BlockPoolBlock, items_per_block) == 24);
static_assert(offsetof(BlockPoolBlock, used_count) == 32);
static_assert(offsetof(BlockPoolBlock, first_free) == 36);
static_assert(sizeof(BlockPoolBlock) == 40);

// Null when memory runs out or the item size is not positive; fewer than one
// item per block counts as one.
BlockPool* BlockPool_Create(GraphExtSettings* settings, int32_t item_size, int64_t items_per_block);
void BlockPool_Destroy(BlockPool* pool);
void* BlockPool_Alloc(BlockPool* pool);
// 0 also for an item the pool does not hold or one that is already free.
int32_t BlockPool_Free(BlockPool* pool, void* item);
