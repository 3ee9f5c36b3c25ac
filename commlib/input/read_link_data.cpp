#include "commlib/input/read_link_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_messages.h"
#include "commlib/input/phase_lines.h"
#include "commlib/input/read_grid_links.h"
#include "commlib/pages/create_mem_page.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/node_chunks.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "core/util/clock.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// The table as the soloist reads it: counts and columns that can be used.
int32_t check_table(const GraphLinkTable* links) {
  if (links == nullptr || links->node_count < 0 || links->link_count < 0) return kStatusBadArgument;
  // Link indexes travel as int32 in the lists and the chunks.
  if (links->link_count > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  if (links->link_count > 0 && (links->from == nullptr || links->to == nullptr)) return kStatusBadArgument;
  return kStatusOk;
}

// Steps 3 to 5: the table's counts and columns, a column of 1.0 for a table without weights.
int32_t read_table(GraphLinkTable* links, CommApp* app, HostPool* work_pool) {
  const int32_t checked = check_table(links);
  if (checked != kStatusOk) return checked;
  CommEngineState& s = app->engine_state;
  const int64_t e = links->link_count;
  app->nodes = links->node_count;
  s.link_from = links->from;
  s.link_to = links->to;
  s.link_weight = links->link_weight;
  if (s.link_weight == nullptr && e > 0) {
    double* ones = nullptr;
    if (!pool_array(work_pool, e, false, &ones)) return kStatusOutOfMemory;
    std::fill(ones, ones + e, 1.0);
    s.link_weight = ones;
    s.made_link_weight = 1;
  }
  s.input_links = e;
  app->links = app->options.graph_type == 0 ? 2 * e : e;
  return kStatusOk;
}

// Step 9: list starts, the longest list and the workers' node ranges dealt by list volume.
void deal_node_ranges(CommApp* app, int64_t e) {
  CommEngineState& s = app->engine_state;
  const int32_t n = s.local_nodes;
  const int32_t threads = app->thread_count;
  const int64_t quota = e > threads ? static_cast<int64_t>(std::ceil(static_cast<double>(e) / threads)) : e;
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
      s.thread_last_node[k] = j - 1;
      ++k;
      s.thread_first_node[k] = j;
      bound += quota;
    }
    s.neigh_counter[j] = 0;
  }
  s.thread_last_node[k] = n - 1;
}

// Step 10: the lists, filled in stretches between interrupt polls, then the total weight in link order.
int32_t fill_lists(CommApp* app, int64_t input_links) {
  CommEngineState& s = app->engine_state;
  const bool undirected = app->options.graph_type == 0;
  for (int64_t k = 0; k < input_links; k += kReadPollLinks) {
    if (GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
    const int64_t stretch = std::min<int64_t>(kReadPollLinks, input_links - k);
    for (int32_t w = 0; w < app->thread_count; ++w) {
      app->workers[w].chunk_start = static_cast<int32_t>(k);
      app->workers[w].chunk_length = static_cast<int32_t>(stretch);
    }
    const int32_t code = runThreadCommand(app, kCommandFillNodeLists);
    if (code != kStatusOk) return code;
  }
  double total = 0.0;
  for (int64_t k = 0; k < input_links; ++k) {
    if (undirected)
      total += 2.0 * s.link_weight[k];
    else if (s.link_from[k] >= 0)
      total += s.link_weight[k];
  }
  app->total_weight = total;
  return kStatusOk;
}

// Option 249: the columns go back to the table's pool; the run keeps no pointer to them.
void release_table_columns(GraphLinkTable* links, CommApp* app) {
  CommEngineState& s = app->engine_state;
  HostPool* pool = links->settings != nullptr ? links->settings->pool : nullptr;
  if (pool == nullptr) return;
  for (auto* column : {reinterpret_cast<void**>(&links->from), reinterpret_cast<void**>(&links->to),
                       reinterpret_cast<void**>(&links->link_weight)}) {
    if (*column == nullptr) continue;
    host_pool_free(pool, *column);
    *column = nullptr;
  }
  s.link_from = nullptr;
  s.link_to = nullptr;
  if (s.made_link_weight == 0) s.link_weight = nullptr;
}

// Steps 6 to 14 on this process's nodes.
int32_t common_step(CommEngineInterface* record, GraphLinkTable* links, CommApp* app, HostPool* read_pool,
                    HostPool* work_pool, PhaseLines& lines) {
  CommEngineState& s = app->engine_state;
  const int64_t e = app->links;
  const int64_t input_links = s.input_links;
  const int32_t n = app->nodes;
  const int32_t threads = app->thread_count;
  s.first_node_id = 0;
  s.local_nodes = n;
  s.local_link_entries = e;
  if (!pool_array(read_pool, n, true, &s.neigh_counter) || !pool_array(read_pool, n, false, &s.neigh_count) ||
      !pool_array(read_pool, n, false, &s.neigh_list_start) ||
      !pool_array(work_pool, threads, true, &s.thread_first_node) ||
      !pool_array(work_pool, threads, false, &s.thread_last_node) ||
      !pool_array(work_pool, threads, true, &s.page_lists) || !pool_array(work_pool, app->nodes, true, &s.node_weight))
    return kStatusOutOfMemory;

  splitChunks(app, static_cast<int32_t>(input_links));
  int32_t code = runThreadCommand(app, kCommandCountNodeLinks);
  if (code != kStatusOk) return code;
  lines.line(u"count neighs time %.3lf");

  if (!pool_array(read_pool, e, false, &s.neigh_link_ids)) return kStatusOutOfMemory;
  deal_node_ranges(app, e);
  if (s.neigh_counter != nullptr) host_pool_free(read_pool, s.neigh_counter);
  s.neigh_counter = nullptr;
  lines.line(u"alloc neighLinkIds time %.3lf");

  if (n > 0) std::fill(s.neigh_count, s.neigh_count + n, 0);
  code = fill_lists(app, input_links);
  if (code != kStatusOk) return code;
  lines.line(u"populate neighLinkIds time %.3lf");

  s.page_record_bytes = AdjacencyPage_RecordBytes(s.max_neighs);
  code = runThreadCommand(app, kCommandCreateMemPage);
  if (code != kStatusOk) return code;
  lines.line(u"write pages time %.3lf");
  if (app->options.debug_level > 0)
    for (int32_t k = 0; k < threads; ++k)
      printLine(record, app->role, app->journal, u"nPages in thread %d: %d", int64_t{k},
                int64_t{s.page_lists[k].page_count});

  if (app->options.free_link_arrays != 0) release_table_columns(links, app);
  lines.line(u"captain build neigh array time %.3lf");
  return kStatusOk;
}

}  // namespace

int32_t readLinkData(CommEngineInterface* record, int32_t role, GraphLinkTable* links, CommApp* app,
                     HostExtension* grid_extension, HostPool* work_pool) {
  const bool grid = role == kRoleGeneral || role == kRoleCaptain;
  if (!grid && role != kRoleSoloist) return kStatusBadArgument;
  const double start = Clock_Seconds(nullptr);
  HostPoolGuard read_pool("readLinkData");
  if (!read_pool) return kStatusOutOfMemory;
  if (grid) return readGridLinks(record, app, grid_extension, work_pool, read_pool.get());
  PhaseLines lines(record, app);

  int32_t code = read_table(links, app, work_pool);
  if (code == kStatusOk) {
    lines.line(u"soloist read data time %.3lf");
    code = common_step(record, links, app, read_pool.get(), work_pool, lines);
  }
  // The lists and counters go with the step's pool.
  CommEngineState& s = app->engine_state;
  s.neigh_counter = nullptr;
  s.neigh_count = nullptr;
  s.neigh_list_start = nullptr;
  s.neigh_link_ids = nullptr;
  if (code != kStatusOk) return code;

  if (app->options.print_level >= 2)
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLongestList}, static_cast<double>(s.max_neighs));
  app->task_times[kTaskReadLinkData] = Clock_Seconds(nullptr) - start;
  if (app->options.debug_level > 0)
    printLine(record, role, app->journal, u"readLinkData time %.3lf", app->task_times[kTaskReadLinkData]);
  return kStatusOk;
}
