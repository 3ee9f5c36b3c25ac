// What every multi-level solve holds: the current problem and a spare for
// the next one, the pass history and the next-level record, all freed when
// the solve ends. Multilevel_Run makes the spare in a pool of its own.
#pragma once

#include <cstdint>

#include "community/multilevel/community_records.h"
#include "community/multilevel/next_level.h"
#include "community/multilevel/pass_history.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

class MultilevelFrame {
 public:
  MultilevelFrame(CommApp* app, CommApp* spare, CommSolution* solution, HostPool* pool)
      : current_(app), spare_(spare), solution_(solution), pool_(pool) {}
  MultilevelFrame(const MultilevelFrame&) = delete;
  MultilevelFrame& operator=(const MultilevelFrame&) = delete;
  ~MultilevelFrame() {
    NextLevel_Destroy(&record_);
    CommApp_FreeMemory(spare_);
    CommApp_FreeMemory(current_);
  }

 protected:
  CommApp* current_;
  CommApp* spare_;
  CommSolution* solution_;
  HostPool* pool_;
  PassHistory history_{};
  NextLevelRecord record_{};
};

// Runs Solve (a MultilevelFrame with run()) on app; app is freed on every path.
template <typename Solve>
int32_t Multilevel_Run(CommApp* app, CommSolution* solution, const char* pool_name) {
  // The pass history has room for option 104 passes, and the first pass is always saved.
  if (app->options.pass_limit < 1) {
    CommApp_FreeMemory(app);
    return kStatusBadArgument;
  }
  HostPoolGuard pool(pool_name);
  CommApp* spare = nullptr;
  if (!pool || !pool_array(pool.get(), 1, true, &spare)) {
    CommApp_FreeMemory(app);
    return kStatusOutOfMemory;
  }
  Solve solve(app, spare, solution, pool.get());
  return solve.run();
}
