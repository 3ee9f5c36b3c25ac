/*
 * Replaces the labels in the captains' rows by node numbers in two passes. The first looks up
 * known labels and collects the to-labels that name no node. If there are any, the general gathers
 * them, drops repeats and broadcasts the rest, and the captains number their open rows in a second
 * pass. Every process then extends its node table in the same way, so that numbers agree over the
 * grid.
 */
#include "commlib/input/grid_row_mapping.h"

#include <cstring>

#include "commlib/base/grid_calls.h"
#include "commlib/input/grid_input_messages.h"
#include "commlib/input/label_maps.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

int32_t label_width(const CommApp* app) { return app->options.grid_words[kGridWordLabelWidth]; }

void destroy_label2id(CommApp* app) {
  GulboMap*& map = app->engine_state.label2id;
  if (map != nullptr) map->destroy(map);
  // Cleared so that a second call does nothing and the next pass can store a new map.
  map = nullptr;
}

// The workers' collected to-labels joined in the captain's row order: a
// worker's buffer holds them in the order of its rows, one for each of its
// rows whose to number is still -1. -1 when the buffers and the rows disagree.
int32_t join_new_labels(CommApp* app, HostPool* read_pool) {
  CommEngineState& s = app->engine_state;
  const int32_t width = label_width(app);
  const int32_t threads = app->thread_count;
  int64_t total = 0;
  for (int32_t k = 0; k < threads; ++k) total += app->workers[k].new_label_count;
  int64_t* taken = nullptr;
  if (!pool_array(read_pool, total * width, false, &s.new_id_labels) || !pool_array(read_pool, threads, true, &taken))
    return kStatusOutOfMemory;
  int64_t at = 0;
  int32_t code = kStatusOk;
  for (int64_t r = 0; r < s.local_rows && code == kStatusOk; ++r) {
    if (s.link_to[r] >= 0) continue;
    // Rows are dealt to the workers in turn. With two workers and rows 1, 2 and 3 open, row 1
    // takes worker 1's first label, row 2 worker 0's first and row 3 worker 1's second.
    const CommWorker& w = app->workers[r % threads];
    int64_t& next = taken[r % threads];
    // An open row without a label left means that buffers and rows disagree; labels left over are
    // caught by the comparison of totals at the end.
    if (next == w.new_label_count) {
      code = -1;
    } else {
      std::memcpy(s.new_id_labels + at++ * width, static_cast<const uint8_t*>(w.input_buffer) + next++ * width,
                  static_cast<std::size_t>(width));
    }
  }
  host_pool_free(read_pool, taken);
  s.new_id_count = static_cast<int32_t>(at);
  return code == kStatusOk && at != total ? -1 : code;
}

// The workers' new-label buffers back to their pools.
void release_new_label_buffers(CommApp* app) {
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker& w = app->workers[k];
    // The buffer came from the worker's own pool and must go back to that one.
    if (w.input_buffer != nullptr) host_pool_free(w.pool, w.input_buffer);
    w.input_buffer = nullptr;
    w.input_capacity = 0;
    w.new_label_count = 0;
  }
}

// Step of a captain: its rows through command 5.
int32_t map_captain_rows(CommApp* app, HostPool* read_pool) {
  CommEngineState& s = app->engine_state;
  const int64_t rows = s.local_rows;
  if (!pool_array(read_pool, rows, false, &s.link_from) || !pool_array(read_pool, rows, false, &s.link_to) ||
      !pool_array(read_pool, rows, false, &s.link_weight))
    return kStatusOutOfMemory;
  // The rows' weights are divided by their mean as they are mapped: the lists read them as they stand.
  s.link_weight_unit = 1.0;
  // The key array exists only when the rows have a key column.
  if (s.row_layout.key_offset >= 0) {
    uint8_t* keys = nullptr;
    if (!pool_array(read_pool, rows * 8, false, &keys)) return kStatusOutOfMemory;
    s.link_key = keys;
  }
  int32_t code = runThreadCommand(app, kCommandMapRowLabels);
  if (code == kStatusOk) code = join_new_labels(app, read_pool);
  // The buffers and the map are released after a failure too; the joined labels are a copy and
  // outlive them.
  release_new_label_buffers(app);
  destroy_label2id(app);
  return code;
}

// The general: every captain's new labels, each kept once, in arrival order.
int32_t collect_distinct(CommApp* app, int32_t largest, HostPool* pool, uint8_t** labels, int32_t* count) {
  const int32_t width = label_width(app);
  uint8_t* received = nullptr;
  // One buffer serves all captains in turn, so it is sized for the longest list.
  if (!pool_array(pool, int64_t{largest} * width, false, &received)) return kStatusOutOfMemory;
  GulboMap* map = LabelMap_Create(app->gulbo, width, width);
  if (map == nullptr) return -1;
  int32_t code = kStatusOk;
  // Captains are served by rank, not by who is ready first, which keeps the order of the labels
  // the same from run to run. If captain 0 sends A, B and captain 1 sends B, C, the result is A,
  // B, C.
  for (int32_t captain = 0; captain < app->general_rank && code == kStatusOk; ++captain) {
    int32_t sent = 0;
    code = grid_receive_bytes(&sent, sizeof sent, captain);
    // A count above the agreed maximum would overrun the buffer.
    if (code == kStatusOk && (sent < 0 || sent > largest)) code = kStatusBadArgument;
    if (code == kStatusOk && sent > 0) code = grid_receive_bytes(received, int64_t{sent} * width, captain);
    for (int32_t k = 0; k < sent && code == kStatusOk; ++k) {
      const int32_t put = map->insert(map, received + int64_t{k} * width);
      if (put != kGulboPutNew && put != kGulboPutPresent) code = -1;
    }
  }
  if (code == kStatusOk) {
    *count = static_cast<int32_t>(map->count(map));
    if (!pool_array(pool, int64_t{*count} * width, false, labels)) code = kStatusOutOfMemory;
  }
  if (code == kStatusOk && *count > 0) code = LabelMap_CopyLabels(app->suvek, map, width, width, *labels);
  // A failed destroy is reported only if nothing failed earlier, so the first error is kept.
  if (map->destroy(map) != 0 && code == kStatusOk) code = -1;
  return code;
}

// Every process appends the new labels; the last captain holds their nodes.
int32_t append_new_nodes(CommApp* app, const uint8_t* labels, int32_t count, HostPool* work_pool) {
  CommEngineState& s = app->engine_state;
  const int32_t width = label_width(app);
  // Added in 64 bits, so that a total beyond the int32 node numbers is refused instead of
  // wrapping.
  const int64_t nodes = int64_t{app->nodes} + count;
  if (nodes > INT32_MAX) return kStatusOutOfMemory;
  void* grown = host_pool_realloc(work_pool, s.node_label, static_cast<std::size_t>(nodes * width));
  if (grown == nullptr) return kStatusOutOfMemory;
  s.node_label = static_cast<uint8_t*>(grown);
  // The old node count is still needed here as the place to append, so it is raised only
  // afterwards.
  std::memcpy(s.node_label + int64_t{app->nodes} * width, labels, static_cast<std::size_t>(count) * width);
  app->nodes = static_cast<int32_t>(nodes);
  const int32_t last = app->general_rank - 1;
  // New numbers follow the highest existing one, so only the last captain's range can take them
  // without moving another. With 100 nodes on three captains and 5 new ones, the third count grows
  // by 5 and the end offset goes from 100 to 105.
  s.rank_node_counts[last] += count;
  s.rank_node_offsets[app->general_rank] += count;
  if (app->own_rank == last) s.local_nodes += count;
  return kStatusOk;
}

// To-labels that name no node: numbered U, U+1, ... in the general's order.
int32_t number_new_labels(CommEngineInterface* record, CommApp* app, HostPool* work_pool) {
  CommEngineState& s = app->engine_state;
  const bool general = app->role == kRoleGeneral;
  const int32_t width = label_width(app);
  HostPoolGuard pool("newToLabels");
  if (!pool) return kStatusOutOfMemory;
  // The general adds 0, so the maximum is that of the captains.
  int32_t largest = general ? 0 : s.new_id_count;
  int32_t code = grid_max_at_general(general, &largest);
  if (code != kStatusOk) return code;
  uint8_t* labels = nullptr;
  int32_t count = 0;
  if (general) {
    code = collect_distinct(app, largest, pool.get(), &labels, &count);
  } else {
    // The count goes ahead of the labels, and a captain with none sends only the count, just as
    // the general expects.
    code = grid_send_bytes(&s.new_id_count, sizeof s.new_id_count, app->general_rank, app->own_rank);
    if (code == kStatusOk && s.new_id_count > 0)
      code = grid_send_bytes(s.new_id_labels, int64_t{s.new_id_count} * width, app->general_rank, app->own_rank);
  }
  // The captains need the count first to size their label buffers.
  if (code == kStatusOk) code = grid_broadcast(&count);
  if (code == kStatusOk && !general && !pool_array(pool.get(), int64_t{count} * width, false, &labels))
    code = kStatusOutOfMemory;
  if (code == kStatusOk) code = grid_broadcast_bytes(labels, int64_t{count} * width);
  if (code != kStatusOk) return code;

  // Taken before the table grows: with 100 known nodes, the labels A, B, C become 100, 101 and
  // 102.
  const int32_t known = app->nodes;
  if (!general) {
    // Entries are four bytes wider than the label, unlike in the general's map, which holds labels
    // alone.
    s.label2id = LabelMap_Create(app->gulbo, width, width + 4);
    code = s.label2id == nullptr ? -1 : LabelMap_Number(s.label2id, labels, count, width, known);
    if (code == kStatusOk) code = runThreadCommand(app, kCommandMapNewToLabels);
    destroy_label2id(app);
    if (code != kStatusOk) return code == 1 ? -1 : code;
  }
  code = append_new_nodes(app, labels, count, work_pool);
  // Until here a captain's count covered its open rows, repeats included; from now on every
  // process holds the number of distinct labels.
  s.new_id_count = count;
  // The node count already includes the new nodes, so the share is measured against the grown
  // table.
  if (code == kStatusOk && count > kNewLabelWarnShare * app->nodes)
    generalNote(record, app, kLevelWarning, kMessageGridManyNewLabels, count);
  return code;
}

}  // namespace

int32_t mapGridRows(CommEngineInterface* record, CommApp* app, HostPool* read_pool, HostPool* work_pool,
                    PhaseLines& lines) {
  const bool general = app->role == kRoleGeneral;
  int32_t code = general ? kStatusOk : map_captain_rows(app, read_pool);
  if (code != kStatusOk) return code;
  // The sum counts open rows, not distinct labels, and serves only to tell whether a second pass
  // is needed.
  int64_t total = general ? 0 : app->engine_state.new_id_count;
  code = grid_sum_at_general(general, &total);
  if (code != kStatusOk) return code;
  if (general) lines.line(u"captain map newIds time %.3lf");
  code = grid_broadcast(&total);
  // Every process has the same total after the broadcast, so all skip the second pass together or
  // all enter it.
  if (code != kStatusOk || total == 0) return code;
  return number_new_labels(record, app, work_pool);
}
