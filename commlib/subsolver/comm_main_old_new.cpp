/*
 * Alternates local moving, component split and aggregation between two states, current_ and
 * spare_, until a pass stops improving modularity or the pass limit is reached. Each pass is saved
 * in the history before the aggregation, which frees the level it came from. When a resolution
 * ends, the history is written out as one level of the solution. The first failing status ends the
 * run.
 */
#include "commlib/subsolver/comm_main_old_new.h"

#include <utility>

#include "commlib/subsolver/sub_components.h"
#include "commlib/subsolver/sub_local_moving.h"
#include "commlib/subsolver/sub_second_phase.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/level_figures.h"
#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/multilevel_frame.h"
#include "community/multilevel/next_level.h"
#include "community/multilevel/pass_history.h"
#include "host/status.h"

namespace {

constexpr char16_t kFirstPhaseFailedText[] = u"firstPhase status != 0";
constexpr char16_t kSaveFailedText[] = u"saveTmpSolution status != 0";
constexpr char16_t kSecondPhaseFailedText[] = u"secondPhase status != 0";

class SubMultilevel : public MultilevelFrame {
 public:
  using MultilevelFrame::MultilevelFrame;

  int32_t run() {
    CommunityRecords_Singletons(current_);
    const CommOptions& options = current_->options;
    int32_t code = initLevelResults(solution_, current_->nodes, options.resolution_count, options.resolutions);
    solution_->levels = options.resolution_count;
    if (code == kStatusOk) code = PassHistory_Create(pool_, current_->options.pass_limit, &history_);
    if (code != kStatusOk) return code;
    current_->modularity = CommApp_InitialModularity(current_);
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
      // Moving a node away can leave its old community in unconnected parts, so the split follows
      // each round of moves.
      SubSolver_SplitComponents(current_);
      int32_t code = NextLevel_Create(current_, &record_);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kFirstPhaseFailedText);
        return code;
      }
      double modularity = 0.0;
      code = passModularity(current_, resolution, &modularity);
      if (code == kStatusOk) code = saveTmpSolution(&history_, current_->pass, current_, &record_, modularity);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kSaveFailedText);
        return code;
      }
      if (current_->improved == 0) {
        // A pass without improvement is taken out again before the level is written.
        PassHistory_DropLast(&history_);
        break;
      }
      // With a limit of 1 the count reaches 1 here and the loop ends without aggregating.
      if (++current_->pass >= current_->options.pass_limit) break;
      code = SubSolver_SecondPhase(current_, &record_, spare_);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kSecondPhaseFailedText);
        return code;
      }
      // The new level becomes current, and the state just emptied is reused for the next
      // aggregation.
      std::swap(current_, spare_);
    }
    // Both breaks leave the record of the last pass alive; after an aggregation the second phase
    // has already destroyed it.
    NextLevel_Destroy(&record_);
    const int32_t code = PassHistory_WriteLevel(&history_, solution_, level);
    if (code != kStatusOk) return code;
    ++current_->resolution_index;
    return kStatusOk;
  }

};

}  // namespace

int32_t commMainOld_new(CommApp* app, CommSolution* solution) {
  return Multilevel_Run<SubMultilevel>(app, solution, "commMainOld_new");
}
