// 1-based array min-heap of (node, key) entries with a node-to-position index,
// for Dijkstra's algorithm and the weighted Brandes passes. Callers reach it
// through the operations table IndexedHeapOps. Ties are part of the contract:
// an entry equal to its parent stays below it, and sifting down keeps the left
// child on equal keys and stops at a child whose key equals the moving one.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct IndexedHeapEntry {
  int32_t node;
  int32_t reserved;
  double key;
};
static_assert(offsetof(IndexedHeapEntry, node) == 0);
static_assert(offsetof(IndexedHeapEntry, key) == 8);
static_assert(sizeof(IndexedHeapEntry) == 16);

struct IndexedHeap {
  GraphExtSettings* settings;
  // capacity + 1 entries; the root is entry 1. Entry 0 holds no heap entry:
  // its node field keeps the capacity, against which nodes are checked.
  IndexedHeapEntry* entries;
  int32_t* positions;   // the entry index of each node; a popped node keeps its last one
  int32_t count;
  int32_t comparisons;  // key comparisons since creation or clearing; stays at 2^31 - 1 once there
};
static_assert(offsetof(IndexedHeap, settings) == 0);
static_assert(offsetof(IndexedHeap, entries) == 8);
static_assert(offsetof(IndexedHeap, positions) == 16);
static_assert(offsetof(IndexedHeap, count) == 24);
static_assert(offsetof(IndexedHeap, comparisons) == 28);
static_assert(sizeof(IndexedHeap) == 32);

// Misuse (popping an empty heap, a node outside 0 to capacity - 1, inserting a
// node that is in the heap, changing one that is not, raising a key) is an
// internal assertion and leaves the heap unchanged; PopMin then gives -1.
int32_t IndexedHeap_PopMin(IndexedHeap* heap);
void IndexedHeap_Insert(IndexedHeap* heap, int32_t node, double key);
void IndexedHeap_DecreaseKey(IndexedHeap* heap, int32_t node, double key);
void IndexedHeap_DecreaseBy(IndexedHeap* heap, int32_t node, double delta);
int32_t IndexedHeap_Size(const IndexedHeap* heap);
int32_t IndexedHeap_Comparisons(const IndexedHeap* heap);
// Empty heap for nodes 0 to capacity - 1, or null.
IndexedHeap* IndexedHeap_Create(GraphExtSettings* settings, int32_t capacity);
void IndexedHeap_Clear(IndexedHeap* heap);
void IndexedHeap_Destroy(IndexedHeap* heap);

struct IndexedHeapTable {
  int32_t (*pop_min)(IndexedHeap* heap);
  void (*insert)(IndexedHeap* heap, int32_t node, double key);
  void (*decrease_key)(IndexedHeap* heap, int32_t node, double key);
  void (*decrease_by)(IndexedHeap* heap, int32_t node, double delta);
  int32_t (*size)(const IndexedHeap* heap);
  int32_t (*comparisons)(const IndexedHeap* heap);
  IndexedHeap* (*create)(GraphExtSettings* settings, int32_t capacity);
  void (*clear)(IndexedHeap* heap);
  void (*destroy)(IndexedHeap* heap);
};
static_assert(offsetof(IndexedHeapTable, pop_min) == 0);
static_assert(offsetof(IndexedHeapTable, insert) == 8);
static_assert(offsetof(IndexedHeapTable, decrease_key) == 16);
static_assert(offsetof(IndexedHeapTable, decrease_by) == 24);
static_assert(offsetof(IndexedHeapTable, size) == 32);
static_assert(offsetof(IndexedHeapTable, comparisons) == 40);
static_assert(offsetof(IndexedHeapTable, create) == 48);
static_assert(offsetof(IndexedHeapTable, clear) == 56);
static_assert(offsetof(IndexedHeapTable, destroy) == 64);
static_assert(sizeof(IndexedHeapTable) == 72);

namespace indexed_heap_detail {

inline void add_comparisons(IndexedHeap* heap, int64_t compared) {
  const int64_t total = heap->comparisons + compared;
  heap->comparisons = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Moves (node, key) up from entry i while it is strictly below its parent;
// gives the number of key comparisons.
inline int64_t sift_up(IndexedHeap* heap, int64_t i, int32_t node, double key) {
  IndexedHeapEntry* entries = heap->entries;
  int32_t* positions = heap->positions;
  int64_t compared = 0;
  while (i >= 2) {
    ++compared;
    const int64_t parent = i >> 1;
    if (key >= entries[parent].key) break;
    entries[i] = entries[parent];
    positions[entries[i].node] = static_cast<int32_t>(i);
    i = parent;
  }
  entries[i].node = node;
  entries[i].key = key;
  positions[node] = static_cast<int32_t>(i);
  return compared;
}

// Takes the root of a heap that is not empty and refills from the last
// entry: *root gets the node; gives the number of key comparisons.
inline int64_t pop_root(IndexedHeap* heap, int32_t* root) {
  IndexedHeapEntry* entries = heap->entries;
  int32_t* positions = heap->positions;
  *root = entries[1].node;
  const int64_t count = --heap->count;
  if (count == 0) return 0;
  const IndexedHeapEntry moving = entries[count + 1];
  int64_t compared = 1;
  int64_t i = 1;
  while (2 * i <= count) {
    int64_t child = 2 * i;
    if (child < count) {
      ++compared;
      if (entries[child].key > entries[child + 1].key) ++child;
    }
    if (entries[child].key >= moving.key) break;
    entries[i] = entries[child];
    positions[entries[i].node] = static_cast<int32_t>(i);
    i = child;
  }
  entries[i] = moving;
  positions[moving.node] = static_cast<int32_t>(i);
  return compared;
}

}  // namespace indexed_heap_detail

// The operations without their misuse checks, for searches that keep the
// contract themselves (a node inserted only while out of the heap, keys only
// lowered, no pop from an empty heap): the same entries, order and comparison
// count as the checked operations, inlined into the search loop.
inline void IndexedHeap_InsertUnchecked(IndexedHeap* heap, int32_t node, double key) {
  indexed_heap_detail::add_comparisons(heap, indexed_heap_detail::sift_up(heap, ++heap->count, node, key));
}
inline void IndexedHeap_DecreaseKeyUnchecked(IndexedHeap* heap, int32_t node, double key) {
  indexed_heap_detail::add_comparisons(heap, indexed_heap_detail::sift_up(heap, heap->positions[node], node, key));
}
inline int32_t IndexedHeap_PopMinUnchecked(IndexedHeap* heap) {
  int32_t root = -1;
  indexed_heap_detail::add_comparisons(heap, indexed_heap_detail::pop_root(heap, &root));
  return root;
}

// Constant, so calls through it compile to direct calls.
inline constexpr IndexedHeapTable IndexedHeapOps = {
    IndexedHeap_PopMin, IndexedHeap_Insert,      IndexedHeap_DecreaseKey,
    IndexedHeap_DecreaseBy, IndexedHeap_Size,    IndexedHeap_Comparisons,
    IndexedHeap_Create,  IndexedHeap_Clear,      IndexedHeap_Destroy,
};
