#include "core/containers/indexed_heap.h"

#include "core/settings/assert_abort.h"
#include "host/host_block_guard.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"

namespace {

int32_t capacity_of(const IndexedHeap* heap) { return heap->entries[0].node; }

bool valid_node(const IndexedHeap* heap, int32_t node) { return node >= 0 && node < capacity_of(heap); }

bool in_heap(const IndexedHeap* heap, int32_t node) {
  const int32_t position = heap->positions[node];
  return position >= 1 && position <= heap->count && heap->entries[position].node == node;
}

void add_comparisons(IndexedHeap* heap, int64_t compared) {
  const int64_t total = heap->comparisons + compared;
  heap->comparisons = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Moves (node, key) up from entry i while it is strictly below its parent.
void sift_up(IndexedHeap* heap, int64_t i, int32_t node, double key) {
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
  add_comparisons(heap, compared);
}

}  // namespace

IndexedHeap* IndexedHeap_Create(GraphExtSettings* settings, int32_t capacity) {
  if (settings == nullptr || capacity < 0) return nullptr;
  HostPool* host = settings->pool;
  HostBlockGuard record(host, host_pool_alloc(host, sizeof(IndexedHeap), false));
  if (!record) return nullptr;
  const size_t entry_count = static_cast<size_t>(capacity) + 1;
  HostBlockGuard entries(host, host_pool_alloc(host, entry_count * sizeof(IndexedHeapEntry), false));
  if (!entries) return nullptr;
  // Zero-filled so that the membership checks never read undefined positions;
  // never a zero-byte request, which a host may answer with null.
  const size_t position_bytes = static_cast<size_t>(capacity > 0 ? capacity : 1) * sizeof(int32_t);
  HostBlockGuard positions(host, host_pool_alloc(host, position_bytes, true));
  if (!positions) return nullptr;

  IndexedHeap* heap = static_cast<IndexedHeap*>(record.release());
  heap->settings = settings;
  heap->entries = static_cast<IndexedHeapEntry*>(entries.release());
  heap->positions = static_cast<int32_t*>(positions.release());
  heap->entries[0].node = capacity;
  heap->entries[0].reserved = 0;
  heap->entries[0].key = 0.0;
  heap->count = 0;
  heap->comparisons = 0;
  return heap;
}

void IndexedHeap_Insert(IndexedHeap* heap, int32_t node, double key) {
  if (!QV_ASSERT(heap->settings, valid_node(heap, node) && !in_heap(heap, node))) return;
  sift_up(heap, ++heap->count, node, key);
}

void IndexedHeap_DecreaseKey(IndexedHeap* heap, int32_t node, double key) {
  if (!QV_ASSERT(heap->settings, valid_node(heap, node) && in_heap(heap, node))) return;
  const int32_t position = heap->positions[node];
  // Sifting up only: a larger key would break the heap order.
  if (!QV_ASSERT(heap->settings, !(key > heap->entries[position].key))) return;
  sift_up(heap, position, node, key);
}

void IndexedHeap_DecreaseBy(IndexedHeap* heap, int32_t node, double delta) {
  if (!QV_ASSERT(heap->settings, delta >= 0.0)) return;
  if (!QV_ASSERT(heap->settings, valid_node(heap, node) && in_heap(heap, node))) return;
  IndexedHeap_DecreaseKey(heap, node, heap->entries[heap->positions[node]].key - delta);
}

int32_t IndexedHeap_PopMin(IndexedHeap* heap) {
  if (!QV_ASSERT(heap->settings, heap->count > 0)) return -1;
  IndexedHeapEntry* entries = heap->entries;
  int32_t* positions = heap->positions;
  const int32_t result = entries[1].node;
  const int64_t count = --heap->count;
  if (count == 0) return result;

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
  add_comparisons(heap, compared);
  return result;
}

int32_t IndexedHeap_Size(const IndexedHeap* heap) { return heap->count; }

int32_t IndexedHeap_Comparisons(const IndexedHeap* heap) { return heap->comparisons; }

void IndexedHeap_Clear(IndexedHeap* heap) {
  heap->count = 0;
  heap->comparisons = 0;
}

void IndexedHeap_Destroy(IndexedHeap* heap) {
  if (heap == nullptr) return;
  HostPool* host = heap->settings->pool;
  host_pool_free(host, heap->entries);
  host_pool_free(host, heap->positions);
  host_pool_free(host, heap);
}
