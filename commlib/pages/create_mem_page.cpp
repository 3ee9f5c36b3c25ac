/*
 * Lays out one worker's range of nodes as adjacency records in a chain of pages, drawn from a pool
 * of the worker's own. Each node's record is sized first, a new page is opened when it would not
 * fit, and then the node, its neighbour count, the neighbours and the weights are written. The
 * page capacity must cover the largest single record, since a record that opens a new page is not
 * measured against it again.
 */
#include "commlib/pages/create_mem_page.h"

#include <algorithm>
#include <limits>

#include "commlib/base/engine_link_weight.h"
#include "community/state/comm_app.h"
#include "community/state/job_descriptor.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kPagePoolFlags = 0x10000001;

AdjacencyPage* new_page(HostPool* pool, int32_t capacity) {
  auto* page = static_cast<AdjacencyPage*>(host_pool_alloc(pool, static_cast<std::size_t>(capacity) + kAdjacencyPageHead, false));
  if (page == nullptr) return nullptr;
  page->data = reinterpret_cast<uint8_t*>(page) + kAdjacencyPageHead;
  page->next = nullptr;
  page->record_count = 0;
  return page;
}

// The other end of a link seen from node o: a self-link's is o itself.
inline int32_t other_end(const CommEngineState& s, int32_t link, int32_t o) {
  const int32_t from = s.link_from[link];
  return from == o ? s.link_to[link] : from;
}

}  // namespace

int64_t AdjacencyPage_RecordBytes(int32_t max_neighbours) {
  const int64_t m = max_neighbours;
  // Two leading words and m neighbours rounded up to 8 bytes, then m weights, then the 8 bytes
  // counted on every page before its first record. For m = 3: 24 + 24 + 8 = 56.
  return ((4 * m + 15) & ~int64_t{7}) + 8 * m + 8;
}

// Written without anything to unwind: a fault the host traps leaves it by a jump.
int32_t CreateMemPage(CommWorker* worker) {
  CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  AdjacencyPageList* list = &s.page_lists[worker->index];
  // Stored in the list at once, so after a later failure the pool can still be reached from there.
  list->pool = host_create_pool_flagged(HostKernel_Get(), nullptr, "CreateMemPage", kPagePoolFlags);
  if (list->pool == nullptr) return kStatusOutOfMemory;
  const int64_t capacity = std::max(s.page_record_bytes, kAdjacencyPageMinimum);
  // Keeps capacity plus head within 32 bits.
  if (capacity > std::numeric_limits<int32_t>::max() - kAdjacencyPageHead) return kStatusOutOfMemory;
  list->page_capacity = static_cast<int32_t>(capacity);
  AdjacencyPage* page = new_page(list->pool, list->page_capacity);
  if (page == nullptr) return kStatusOutOfMemory;
  list->page_count = 1;
  list->first_page = page;
  list->current_page = page;

  const int32_t first = s.thread_first_node[worker->index];
  const int32_t last = s.thread_last_node[worker->index];
  // A worker without nodes still leaves one page, with a record count of zero.
  if (first > last) return kStatusOk;
  // Grid processes may leave self-links out; one machine keeps them.
  const bool skip_self_links =
      (app->role == kRoleGeneral || app->role == kRoleCaptain) && JobDescriptor_SelfLinkSwitch(app->job) != 0;
  int64_t used = 8;
  int32_t records = 0;
  uint8_t* cursor = reinterpret_cast<uint8_t*>(page) + sizeof(AdjacencyPage);
  for (int32_t i = first; i <= last; ++i) {
    // The per-node arrays are indexed by i, while link ends and records carry the id o.
    const int32_t o = i + s.first_node_id;
    const int32_t listed = s.neigh_count[i];
    const int32_t* links = s.neigh_link_ids + s.neigh_list_start[i];
    int32_t t = listed;
    // A node whose single link is a self-link keeps it; with two or more, all self-links are
    // dropped, so t can reach 0.
    if (skip_self_links && t > 1)
      for (int32_t e = 0; e < listed; ++e)
        if (other_end(s, links[e], o) == o) --t;
    const int64_t bytes = AdjacencyRecord_Bytes(t);
    used += bytes;
    // With a capacity of 128 and records of 56 bytes, two bring used to 120; the third would make
    // 176, so it opens a page and used restarts at 64.
    if (used > capacity) {
      page->record_count = records;
      AdjacencyPage* next = new_page(list->pool, list->page_capacity);
      if (next == nullptr) return kStatusOutOfMemory;
      page->next = next;
      page = next;
      list->current_page = page;
      ++list->page_count;
      used = bytes + 8;
      records = 0;
      cursor = reinterpret_cast<uint8_t*>(page) + sizeof(AdjacencyPage);
    }
    auto* words = reinterpret_cast<int32_t*>(cursor);
    auto* weights = reinterpret_cast<double*>(cursor + AdjacencyRecord_WeightOffset(t));
    words[0] = o;
    words[1] = t;
    int32_t written = 0;
    for (int32_t e = 0; e < listed; ++e) {
      const int32_t link = links[e];
      const int32_t other = other_end(s, link, o);
      // t < listed holds only when self-links were taken off the count above, so exactly t entries
      // are written.
      if (skip_self_links && t < listed && other == o) continue;
      words[2 + written] = other;
      weights[written] = EngineLinkWeight(s, link);
      ++written;
    }
    cursor += bytes;
    ++records;
  }
  // Earlier pages got their count when they were closed; the last one gets it here.
  page->record_count = records;
  return kStatusOk;
}
