/*
 * Sorts the communities of a solved problem into those that are final and those that must be
 * solved again. A Reduction copies level 0 out of the solution, estimates diameters when a limit
 * is set, hands out final numbers, and passes the links of each remaining community to commSolve
 * as a nested problem. Nested solves write into the same solution object, so what lasts of them is
 * the shared final_numbers and final_count. The setup has to come first, because later steps work
 * on its copies while the solution's level memory is dropped on the way.
 */
#include "community/solve/reduce_comm_size.h"

#include "community/multilevel/multilevel_report.h"
#include "community/reduce/community_finality.h"
#include "community/reduce/community_link_runs.h"
#include "community/reduce/diameter_estimates.h"
#include "community/reduce/local_numbering.h"
#include "community/reduce/page_links.h"
#include "community/reduce/run_lists.h"
#include "community/solution_memory.h"
#include "community/solve/comm_solve.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr uint32_t kMessageReductionStart = 0x82fff334u;  // level 2
constexpr uint32_t kMessageDiameterAboveLimit = 0x82fff327u;  // level 3
constexpr uint32_t kMessageProgressHeader = 0x82fff335u;
constexpr uint32_t kMessageProgressRow = 0x82fff336u;  // community, nodes, links

// One reduction: its work memory, the problem's links and level 0.
class Reduction {
 public:
  Reduction(CommApp* app, CommSolution* solution, int32_t* top_numbers, bool top, int32_t top_nodes,
            int32_t* final_count, int32_t* final_numbers)
      : app_(app),
        solution_(solution),
        top_numbers_(top_numbers),
        top_(top),
        top_nodes_(top_nodes),
        final_count_(final_count),
        final_numbers_(final_numbers),
        pool_("reduceCommSize") {}

  int32_t run(int32_t* from, int32_t* to, double* weights, int32_t nodes, int64_t links) {
    const CommLimits limits{app_->options.size_limit, app_->options.diameter_limit,
                            app_->options.limit_combination};
    int32_t code = set_up(from, to, weights, nodes, links);
    if (code != kStatusOk) return code;
    if (top_ && app_->options.print_level > 1)
      Settings_Report(app_->settings, kLevelNote, HostCode(kMessageReductionStart));
    if (limits.diameter != 0) {
      const LevelCommunities level{community_, sizes_, communities_};
      code = DiameterEstimates_Compute(app_, links_, level, limits.diameter, pool_.get(), &runs_, &numbering_,
                                       local_of_, estimates_);
      if (code == kStatusInterrupted) {
        solution_->status = kStatusInterrupted;
        return kStatusOk;
      }
      if (code != kStatusOk) return code;
    }
    decide(limits);
    // A single community means the solve found no split, and posing the same problem again could
    // go on without end. It is kept whole, and a measured diameter above the limit only gives a
    // warning.
    if (communities_ == 1) {
      if (limits.diameter != 0 && estimates_[0] > limits.diameter &&
          DiameterEstimate_IsMeasured(sizes_[0], limits.diameter))
        Settings_Report(app_->settings, kLevelWarning, HostCode(kMessageDiameterAboveLimit));
      freeSolutionMemory(solution_);
    } else {
      code = solve_again();
      if (code == kStatusInterrupted) {
        solution_->status = kStatusInterrupted;
        return kStatusOk;
      }
      if (code != kStatusOk) return code;
    }
    return top_ ? store_final_level() : kStatusOk;
  }

 private:
  // A nested problem counts its nodes from 0, while final_numbers_ is indexed by top-level nodes.
  // With top_numbers_ {4, 9}, node 1 leads to entry 9.
  int32_t top_of(int32_t v) const { return top_numbers_ != nullptr ? top_numbers_[v] : v; }

  int32_t set_up(int32_t* from, int32_t* to, double* weights, int32_t nodes, int64_t links) {
    if (solution_->levels < 1 || solution_->community_numbers == nullptr ||
        solution_->community_numbers[0] == nullptr || solution_->communities == nullptr)
      return kStatusBadArgument;
    nodes_ = nodes;
    communities_ = solution_->communities[0];
    // Only the top level reads pages, since nested solves are given arrays and no page file. The
    // pages list a link at both ends, so 12 counted links make 6 records.
    const bool paged = top_ && app_->file_mode != 0;
    const int64_t records = paged ? links / 2 : links;
    if (!pool_) return kStatusOutOfMemory;
    int32_t code = numbering_.create();
    if (code != kStatusOk) return code;
    if (!pool_array(pool_.get(), nodes, true, &local_of_) || !pool_array(pool_.get(), nodes, false, &community_) ||
        !pool_array(pool_.get(), communities_, true, &sizes_) ||
        !pool_array(pool_.get(), communities_, false, &final_of_) ||
        !pool_array(pool_.get(), communities_, true, &estimates_))
      return kStatusOutOfMemory;
    // The copy lies in this object's pool and does not depend on the solution's memory, which
    // solve_again frees before each nested solve. The range check must precede the use of the
    // number as an index into sizes_.
    const int32_t* level = solution_->community_numbers[0];
    for (int32_t v = 0; v < nodes; ++v) {
      if (level[v] < 0 || level[v] >= communities_) return kStatusBadArgument;
      community_[v] = level[v];
      ++sizes_[level[v]];
    }
    links_ = ProblemLinks{from, to, weights, links};
    // The pages leave self-links out: as many records as links read.
    if (paged) code = PageLinks_Read(app_->link_page_file, nodes, records, pool_.get(), &links_);
    return code == kStatusOk ? runs_.allocate(pool_.get(), links_.count) : code;
  }

  // Final numbers in ascending community order, given to the members too.
  void decide(const CommLimits& limits) {
    // With the counter at 5 and communities 0 and 2 of three final, final_of_ becomes {5, -1, 6}
    // and the counter 7. Nested solves go on from the same counter, so no number is handed out
    // twice.
    for (int32_t k = 0; k < communities_; ++k) {
      final_of_[k] = -1;
      if (Community_IsFinal(limits, communities_, sizes_[k], estimates_[k])) final_of_[k] = (*final_count_)++;
    }
    for (int32_t v = 0; v < nodes_; ++v)
      if (final_of_[community_[v]] >= 0) final_numbers_[top_of(v)] = final_of_[community_[v]];
  }

  // Each community that is not final, solved again as a nested problem.
  int32_t solve_again() {
    // The predicate picks the communities that decide left at -1. The longest run sizes one set of
    // link buffers, which the nested problems reuse in turn.
    const int64_t longest = runs_.group(links_.from, links_.to, community_, [&](int32_t k) { return final_of_[k] < 0; });
    const bool progress = top_ && app_->options.print_level > 2;
    if (progress && longest > 0) Settings_Report(app_->settings, kLevelTableHeader, HostCode(kMessageProgressHeader));
    RunLists lists{};
    if (!pool_array(pool_.get(), longest, false, &lists.from) || !pool_array(pool_.get(), longest, false, &lists.to) ||
        !pool_array(pool_.get(), nodes_, false, &lists.top_of_local) ||
        (app_->has_weights != 0 && !pool_array(pool_.get(), longest, false, &lists.weights)))
      return kStatusOutOfMemory;
    return runs_.for_each_run([&](int32_t k, const CommunityLinkRecord* records, int64_t count) {
      int32_t code = RunLists_Fill(links_, records, count, &numbering_, local_of_, top_numbers_, &lists);
      // The node count has to be read before the clear, which readies the numbering for the next
      // run.
      const int32_t nodes = numbering_.count();
      if (code == kStatusOk) code = numbering_.clear();
      if (code != kStatusOk) return code;
      if (progress)
        Settings_Report(app_->settings, kLevelTableRow, HostCode(kMessageProgressRow), int64_t{k}, int64_t{nodes},
                        count);
      // The level of the previous solve is given up here; what matters of it already stands in
      // final_numbers_.
      freeSolutionMemory(solution_);
      createSolutionMemory(solution_);
      if (solution_->level_pool == nullptr) return kStatusOutOfMemory;
      // RunLists_Fill was given this problem's own top_numbers_, so top_of_local leads straight to
      // top-level nodes however deep the nesting goes.
      code = commSolve(app_->settings, app_->darse, app_->hobrint, lists.from, lists.to, lists.weights,
                       lists.top_of_local, nodes, count, solution_, &app_->options, nullptr, 0, 1, top_nodes_,
                       final_count_, final_numbers_);
      // commSolve reports an interruption as a status with code 0. It becomes a code here to get
      // out of the loop over the runs, and run turns it back into a status.
      if (code == kStatusOk && solution_->status == kStatusInterrupted) return kStatusInterrupted;
      return code;
    });
  }

  // One level: every node's final community, the nodes left without one
  // numbered last in node order. It carries the resolution the run solved
  // at, whatever level record the last nested solve left.
  int32_t store_final_level() {
    const double resolution = app_->options.resolutions[0];
    // The level memory may be gone, since run frees it for a problem of one community; a single
    // level is then set up before index 0 is written.
    if (solution_->level_pool == nullptr || solution_->community_numbers == nullptr ||
        solution_->resolutions == nullptr) {
      createSolutionMemory(solution_);
      const int32_t code = initSingleLevelResults(solution_, nodes_, resolution);
      if (code != kStatusOk) return code;
    }
    solution_->resolutions[0] = resolution;
    // This has to precede the allocation and the stored community count, which both read
    // *final_count_. With the count at 4 and nodes 2 and 7 still negative, they get 4 and 5, and
    // the level holds 6 communities.
    for (int32_t v = 0; v < nodes_; ++v)
      if (final_numbers_[v] < 0) final_numbers_[v] = (*final_count_)++;
    // Fresh arrays are needed because those in place may come from a nested solve over only part
    // of the nodes. They are taken from level_pool, as pool_ ends with this object.
    int32_t* numbers = nullptr;
    int32_t* sizes = nullptr;
    if (!pool_array(solution_->level_pool, nodes_, false, &numbers) ||
        !pool_array(solution_->level_pool, int64_t{*final_count_} + 1, true, &sizes))
      return kStatusOutOfMemory;
    for (int32_t v = 0; v < nodes_; ++v) numbers[v] = final_numbers_[v];
    solution_->community_numbers[0] = numbers;
    solution_->community_sizes[0] = sizes;
    solution_->communities[0] = *final_count_;
    solution_->levels = 1;
    solution_->nodes = nodes_;
    Multilevel_Debug(app_, u" ---- finalCommId: %d ----", int64_t{*final_count_});
    return kStatusOk;
  }

  CommApp* app_;
  CommSolution* solution_;
  int32_t* top_numbers_;
  bool top_;
  int32_t top_nodes_;
  int32_t* final_count_;
  int32_t* final_numbers_;
  HostPoolGuard pool_;
  LocalNumbering numbering_;
  CommunityLinkRuns runs_;
  ProblemLinks links_{};
  int32_t nodes_ = 0;
  int32_t communities_ = 0;
  int32_t* local_of_ = nullptr;
  int32_t* community_ = nullptr;
  int32_t* sizes_ = nullptr;
  int32_t* final_of_ = nullptr;
  int32_t* estimates_ = nullptr;
};

}  // namespace

int32_t reduceCommSize(CommApp* app, int32_t* from, int32_t* to, double* weights, int32_t* top_numbers,
                       int32_t nodes, int64_t links, CommSolution* solution, int32_t top_level, int32_t top_nodes,
                       int32_t* final_count, int32_t* final_numbers) {
  if (app == nullptr || solution == nullptr || final_count == nullptr || final_numbers == nullptr || nodes < 0)
    return kStatusBadArgument;
  Reduction reduction(app, solution, top_numbers, top_level != 0, top_nodes, final_count, final_numbers);
  const int32_t code = reduction.run(from, to, weights, nodes, links);
  // A sub-problem's numbering is never to be read as the result.
  if (top_level != 0 && (code != kStatusOk || solution->status == kStatusInterrupted)) {
    freeSolutionMemory(solution);
    solution->levels = 0;
  }
  return code;
}
