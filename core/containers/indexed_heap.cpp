/*
 * Keeps node numbers ordered by a double key and gives back the one with the smallest key first.
 * The heap occupies entries from index 1, and positions records where each node stands, so a key
 * can be lowered without searching for its node. Operations that change the order check their
 * arguments through QV_ASSERT, return early when a check yields false, and otherwise leave the
 * work to the Unchecked variants.
 */
#include "core/containers/indexed_heap.h"

#include "core/settings/assert_abort.h"
#include "host/host_block_guard.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"

namespace {

// Entry 0 is no heap slot; its node field holds the capacity given to IndexedHeap_Create.
int32_t capacity_of(const IndexedHeap* heap) { return heap->entries[0].node; }

bool valid_node(const IndexedHeap* heap, int32_t node) { return node >= 0 && node < capacity_of(heap); }

// A position may be left over from before a clear, so it counts only if it lies within the count
// and the entry there names the node back. After IndexedHeap_Clear an old position 3 fails the
// range test; once three other nodes are inserted it passes that test but fails the second. The
// node must already be known to be valid.
bool in_heap(const IndexedHeap* heap, int32_t node) {
  const int32_t position = heap->positions[node];
  return position >= 1 && position <= heap->count && heap->entries[position].node == node;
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

// A node can be present only once, so the count cannot pass the capacity and the arrays never need
// to grow.
void IndexedHeap_Insert(IndexedHeap* heap, int32_t node, double key) {
  if (!QV_ASSERT(heap->settings, valid_node(heap, node) && !in_heap(heap, node))) return;
  IndexedHeap_InsertUnchecked(heap, node, key);
}

void IndexedHeap_DecreaseKey(IndexedHeap* heap, int32_t node, double key) {
  if (!QV_ASSERT(heap->settings, valid_node(heap, node) && in_heap(heap, node))) return;
  const int32_t position = heap->positions[node];
  // Sifting up only: a larger key would break the heap order.
  if (!QV_ASSERT(heap->settings, !(key > heap->entries[position].key))) return;
  IndexedHeap_DecreaseKeyUnchecked(heap, node, key);
}

void IndexedHeap_DecreaseBy(IndexedHeap* heap, int32_t node, double delta) {
  if (!QV_ASSERT(heap->settings, delta >= 0.0)) return;
  // Checked here as well as in IndexedHeap_DecreaseKey, because the current key is read through
  // positions before that call.
  if (!QV_ASSERT(heap->settings, valid_node(heap, node) && in_heap(heap, node))) return;
  IndexedHeap_DecreaseKey(heap, node, heap->entries[heap->positions[node]].key - delta);
}

int32_t IndexedHeap_PopMin(IndexedHeap* heap) {
  if (!QV_ASSERT(heap->settings, heap->count > 0)) return -1;
  return IndexedHeap_PopMinUnchecked(heap);
}

int32_t IndexedHeap_Size(const IndexedHeap* heap) { return heap->count; }

int32_t IndexedHeap_Comparisons(const IndexedHeap* heap) { return heap->comparisons; }

// Takes constant time: entries and positions stay as they are, and in_heap rejects them against a
// count of 0.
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
