/*
 * Builds the list of link ids at each local node and has the workers write pages from the lists. A
 * counting command gives the list lengths, running sums turn them into starts and node ranges, a
 * second command fills the lists, and a third creates the pages. The order is fixed, since each
 * step reads arrays the one before it left in the engine state. The table's columns may be given
 * back only at the end, because the total weight and the entry keys are still taken from the link
 * arrays.
 */
#include "commlib/input/node_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_link_weight.h"
#include "commlib/base/engine_phases.h"
#include "commlib/pages/create_mem_page.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Step 9: list starts, the longest list and the workers' node ranges dealt by list volume.
void deal_node_ranges(CommApp* app, int64_t e) {
  CommEngineState& s = app->engine_state;
  const int32_t n = s.local_nodes;
  const int32_t threads = app->thread_count;
  // Rounded up: 10 entries on 4 threads give a quota of 3 and bounds of 3, 6, 9 and 12. With no
  // more entries than threads the quota is all of them, so no bound is passed and the first thread
  // takes every node.
  const int64_t quota = e > threads ? static_cast<int64_t>(std::ceil(static_cast<double>(e) / threads)) : e;
  // A thread that is dealt no nodes keeps -1 as its last node, which leaves its range empty.
  std::fill(s.thread_last_node, s.thread_last_node + threads, -1);
  int64_t total = 0;
  int64_t bound = quota;
  int32_t k = 0;
  s.thread_first_node[0] = 0;
  s.max_neighs = 0;
  for (int32_t j = 0; j < n; ++j) {
    const int64_t length = s.neigh_counter[j];
    s.neigh_list_start[j] = total;
    s.max_neighs = std::max<int64_t>(s.max_neighs, length);
    total += length;
    // threads x quota covers every entry, so k stays below the thread count.
    if (total > bound) {
      // The node that passes the bound goes whole to the next thread. With lengths 2, 2, 5, 1 and
      // a quota of 3, the totals 4, 9 and 10 pass the bounds 3, 6 and 9, so each of four threads
      // gets one node. If node 0 alone passes the first bound, thread 0 ends at -1 and has no
      // nodes.
      s.thread_last_node[k] = j - 1;
      ++k;
      s.thread_first_node[k] = j;
      bound += quota;
    }
    s.neigh_counter[j] = 0;
  }
  s.thread_last_node[k] = n - 1;
}

// The weight of every list entry, summed in link order: a sum of ones needs no walk.
double total_link_weight(const CommEngineState& s, bool undirected) {
  // An undirected link has an entry at both of its ends, so 5 links without weights total 10.
  if (s.link_weight == nullptr && undirected) return 2.0 * static_cast<double>(s.input_links);
  // Added up on one thread, because a floating-point sum depends on its order and must not vary
  // with the thread count. In a directed graph, links with a negative from number add nothing.
  double total = 0.0;
  for (int64_t k = 0; k < s.input_links; ++k) {
    const double w = EngineLinkWeight(s, k);
    if (undirected)
      total += 2.0 * w;
    else if (s.link_from[k] >= 0)
      total += w;
  }
  return total;
}

// Step 10: the lists, filled in stretches between interrupt polls, then the total weight in link order.
int32_t fill_lists(CommApp* app, int64_t input_links) {
  CommEngineState& s = app->engine_state;
  const bool undirected = app->options.graph_type == 0;
  for (int64_t k = 0; k < input_links; k += kReadPollLinks) {
    // Polled before each stretch, so an interrupt waits for at most one stretch of kReadPollLinks
    // links.
    if (GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
    const int64_t stretch = std::min<int64_t>(kReadPollLinks, input_links - k);
    for (int32_t w = 0; w < app->thread_count; ++w) {
      // All workers get the same stretch; the links are not divided among them here.
      app->workers[w].chunk_start = static_cast<int32_t>(k);
      app->workers[w].chunk_length = static_cast<int32_t>(stretch);
    }
    const int32_t code = runThreadCommand(app, kCommandFillNodeLists);
    if (code != kStatusOk) return code;
  }
  app->total_weight = total_link_weight(s, undirected);
  return kStatusOk;
}

// Option 249: the columns go back to the table's pool; the run keeps no pointer to them.
void release_table_columns(GraphLinkTable* links, CommApp* app) {
  CommEngineState& s = app->engine_state;
  HostPool* pool = links->settings != nullptr ? links->settings->pool : nullptr;
  // Without a pool nothing is released, and the run's link pointers stay valid.
  if (pool == nullptr) return;
  for (auto* column : {reinterpret_cast<void**>(&links->from), reinterpret_cast<void**>(&links->to),
                       reinterpret_cast<void**>(&links->link_weight)}) {
    if (*column == nullptr) continue;
    host_pool_free(pool, *column);
    *column = nullptr;
  }
  // These pointers must be cleared along with the table's, or later code would read freed columns.
  s.link_from = nullptr;
  s.link_to = nullptr;
  s.link_weight = nullptr;
}

// A captain's link keys, one per list entry in page order: node by node, each
// list in order, leaving out the self-links the pages leave out.
bool copy_entry_keys(CommApp* app, HostPool* work_pool) {
  CommEngineState& s = app->engine_state;
  if (app->role != kRoleCaptain || s.link_key == nullptr) return true;
  uint8_t* keys = nullptr;
  // Sized for all entries, so skipped self-links leave unused room at the end.
  if (!pool_array(work_pool, s.local_link_entries * 8, false, &keys)) return false;
  const bool skip_self_links = JobDescriptor_SelfLinkSwitch(app->job) != 0;
  const auto* link_keys = static_cast<const uint8_t*>(s.link_key);
  int64_t at = 0;
  for (int32_t j = 0; j < s.local_nodes; ++j) {
    const int32_t node = s.first_node_id + j;
    const int32_t* list = s.neigh_link_ids + s.neigh_list_start[j];
    const int32_t length = s.neigh_count[j];
    for (int32_t e = 0; e < length; ++e) {
      // A self-link is kept when it is the node's only entry. For node 7, a list leading to 7, 8,
      // 7 yields one key, while a list leading just to 7 yields its key. The comparison uses the
      // grid-wide number, hence the first_node_id offset above.
      if (skip_self_links && length > 1 && s.link_to[list[e]] == node) continue;
      std::memcpy(keys + at * 8, link_keys + int64_t{list[e]} * 8, 8);
      ++at;
    }
  }
  s.entry_keys = keys;
  return true;
}

}  // namespace

int32_t buildNodeLists(CommEngineInterface* record, GraphLinkTable* links, CommApp* app, HostPool* read_pool,
                       HostPool* work_pool, PhaseLines& lines) {
  CommEngineState& s = app->engine_state;
  const bool captain = app->role == kRoleCaptain;
  // A captain lists its own rows at its own nodes; its first node and node count are set.
  const int64_t e = captain ? s.local_rows : app->links;
  const int64_t input_links = s.input_links;
  const int32_t n = captain ? s.local_nodes : app->nodes;
  const int32_t threads = app->thread_count;
  // Outside a captain the process lists all nodes, so local and global numbers are the same.
  if (!captain) {
    s.first_node_id = 0;
    s.local_nodes = n;
  }
  s.local_link_entries = e;
  if (!pool_array(read_pool, n, true, &s.neigh_counter) || !pool_array(read_pool, n, false, &s.neigh_count) ||
      !pool_array(read_pool, n, false, &s.neigh_list_start) ||
      !pool_array(work_pool, threads, true, &s.thread_first_node) ||
      !pool_array(work_pool, threads, false, &s.thread_last_node) ||
      !pool_array(work_pool, threads, true, &s.page_lists) || !pool_array(work_pool, app->nodes, true, &s.node_weight))
    return kStatusOutOfMemory;

  int32_t code = runThreadCommand(app, kCommandCountNodeLinks);
  if (code != kStatusOk) return code;
  lines.line(u"count neighs time %.3lf");

  // deal_node_ranges reads the lengths in neigh_counter, so it has to run before that array is
  // freed.
  if (!pool_array(read_pool, e, false, &s.neigh_link_ids)) return kStatusOutOfMemory;
  deal_node_ranges(app, e);
  if (s.neigh_counter != nullptr) host_pool_free(read_pool, s.neigh_counter);
  s.neigh_counter = nullptr;
  lines.line(u"alloc neighLinkIds time %.3lf");

  // Cleared once ahead of all stretches, because the counts build up across them; afterwards
  // copy_entry_keys reads them as list lengths.
  if (n > 0) std::fill(s.neigh_count, s.neigh_count + n, 0);
  code = fill_lists(app, input_links);
  if (code != kStatusOk) return code;
  lines.line(u"populate neighLinkIds time %.3lf");
  if (!copy_entry_keys(app, work_pool)) return kStatusOutOfMemory;

  // Depends on the longest list, which deal_node_ranges has found by now.
  s.page_record_bytes = AdjacencyPage_RecordBytes(s.max_neighs);
  markEnginePhase(app, kPhaseInput);
  code = runThreadCommand(app, kCommandCreateMemPage);
  // Marked before the code is checked, so the page phase is closed on failure too.
  markEnginePhase(app, kPhasePages);
  if (code != kStatusOk) return code;
  lines.line(u"write pages time %.3lf");
  if (app->options.debug_level > 0 && app->role == kRoleSoloist)
    for (int32_t k = 0; k < threads; ++k)
      printLine(record, app->role, app->journal, u"nPages in thread %d: %d", int64_t{k},
                int64_t{s.page_lists[k].page_count});

  if (links != nullptr && app->options.free_link_arrays != 0) release_table_columns(links, app);
  lines.line(u"captain build neigh array time %.3lf");
  return kStatusOk;
}

