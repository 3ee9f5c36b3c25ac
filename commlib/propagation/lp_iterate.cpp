/*
 * Runs the loops of one level in a fixed order: choose labels, share them, count the nodes per
 * label, turn the counts into sizes. The order matters because the next update reads the labels
 * and sizes that this loop leaves. All roles pass through the same loop, but the general skips the
 * update and only a deciding role consults the stop rule. On a grid the decision reaches the
 * captains at the top of the next pass, so general and captains must keep the same sequence of
 * shared calls.
 */
#include "commlib/propagation/lp_iterate.h"

#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/engine_phases.h"
#include "commlib/base/grid_calls.h"
#include "commlib/base/label_node_state.h"
#include "commlib/counting/community_counts.h"
#include "commlib/propagation/grid_label_gather.h"
#include "commlib/propagation/lp_stop_rule.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "core/util/clock.h"
#include "host/status.h"

namespace {

// The seconds since the mark; the mark moves to now.
double lap(double* mark) {
  const double now = Clock_Seconds(nullptr);
  const double seconds = now - *mark;
  *mark = now;
  return seconds;
}

}  // namespace

int32_t lpIterate(HostPool* pool, CommApp* app) {
  CommEngineInterface* record = app->engine;
  const int32_t role = app->role;
  const bool grid = role == kRoleGeneral || role == kRoleCaptain;
  const bool deciding = role == kRoleGeneral || role == kRoleSoloist;
  const CommOptions& o = app->options;
  CommEngineState& s = app->engine_state;
  double* times = app->task_times;
  GridLabelGather gather(app, pool);
  if (grid) {
    const int32_t code = gather.start();
    if (code != kStatusOk) return code;
  }
  const double start = Clock_Seconds(nullptr);
  if (deciding && o.print_level >= 2) {
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLpStart}, o.resolutions[app->resolution_index]);
    postNote(record, role, kLevelTableHeader, HostCode{kMessageEngineLpHeader});
  }
  if (deciding && o.debug_level > 0)
    printLine(record, role, app->journal, u"nLoops updateLabel gatherCommId computeCommNNodes resetCommNNodes");

  // Nodes counted by new_id_count are left out of the rule's ratios, as they are in the gather's
  // choice of form.
  LpStopRule rule(o.pass_limit, o.tolerance, app->nodes - s.new_id_count);
  int32_t ch = 0;  // at the general: every captain's
  int32_t stop = 0;
  // The workers read this number too: updateLabel sorts its tied labels while it is at most 10.
  s.lp_loop = 1;
  for (;;) {
    // The general alone decides; the captains learn it here.
    if (grid) {
      // The first pass sends the initial 0, so at least one loop runs; later passes send the
      // decision of the loop before.
      const int32_t code = grid_broadcast(&stop, 1);
      if (code != kStatusOk) return code;
    }
    if (stop != 0) break;
    // This loop's update, gather, count and reset seconds.
    double seconds[4] = {};
    double mark = Clock_Seconds(nullptr);
    ch = 0;
    if (role != kRoleGeneral) {
      const int32_t code = runThreadCommand(app, kCommandUpdateLabel);
      if (code != kStatusOk) return code;
      // Each worker left its own count in updateLabel; the general keeps 0, so it adds nothing to
      // the captains' sum.
      for (int32_t k = 0; k < app->thread_count; ++k) ch += app->workers[k].changed_count;
    }
    markEnginePhase(app, kPhaseUpdate);
    if (grid) {
      int32_t code = gather.sum_changes(&ch);
      seconds[0] = lap(&mark);
      if (code == kStatusOk) code = gather.share_labels(ch);
      if (code != kStatusOk) return code;
      seconds[1] = lap(&mark);
    } else {
      seconds[0] = lap(&mark);
      seconds[1] = lap(&mark);  // one machine shares no labels: its workers take them as they count
    }
    markEnginePhase(app, kPhaseGather);
    int32_t code = grid ? computeCommunityCounts(app) : gatherAndCountCommunities(app);
    if (code != kStatusOk) return code;
    seconds[2] = lap(&mark);
    markEnginePhase(app, kPhaseCount);
    // The counters are zeroed as their counts become the sizes.
    code = handOverCommunityCounts(app);
    if (code != kStatusOk) return code;
    seconds[3] = lap(&mark);
    markEnginePhase(app, kPhaseReset);
    const int32_t k = s.lp_loop;
    // Advanced before the captains continue, since their workers need the number as well; it ends
    // one past the last loop, as lpFinish expects.
    s.lp_loop = k + 1;
    if (!deciding) continue;
    for (int32_t phase = 0; phase < 4; ++phase) times[kTaskUpdateLabels + phase] += seconds[phase];
    // mark is now the end of the reset phase, so the row shows the seconds since the level began,
    // not this loop's own.
    if (o.print_level >= 2)
      postNote(record, role, kLevelTableRow, HostCode{kMessageEngineLpRow}, k, ch, mark - start);
    if (o.debug_level > 0)
      printLine(record, role, app->journal, u"%d %.3lf %.3lf %.3lf %.3lf", int64_t{k}, seconds[0], seconds[1],
                seconds[2], seconds[3]);
    const LpStopDecision decision = rule.after_loop(k, ch);
    if (decision.limit_with_changes) postNote(record, role, kLevelWarning, HostCode{kMessageEngineLoopLimit});
    stop = decision.stop ? 1 : 0;
  }
  if (deciding) {
    // ch is still the last loop's count, set here against all nodes and not just the named ones as
    // in the rule.
    const LpFinish finish = lpFinish(ch, app->nodes, s.lp_loop, o.pass_limit);
    app->second_phase = finish.second_phase;
    if (finish.stopped_early) postNote(record, role, kLevelWarning, HostCode{kMessageEngineStoppedEarly});
  }
  // Only a deciding role sets the flag above, so the captains take the general's.
  return grid ? grid_broadcast(&app->second_phase, 1) : kStatusOk;
}
