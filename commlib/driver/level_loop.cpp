/*
 * Runs one level for each resolution in the order of the options and stops at the first code that
 * is not ok. Within a level, labels are propagated, split into components and measured, merged and
 * measured again if a second phase is set, then refined and stored. The steps hand their results
 * on through the shared run state, so each relies on those before it.
 */
#include "commlib/driver/level_loop.h"

#include "commlib/base/engine_messages.h"
#include "commlib/base/engine_phases.h"
#include "commlib/base/grid_calls.h"
#include "commlib/components/compute_q.h"
#include "commlib/components/conn_comp_grid_unions.h"
#include "commlib/components/conn_comp_local.h"
#include "commlib/driver/level_outputs.h"
#include "commlib/driver/refine_level.h"
#include "commlib/merge/grid_second_phase.h"
#include "commlib/merge/second_phase.h"
#include "commlib/propagation/level_start.h"
#include "commlib/propagation/lp_iterate.h"
#include "commlib/relay/relay.h"
#include "commlib/results/level_store.h"
#include "commlib/results/memory_figures.h"
#include "core/util/clock.h"
#include "host/status.h"

namespace {

bool grid_role(const CommApp* app) { return app->role == kRoleGeneral || app->role == kRoleCaptain; }
// Notes and debug lines come from the process that decides, not from every captain.
bool deciding_role(const CommApp* app) { return app->role == kRoleGeneral || app->role == kRoleSoloist; }

// Modularity is computed only on a successful split, yet both phases are marked either way, so a
// phase listener gets the same sequence on failure.
int32_t split_and_measure(CommApp* app, HostPool* pool) {
  int32_t code = grid_role(app) ? connCompGridUnions(app, pool) : connCompLocal(app, pool);
  markEnginePhase(app, kPhaseComponents);
  if (code == kStatusOk) code = computeQ(app, app->role, pool);
  markEnginePhase(app, kPhaseModularity);
  return code;
}

int32_t run_level(CommApp* app, CommSolution* solution, HostPool* pool, bool last_level) {
  CommEngineInterface* record = app->engine;
  const int32_t role = app->role;
  const CommOptions& o = app->options;
  int32_t code = startLabelLevel(app, pool);
  markEnginePhase(app, kPhaseLevelStart);
  if (code == kStatusOk) code = lpIterate(pool, app);
  // Called even when the start or the iteration failed, so the level's propagation is ended on
  // every path; the code is looked at only afterwards.
  endLabelLevel(app, pool);
  if (code == kStatusOk) code = split_and_measure(app, pool);
  if (code != kStatusOk) return code;
  const bool deciding = deciding_role(app);
  if (deciding && o.debug_level > 0) {
    printLine(record, role, app->journal, u"the largest community contains %d nodes",
              int64_t{app->largest_community});
    postNote(record, role, kLevelNote, HostCode{kMessageEngineModularity}, app->modularity);
  }
  // Done by every grid process, not just the deciding one, because a broadcast needs all of them
  // to take part.
  if (grid_role(app)) {
    code = grid_broadcast(app->community_sizes, app->community_count);
    if (code != kStatusOk) return code;
  }
  if (app->second_phase != 0) {
    if (deciding && o.print_level >= 2) postNote(record, role, kLevelNote, HostCode{kMessageEngineSecondPhase});
    const double start = Clock_Seconds(nullptr);
    code = grid_role(app) ? gridSecondPhase(app) : secondPhase(app, role, record);
    if (code != kStatusOk) return code;
    if (deciding && o.debug_level > 0)
      printLine(record, role, app->journal, u"secondPhase time %.3lf", Clock_Seconds(nullptr) - start);
    // The merge can change the communities, so components and modularity from before it no longer
    // hold. Without this the notes below would report old figures.
    code = split_and_measure(app, pool);
    if (code != kStatusOk) return code;
  }
  if (deciding && o.print_level >= 2) {
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLargestAfterMerge}, app->largest_community);
    postNote(record, role, kLevelNote, HostCode{kMessageEngineModularity}, app->modularity);
  }
  code = refineLevel(app, pool, last_level);
  markEnginePhase(app, kPhaseRefinement);
  if (code != kStatusOk) return code;
  // Set before the save, which is handed the solution. If a later step fails, gridCommMain
  // replaces the 0 with 7 or -2 as the run ends.
  solution->status = 0;
  if (grid_role(app) && o.print_level > 0) {
    code = recordMemoryFigures(solution);
    if (code != kStatusOk) return code;
  }
  void* table = nullptr;
  code = saveLevelSolution(record, role, nullptr, app, &o, solution, &table);
  if (code == kStatusOk) code = buildLevelOutputs(app, solution);
  markEnginePhase(app, kPhaseLevelOutput);
  return code;
}

}  // namespace

int32_t runLevels(CommApp* app, CommSolution* solution, void*) {
  HostPool* pool = app->engine_state.work_pool;
  for (int32_t k = 0; k < app->options.resolution_count; ++k) {
    app->resolution_index = k;
    // A resolution is read in the host's weight unit: divided like the weights.
    app->current_resolution = app->options.resolutions[k] / app->engine_state.mean_link_weight;
    // The last argument is true for the final resolution only: with three of them, at k = 2.
    const int32_t code = run_level(app, solution, pool, k + 1 == app->options.resolution_count);
    if (code != kStatusOk) return code;
  }
  return kStatusOk;
}
