/*
 * Times a grid split and reports it from the general alone; the start value returned by the first
 * function must be passed to the second.
 */
#include "commlib/components/grid_split_report.h"

#include "commlib/base/engine_messages.h"
#include "commlib/relay/relay.h"
#include "core/util/clock.h"

double noteGridSplitStart(const CommApp* app) {
  if (app->role == kRoleGeneral && app->options.print_level > 1)
    postNote(app->engine, app->role, kLevelNote, HostCode{kMessageEngineComponents});
  return Clock_Seconds(nullptr);
}

void reportGridSplitEnd(CommApp* app, double start) {
  if (app->role != kRoleGeneral) return;
  const double seconds = Clock_Seconds(nullptr) - start;
  // Added rather than assigned, so the times of repeated splits accumulate.
  app->task_times[kTaskComponents] += seconds;
  if (app->options.debug_level > 0) {
    printLine(app->engine, app->role, app->journal, u"connComp found %d communities", int64_t{app->community_count});
    printLine(app->engine, app->role, app->journal, u"connComp time %.3lf", seconds);
  }
}
