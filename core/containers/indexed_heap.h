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

// Constant, so calls through it compile to direct calls.
inline constexpr IndexedHeapTable IndexedHeapOps = {
    IndexedHeap_PopMin, IndexedHeap_Insert,      IndexedHeap_DecreaseKey,
    IndexedHeap_DecreaseBy, IndexedHeap_Size,    IndexedHeap_Comparisons,
    IndexedHeap_Create,  IndexedHeap_Clear,      IndexedHeap_Destroy,
};
