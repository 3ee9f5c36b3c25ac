#include "commlib/subsolver/comm_main_old_new.h"

#include <utility>

#include "commlib/subsolver/sub_components.h"
#include "commlib/subsolver/sub_local_moving.h"
#include "commlib/subsolver/sub_second_phase.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/next_level.h"
#include "community/multilevel/pass_history.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr char16_t kFirstPhaseFailedText[] = u"firstPhase status != 0";
constexpr char16_t kSaveFailedText[] = u"saveTmpSolution status != 0";
constexpr char16_t kSecondPhaseFailedText[] = u"secondPhase status != 0";

// The solution's slots for option 248 levels and a copy of the resolutions;
// of the per-level arrays only the community counts start at 0.
int32_t set_up_levels(const CommApp* app, CommSolution* solution) {
  HostPool* pool = solution->level_pool;
  const int32_t count = app->options.resolution_count;
  solution->levels = count;
  solution->nodes = app->nodes;
  solution->community_link_total = 0;
  if (pool == nullptr || !pool_array(pool, count, false, &solution->resolutions) ||
      !pool_array(pool, count, false, &solution->community_numbers) ||
      !pool_array(pool, count, false, &solution->community_sizes) ||
      !pool_array(pool, count, false, &solution->modularity) ||
      !pool_array(pool, count, true, &solution->communities) ||
      !pool_array(pool, count, false, &solution->community_link_counts) ||
      !pool_array(pool, count, false, &solution->community_link_from) ||
      !pool_array(pool, count, false, &solution->community_link_to) ||
      !pool_array(pool, count, false, &solution->community_link_weights))
    return kStatusOutOfMemory;
  for (int32_t r = 0; r < count; ++r) solution->resolutions[r] = app->options.resolutions[r];
  return kStatusOk;
}

double initial_modularity(const CommApp* app) {
  const double m = app->total_weight;
  if (!(m > 0.0)) return 0.0;
  double squares = 0.0;
  for (int32_t c = 0; c < app->nodes; ++c)
    squares += app->community_records[c].total_degree * app->community_records[c].total_degree;
  return -app->options.resolutions[app->resolution_index] * squares / (m * m);
}

// Q at resolution 1.0 exactly, else the modularity at resolution 1 of the communities in use.
int32_t pass_modularity(const CommApp* app, double resolution, double* modularity) {
  *modularity = app->modularity;
  if (resolution == 1.0) return kStatusOk;
  HostPoolGuard pool("computeQ");
  if (!pool) return kStatusOutOfMemory;
  uint8_t* in_use = nullptr;
  if (!pool_array(pool.get(), app->nodes, true, &in_use)) return kStatusOutOfMemory;
  for (int32_t i = 0; i < app->nodes; ++i) in_use[app->node_records[i].community] = 1;
  *modularity = CommunityRecords_Modularity(app, in_use);
  return kStatusOk;
}

class SubMultilevel {
 public:
  SubMultilevel(CommApp* app, CommApp* spare, CommSolution* solution, HostPool* pool)
      : current_(app), spare_(spare), solution_(solution), pool_(pool) {}
  ~SubMultilevel() {
    NextLevel_Destroy(&record_);
    CommApp_FreeMemory(spare_);
    CommApp_FreeMemory(current_);
  }

  int32_t run() {
    CommunityRecords_Singletons(current_);
    int32_t code = set_up_levels(current_, solution_);
    if (code == kStatusOk) code = PassHistory_Create(pool_, current_->options.pass_limit, &history_);
    if (code != kStatusOk) return code;
    current_->modularity = initial_modularity(current_);
    for (int32_t n = 0; n < current_->options.resolution_count; ++n) {
      code = solve_resolution();
      if (code != kStatusOk) return code;
    }
    return kStatusOk;
  }

 private:
  int32_t solve_resolution() {
    const int32_t level = current_->resolution_index;
    const double resolution = current_->options.resolutions[level];
    current_->pass = 0;
    PassHistory_Restart(&history_);
    for (;;) {
      SubSolver_LocalMoving(current_);
      SubSolver_SplitComponents(current_);
      int32_t code = NextLevel_Create(current_, &record_);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kFirstPhaseFailedText);
        return code;
      }
      double modularity = 0.0;
      code = pass_modularity(current_, resolution, &modularity);
      if (code == kStatusOk) code = saveTmpSolution(&history_, current_->pass, current_, &record_, modularity);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kSaveFailedText);
        return code;
      }
      if (current_->improved == 0) {
        PassHistory_DropLast(&history_);
        break;
      }
      if (++current_->pass >= current_->options.pass_limit) break;
      code = SubSolver_SecondPhase(current_, &record_, spare_);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kSecondPhaseFailedText);
        return code;
      }
      std::swap(current_, spare_);
    }
    NextLevel_Destroy(&record_);
    const int32_t code = PassHistory_WriteLevel(&history_, solution_, level);
    if (code != kStatusOk) return code;
    ++current_->resolution_index;
    return kStatusOk;
  }

  CommApp* current_;
  CommApp* spare_;
  CommSolution* solution_;
  HostPool* pool_;
  PassHistory history_{};
  NextLevelRecord record_{};
};

}  // namespace

int32_t commMainOld_new(CommApp* app, CommSolution* solution) {
  // The pass history has room for option 104 passes, and the first pass is always saved.
  if (app->options.pass_limit < 1) {
    CommApp_FreeMemory(app);
    return kStatusBadArgument;
  }
  HostPoolGuard pool("commMainOld_new");
  CommApp* spare = nullptr;
  if (!pool || !pool_array(pool.get(), 1, true, &spare)) {
    CommApp_FreeMemory(app);
    return kStatusOutOfMemory;
  }
  SubMultilevel run(app, spare, solution, pool.get());
  return run.run();
}
