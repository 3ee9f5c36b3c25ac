#include "core/containers/block_pool.h"

#include <cstring>

#include "host/host_block_guard.h"
#include "core/containers/list.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

HostPool* host_pool_of(const BlockPool* pool) { return pool->settings->pool; }

void release_block_memory(BlockPool* pool, BlockPoolBlock* block) {
  host_pool_free(host_pool_of(pool), block->items);
  host_pool_free(host_pool_of(pool), block->used);
  host_pool_free(host_pool_of(pool), block);
}

// A new zero-filled block, on the blocks list and then the free-blocks list;
// on failure nothing of it is left behind.
BlockPoolBlock* create_block(BlockPool* pool) {
  HostPool* host = host_pool_of(pool);
  HostBlockGuard record(host, host_pool_alloc(host, sizeof(BlockPoolBlock), true));
  if (!record) return nullptr;
  HostBlockGuard items(host, host_pool_alloc(host, static_cast<size_t>(pool->items_per_block * pool->item_size), true));
  if (!items) return nullptr;
  HostBlockGuard used(host, host_pool_alloc(host, static_cast<size_t>(pool->items_per_block), true));
  if (!used) return nullptr;

  BlockPoolBlock* block = static_cast<BlockPoolBlock*>(record.get());
  block->items = static_cast<unsigned char*>(items.get());
  block->used = static_cast<unsigned char*>(used.get());
  block->item_size = pool->item_size;
  block->items_per_block = pool->items_per_block;

  int32_t status = kStatusOk;
  ListNode* on_blocks = List_Append(pool->blocks, block, &status);
  if (on_blocks == nullptr) return nullptr;
  if (List_Append(pool->free_blocks, block, &status) == nullptr) {
    List_Remove(pool->blocks, on_blocks);
    return nullptr;
  }
  items.release();
  used.release();
  return static_cast<BlockPoolBlock*>(record.release());
}

void remove_from(List* list, BlockPoolBlock* block) {
  if (ListNode* node = List_Find(list, block, nullptr)) List_Remove(list, node);
}

}  // namespace

BlockPool* BlockPool_Create(GraphExtSettings* settings, int32_t item_size, int64_t items_per_block) {
  // A zero size would make every later free divide by it.
  if (settings == nullptr || item_size <= 0) return nullptr;
  if (items_per_block < 1) items_per_block = 1;
  const int64_t rounded = ((static_cast<int64_t>(item_size) - 1) & ~int64_t{7}) + 8;
  // Used counts and indexes inside a block are 32-bit.
  if (items_per_block > INT32_MAX || items_per_block > INT64_MAX / rounded) return nullptr;

  HostBlockGuard record(settings->pool, host_pool_alloc(settings->pool, sizeof(BlockPool), true));
  if (!record) return nullptr;
  BlockPool* pool = static_cast<BlockPool*>(record.get());
  pool->settings = settings;
  pool->items_per_block = items_per_block;
  pool->item_size = rounded;
  int32_t status = kStatusOk;
  pool->blocks = List_CreatePlain(settings, &status);
  if (pool->blocks == nullptr) return nullptr;
  pool->free_blocks = List_CreatePlain(settings, &status);
  if (pool->free_blocks == nullptr) {
    List_Destroy(pool->blocks, nullptr);
    return nullptr;
  }
  return static_cast<BlockPool*>(record.release());
}

void BlockPool_Destroy(BlockPool* pool) {
  if (pool == nullptr) return;
  for (ListNode* node = List_Next(pool->blocks); node != nullptr; node = List_Next(node)) {
    release_block_memory(pool, static_cast<BlockPoolBlock*>(List_Data(node)));
  }
  List_Destroy(pool->blocks, nullptr);
  List_Destroy(pool->free_blocks, nullptr);
  host_pool_free(host_pool_of(pool), pool);
}

void* BlockPool_Alloc(BlockPool* pool) {
  if (pool == nullptr) return nullptr;
  BlockPoolBlock* block = static_cast<BlockPoolBlock*>(List_Data(pool->free_blocks->first));
  if (block == nullptr) {
    block = create_block(pool);
    if (block == nullptr) return nullptr;
  }
  if (block->used_count == block->items_per_block) return nullptr;

  const int64_t index = block->first_free;
  void* item = block->items + index * block->item_size;
  block->used[index] = 1;
  ++block->used_count;
  if (block->used_count == block->items_per_block) {
    // No index is free: past the end, so that whichever item is freed next becomes the first free.
    block->first_free = static_cast<int32_t>(block->items_per_block);
    remove_from(pool->free_blocks, block);
  } else {
    // Every free index lies above the one just taken, so the scan ends inside the block.
    const void* next_free = std::memchr(block->used + index + 1, 0, static_cast<size_t>(block->items_per_block - index - 1));
    block->first_free = static_cast<int32_t>(static_cast<const unsigned char*>(next_free) - block->used);
  }
  return item;
}

int32_t BlockPool_Free(BlockPool* pool, void* item) {
  if (pool == nullptr || item == nullptr) return kStatusOk;
  const unsigned char* address = static_cast<const unsigned char*>(item);
  BlockPoolBlock* block = nullptr;
  for (ListNode* node = List_Next(pool->blocks); node != nullptr; node = List_Next(node)) {
    BlockPoolBlock* candidate = static_cast<BlockPoolBlock*>(List_Data(node));
    if (address >= candidate->items && address < candidate->items + candidate->items_per_block * candidate->item_size) {
      block = candidate;
      break;
    }
  }
  if (block == nullptr) return kStatusOk;
  const int64_t offset = address - block->items;
  // Only pointers the pool handed out, and only while they are in use: a
  // second free must not release a block whose other items are still live.
  if (offset % block->item_size != 0) return kStatusOk;
  const int64_t index = offset / block->item_size;
  if (block->used[index] == 0) return kStatusOk;

  const bool was_full = block->used_count == block->items_per_block;
  if (block->used_count == 1) {
    List_Remove(pool->blocks, List_Find(pool->blocks, block, nullptr));
    if (!was_full) remove_from(pool->free_blocks, block);
    release_block_memory(pool, block);
    return kStatusOk;
  }
  // Put the block back on the free-blocks list first, so a failure there leaves the pool as it was.
  if (was_full) {
    int32_t status = kStatusOk;
    if (List_Append(pool->free_blocks, block, &status) == nullptr) return kStatusOutOfMemory;
  }
  block->used[index] = 0;
  if (index < block->first_free) block->first_free = static_cast<int32_t>(index);
  --block->used_count;
  return kStatusOk;
}
