/*
 * Repeats local moving, component split and aggregation for each resolution and turns the saved
 * passes into one solution level. Two run states take turns: aggregate builds the next problem in
 * the spare and swaps the pointers, so a reference into current_ must not be kept across it.
 * history_ is restarted for each resolution and collects its passes until the level is written.
 */
#include "community/multilevel/comm_main.h"

#include <utility>

#include "community/comm_messages.h"
#include "community/multilevel/community_links.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/components.h"
#include "community/multilevel/first_phase.h"
#include "community/multilevel/level_figures.h"
#include "community/multilevel/light_links.h"
#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/multilevel_frame.h"
#include "community/multilevel/next_level.h"
#include "community/multilevel/pass_history.h"
#include "community/multilevel/second_phase.h"
#include "host/status.h"

namespace {

constexpr int32_t kPrintNoGain = 9999;
constexpr char16_t kInitialText[] = u"initial modularity: %lf";
constexpr char16_t kNoGainText[] = u"app->gain = 0 break";
constexpr char16_t kSaveFailedText[] = u"saveTmpSolution status != 0";
constexpr char16_t kSecondPhaseFailedText[] = u"secondPhase status != 0";

class MultilevelRun : public MultilevelFrame {
 public:
  using MultilevelFrame::MultilevelFrame;

  int32_t run() {
    int32_t code = removeSmallWeightLinks(current_);
    if (code != kStatusOk) return code;
    // Done once, ahead of the resolution loop; later resolutions start from the problem the
    // previous one left in current_.
    CommunityRecords_Singletons(current_);
    code = initLevelResults(solution_, current_->nodes, current_->options.resolution_count,
                            current_->options.resolutions);
    if (code == kStatusOk) code = PassHistory_Create(pool_, current_->options.pass_limit, &history_);
    if (code != kStatusOk) return code;
    current_->modularity = CommApp_InitialModularity(current_);
    Multilevel_Debug(current_, kInitialText, current_->modularity);
    const int32_t resolutions = current_->options.resolution_count;
    for (int32_t n = 0; n < resolutions; ++n) {
      code = solve_resolution(n + 1 < resolutions);
      if (code != kStatusOk) return code;
    }
    return kStatusOk;
  }

 private:
  int32_t solve_resolution(bool another_follows) {
    const int32_t level = current_->resolution_index;
    const double resolution = current_->options.resolutions[level];
    Multilevel_Note(current_, kLevelNote, kMessageMultilevelResolution, resolution);
    current_->pass = 0;
    PassHistory_Restart(&history_);
    bool last_pass_dropped = false;
    for (;;) {
      Multilevel_Note(current_, kLevelNote, kMessageMultilevelPass, int64_t{current_->pass} + 1);
      int32_t code = firstPhase(current_);
      if (code == kStatusOk) code = findConnectComponents(current_);
      if (code == kStatusOk) code = NextLevel_Create(current_, &record_);
      double modularity = 0.0;
      if (code == kStatusOk) code = passModularity(current_, resolution, &modularity);
      if (code != kStatusOk) return code;
      // Saved before the gain is known, so the branch for a pass without gain has to take it back.
      code = saveTmpSolution(&history_, current_->pass, current_, &record_, modularity);
      if (code != kStatusOk) {
        Multilevel_FailureText(current_, kSaveFailedText);
        return code;
      }
      if (current_->improved == 0) {
        if (current_->options.print_level == kPrintNoGain && current_->nested == 0)
          Multilevel_Text(current_, true, kNoGainText);
        // After a dropped pass the level ends with the pass before it, whose communities aggregate
        // has already made the current nodes. If the third pass gains nothing, the current problem
        // is the one built from the second. With a single saved pass no aggregation has happened
        // in this resolution, so the flag stays false and the step after the loop may still be
        // needed.
        last_pass_dropped = history_.saved > 1;
        PassHistory_DropLast(&history_);
        break;
      }
      // The count is raised before the test and the loop left before aggregating: with a limit of
      // 3, three passes run with two aggregations between them, and the third pass's communities
      // are not yet nodes.
      if (++current_->pass >= current_->options.pass_limit) {
        Multilevel_Warn(current_, kLevelWarning, kMessagePassLimit);
        break;
      }
      code = aggregate();
      if (code != kStatusOk) return code;
    }
    // The stored communities become the current problem's nodes when what
    // follows reads them: the next resolution's level, or the community links.
    const bool links_asked = current_->options.community_links != 0;
    // With as many new nodes as current ones no communities were merged, so aggregating would not
    // shrink the problem.
    if (!last_pass_dropped && (another_follows || links_asked) && record_.new_nodes < current_->nodes) {
      const int32_t code = aggregate();
      if (code != kStatusOk) return code;
    }
    // aggregate reads the record, so it is released after the last possible call.
    NextLevel_Destroy(&record_);
    int32_t code = PassHistory_WriteLevel(&history_, solution_, level);
    if (code == kStatusOk && links_asked) code = CommunityLinks_Write(current_, solution_, level);
    if (code != kStatusOk) return code;
    // Raised once the level and any links asked for are complete, so a failing step leaves the
    // count at the finished levels.
    solution_->levels = level + 1;
    // Comes after any swap, so the state that the next solve_resolution reads carries the new
    // index.
    ++current_->resolution_index;
    return kStatusOk;
  }

  // The next problem in the spare, which becomes the current one.
  int32_t aggregate() {
    const int32_t code = secondPhase(current_, &record_, spare_);
    if (code != kStatusOk) {
      Multilevel_FailureText(current_, kSecondPhaseFailedText);
      return code;
    }
    // Swapped on success alone; after a failure current_ still points at the problem that was
    // being solved.
    std::swap(current_, spare_);
    return kStatusOk;
  }

};

}  // namespace

int32_t commMain(CommApp* app, CommSolution* solution) {
  return Multilevel_Run<MultilevelRun>(app, solution, "commMain");
}
