/*
 * Turns labels and community sizes into compressed rows, alternating serial layout with worker
 * commands that share one SmallRowsWork through the engine state. Small communities first get
 * dense indexes and member slots; the workers fill the slots, then count each row's neighbours.
 * Running sums of those counts place the rows before the workers write them, so each command
 * depends on the arrays laid out just before it.
 */
#include "commlib/merge/small_community_graph.h"

#include <algorithm>
#include <limits>

#include "commlib/base/comm_worker.h"
#include "commlib/merge/small_community_rows.h"
#include "commlib/workers/node_chunks.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

// The small communities in ascending order and the slots of their nodes.
int32_t number_small_communities(const CommApp* app, HostPool* pool, SmallRowsWork* work, int32_t* small_count) {
  const int32_t count = app->community_count;
  const int32_t* sizes = app->community_sizes;
  int32_t* small_of = nullptr;
  if (!pool_array(pool, count, false, &small_of)) return kStatusOutOfMemory;
  int32_t small = 0;
  // With a limit of 10, sizes 3, 900, 5 give 0, -1, 1.
  for (int32_t g = 0; g < count; ++g) small_of[g] = sizes[g] <= app->options.small_community_size ? small++ : -1;
  int32_t* community_of = nullptr;
  int32_t* member_start = nullptr;
  if (!pool_array(pool, small, false, &community_of) || !pool_array(pool, int64_t{small} + 1, false, &member_start))
    return kStatusOutOfMemory;
  int32_t slots = 0;
  for (int32_t g = 0; g < count; ++g) {
    if (small_of[g] < 0) continue;
    community_of[small_of[g]] = g;
    member_start[small_of[g]] = slots;
    slots += std::max(sizes[g], 0);
  }
  // The closing entry bounds the last community: small sizes 3 and 5 give 0, 3, 8, and the workers
  // take start[j + 1] - start[j] as the room of j.
  member_start[small] = slots;
  work->small_of = small_of;
  work->community_of = community_of;
  work->member_start = member_start;
  if (!pool_array(pool, slots, false, &work->members) || !pool_array(pool, small, true, &work->member_fill) ||
      !pool_array(pool, small, false, &work->row_length))
    return kStatusOutOfMemory;
  *small_count = small;
  return kStatusOk;
}

// The rows' starts over all communities (the rows of communities that are
// not small are empty), then the rows written by the workers.
int32_t write_rows(CommApp* app, HostPool* pool, SmallRowsWork* work, SmallCommunityGraph* graph) {
  const int32_t count = app->community_count;
  int32_t* row_starts = nullptr;
  if (!pool_array(pool, int64_t{count} + 1, false, &row_starts)) return kStatusOutOfMemory;
  int64_t written = 0;
  for (int32_t g = 0; g < count; ++g) {
    const int32_t j = work->small_of[g];
    row_starts[g] = j < 0 ? -1 : static_cast<int32_t>(written);
    if (j >= 0) written += work->row_length[j];
    // Tested after each addition, so the next start always fits its 32-bit cast.
    if (written > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  }
  row_starts[count] = static_cast<int32_t>(written);
  work->row_starts = row_starts;
  if (!pool_array(pool, written, false, &work->neighbours) || !pool_array(pool, written, false, &work->weights) ||
      !pool_array(pool, written, false, &work->entries))
    return kStatusOutOfMemory;
  // The workers look up the starts of small communities alone, so the -1 marks can stand until
  // closeEmptyRows: starts 0, -1, 2 with an end of 3 become 0, 2, 2, 3.
  const int32_t code = runThreadCommand(app, kCommandWriteSmallRows);
  if (code != kStatusOk) return code;
  *graph = SmallCommunityGraph{row_starts, work->neighbours, work->weights, work->entries,
                               closeEmptyRows(row_starts, count)};
  return kStatusOk;
}

}  // namespace

int32_t buildSmallCommunityGraph(CommApp* app, HostPool* pool, SmallCommunityGraph* graph) {
  SmallRowsWork work{};
  int32_t small = 0;
  int32_t code = number_small_communities(app, pool, &work, &small);
  if (code != kStatusOk) return code;
  // The work lives in this call's frame, so the pointer is cleared below whether or not a command
  // failed.
  app->engine_state.small_rows = &work;
  code = runThreadCommand(app, kCommandGatherSmallMembers);
  if (code == kStatusOk) {
    // The gathering goes by pages; from here on the chunks are ranges of small indexes, split once
    // for both counting and writing.
    splitChunks(app, small);
    code = runThreadCommand(app, kCommandCountSmallRows);
  }
  if (code == kStatusOk) code = write_rows(app, pool, &work, graph);
  app->engine_state.small_rows = nullptr;
  return code;
}

