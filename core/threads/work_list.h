// Lists of items dealt to worker threads, one list per thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/util/int_pair.h"

struct GraphExtSettings;

struct WorkListEntry {
  int32_t item_count;
  int32_t reserved;
  int32_t* items;  // room for the list set's capacity
};
static_assert(offsetof(WorkListEntry, item_count) == 0);
static_assert(offsetof(WorkListEntry, items) == 8);
static_assert(sizeof(WorkListEntry) == 16);

struct WorkList {
  int32_t count;     // K lists
  int32_t capacity;  // items each list can hold; dealing never goes past it
  WorkListEntry* entries;
};
static_assert(offsetof(WorkList, count) == 0);
static_assert(offsetof(WorkList, capacity) == 4);
static_assert(offsetof(WorkList, entries) == 8);
static_assert(sizeof(WorkList) == 16);

// K empty lists of the given capacity. Null with 0x803fc002 when out of memory
// (nothing stays allocated) or 0x803fc003 for K below 1 or a negative capacity.
WorkList* WorkList_Create(GraphExtSettings* settings, int32_t list_count, int32_t capacity, int32_t* status);
// Item i of 0 to n - 1 goes to list i mod K. 0, or 0x803fc003 with nothing dealt
// when K is not within the set's lists or a list would overflow.
int32_t WorkList_DealRoundRobin(WorkList* lists, int32_t n, int32_t list_count);
// Deals the keys of the pairs from the first while the pair's count is at most
// the limit, to lists 0, 1, ..., K - 1, 0, ... in turn; gives how many were
// dealt. Stops early (the rest count as undealt) when the next list is full;
// bad arguments deal nothing.
int32_t WorkList_DealBySize(WorkList* lists, const IntPair* pairs, int32_t pair_count, int32_t size_limit,
                            int32_t list_count);
void WorkList_Free(GraphExtSettings* settings, WorkList* lists);
