/*
 * Completes the picture of the nodes once each captain has the weights of its own: sums and maxima
 * go to the general alone, while the weights go to every process. The calls are collective, so
 * their order must be the same for all roles. The notes read the totals that the general holds
 * afterwards, so they come after the sharing.
 */
#include "commlib/input/grid_node_weights.h"

#include "commlib/base/engine_messages.h"
#include "commlib/base/grid_calls.h"
#include "commlib/input/grid_input_messages.h"
#include "community/state/pool_array.h"
#include "host/message_handler.h"
#include "host/status.h"

int32_t shareGridNodeWeights(CommEngineInterface* record, CommApp* app, HostPool* work_pool, PhaseLines& lines) {
  CommEngineState& s = app->engine_state;
  const bool general = app->role == kRoleGeneral;
  // All captains must arrive before the general writes its time line, which therefore covers the
  // slowest of them.
  int32_t code = grid_barrier();
  if (code != kStatusOk) return code;
  if (general) lines.line(u"captain build neigh array time %.3lf");
  const int32_t ranks = app->general_rank + 1;
  // The general has no lists of its own, so it makes its weight array here to receive everyone's;
  // the captains bring theirs already filled.
  if (general && (!pool_array(work_pool, ranks, false, &s.rank_link_entries) ||
                  !pool_array(work_pool, app->nodes, true, &s.node_weight)))
    return kStatusOutOfMemory;
  // A captain's list entries are its rows, which fit an int32.
  code = grid_gather_at_general(general, static_cast<int32_t>(s.local_link_entries), s.rank_link_entries);
  if (code == kStatusOk) code = grid_sum_at_general(general, &app->total_weight);
  // Each captain's weights already lie at its offset, because the array is indexed by the full
  // node number.
  if (code == kStatusOk) code = grid_all_gather_in_place(s.node_weight, s.rank_node_counts, s.rank_node_offsets);
  if (code != kStatusOk) return code;
  if (general && app->options.debug_level > 0)
    for (int32_t r = 0; r < app->general_rank; ++r)
      printLine(record, app->role, app->journal, u"captain %d: %d nodes, %d links", int64_t{r},
                int64_t{s.rank_node_counts[r]}, int64_t{s.rank_link_entries[r]});
  return grid_max_at_general(general, &s.max_neighs);
}

// Print level 1 gives three notes and two separator lines; from level 2 on there are four of each,
// the last note being the longest list.
void postGridInputNotes(CommEngineInterface* record, const CommApp* app) {
  const CommOptions& o = app->options;
  if (app->role != kRoleGeneral || o.print_level <= 0) return;
  generalNote(record, app, kLevelNote, kMessageGridNodes, app->nodes);
  generalNote(record, app, kLevelNote, kMessageGridLinks, app->links);
  postSeparatorLine(record, app->role, o.engine_line_width);
  if (o.print_level >= 2) postSeparatorLine(record, app->role, o.engine_line_width);
  generalNote(record, app, kLevelNote, kMessageGridInputRead);
  postSeparatorLine(record, app->role, o.engine_line_width);
  if (o.print_level < 2) return;
  postSeparatorLine(record, app->role, o.engine_line_width);
  generalNote(record, app, kLevelNote, kMessageEngineLongestList, app->engine_state.max_neighs);
}
