#include "commlib/propagation/lp_iterate.h"

#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/label_node_state.h"
#include "commlib/counting/community_counts.h"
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

int32_t lpIterate(HostPool*, CommApp* app) {
  CommEngineInterface* record = app->engine;
  const int32_t role = app->role;
  const CommOptions& o = app->options;
  CommEngineState& s = app->engine_state;
  double* times = app->task_times;
  const double start = Clock_Seconds(nullptr);
  if (o.print_level >= 2) {
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLpStart}, app->current_resolution);
    postNote(record, role, kLevelTableHeader, HostCode{kMessageEngineLpHeader});
  }
  if (o.debug_level > 0)
    printLine(record, role, app->journal, u"nLoops updateLabel gatherCommId computeCommNNodes resetCommNNodes");

  LpStopRule rule(o.pass_limit, o.tolerance, app->nodes);
  int64_t ch = 0;
  s.lp_loop = 1;
  for (;;) {
    // This loop's update, gather, count and reset seconds.
    double seconds[4] = {};
    double mark = Clock_Seconds(nullptr);
    int32_t code = runThreadCommand(app, kCommandUpdateLabel);
    if (code != kStatusOk) return code;
    ch = 0;
    for (int32_t k = 0; k < app->thread_count; ++k) ch += app->workers[k].changed_count;
    for (int32_t i = 0; i < s.local_nodes; ++i) app->labels[s.first_node_id + i] = app->label_states[i].new_label;
    seconds[0] = lap(&mark);
    seconds[1] = lap(&mark);  // one machine shares no labels
    code = countCommunityNodes(app);
    if (code != kStatusOk) return code;
    seconds[2] = lap(&mark);
    code = resetCommunityCounters(app);
    if (code != kStatusOk) return code;
    seconds[3] = lap(&mark);
    for (int phase = 0; phase < 4; ++phase) times[kTaskUpdateLabels + phase] += seconds[phase];

    const int32_t k = s.lp_loop;
    if (o.print_level >= 2)
      postNote(record, role, kLevelTableRow, HostCode{kMessageEngineLpRow}, k, ch, mark - start);
    if (o.debug_level > 0)
      printLine(record, role, app->journal, u"%d %.3lf %.3lf %.3lf %.3lf", int64_t{k}, seconds[0], seconds[1],
                seconds[2], seconds[3]);
    const LpStopDecision decision = rule.after_loop(k, ch);
    if (decision.limit_with_changes) postNote(record, role, kLevelWarning, HostCode{kMessageEngineLoopLimit});
    s.lp_loop = k + 1;
    if (decision.stop) break;
  }
  const LpFinish finish = lpFinish(ch, app->nodes, s.lp_loop, o.pass_limit);
  app->second_phase = finish.second_phase;
  if (finish.stopped_early) postNote(record, role, kLevelWarning, HostCode{kMessageEngineStoppedEarly});
  return kStatusOk;
}
