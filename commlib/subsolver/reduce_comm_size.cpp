/*
 * Solves one sub-problem and then recurses into the communities that are still too large.
 * SubSolver_SolveOn builds the state, runs the multi-level solve and, when a limit is set, calls
 * reduceCommSize, which numbers the final communities and gives the others to NestedSolves. That
 * class cuts out each community's internal links and calls SubSolver_SolveOn again. All depths
 * share one solution and one counter, so level 0 is copied before the first nested solve
 * overwrites it, and final numbers are given out before going deeper.
 */
#include "commlib/subsolver/reduce_comm_size.h"

#include "commlib/subsolver/comm_main_old_new.h"
#include "commlib/subsolver/sub_adjacency.h"
#include "community/solution_memory.h"
#include "community/state/pool_array.h"
#include "core/util/quick_sort_scheme.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// Level 0 of the solution, copied: the level pool is made anew before each nested solve.
struct Level {
  int32_t count = 0;
  int32_t* community = nullptr;  // per local node
  int32_t* sizes = nullptr;      // per community
  int32_t* final_number = nullptr;  // per community, -1 when it is solved again
};

bool copy_level(HostPool* pool, const CommSolution* solution, int32_t nodes, Level* level) {
  level->count = solution->communities[0];
  if (!pool_array(pool, nodes, false, &level->community) || !pool_array(pool, level->count, false, &level->sizes) ||
      !pool_array(pool, level->count, false, &level->final_number))
    return false;
  for (int32_t i = 0; i < nodes; ++i) level->community[i] = solution->community_numbers[0][i];
  for (int32_t c = 0; c < level->count; ++c) level->sizes[c] = solution->community_sizes[0][c];
  return true;
}

// When the solve found several communities, a size limit of 10 without a diameter limit makes one
// of 10 nodes final and one of 11 not; with a diameter limit set, only single nodes are final by
// size.
bool is_final(const CommOptions& options, int32_t communities, int32_t size) {
  return communities == 1 || size == 1 || (options.diameter_limit == 0 && size <= options.size_limit);
}

// The cut-out sub-problems of the communities that are solved again.
class NestedSolves {
 public:
  NestedSolves(const CommApp* app, const SubProblem& problem, CommSolution* solution, const SubResult& result,
               HostPool* pool, const Level& level)
      : app_(app), problem_(problem), solution_(solution), result_(result), pool_(pool), level_(level) {}

  // Collects the internal links of the communities without a final number as pairs of community
  // and link index, sorts them by community and solves one run of equal keys after another.
  int32_t run() {
    int64_t pairs = 0;
    if (!pool_array(pool_, problem_.links, false, &pair_community_) ||
        !pool_array(pool_, problem_.links, false, &pair_link_))
      return kStatusOutOfMemory;
    for (int64_t l = 0; l < problem_.links; ++l) {
      const int32_t u = level_.community[problem_.from[l]];
      if (u != level_.community[problem_.to[l]] || level_.final_number[u] >= 0) continue;
      pair_community_[pairs] = u;
      pair_link_[pairs] = static_cast<int32_t>(l);
      ++pairs;
    }
    if (pairs == 0) return kStatusOk;
    quickSortScheme(KeyedArrays<int32_t>(pair_community_, pair_link_), pairs);
    // The longest run sizes the link buffers once, so every nested solve at this depth can reuse
    // them.
    int64_t longest = 0;
    for (int64_t s = 0, e = 0; s < pairs; s = e) {
      for (e = s; e < pairs && pair_community_[e] == pair_community_[s];) ++e;
      if (e - s > longest) longest = e - s;
    }
    if (!member_lists() || !pool_array(pool_, longest, false, &from_) || !pool_array(pool_, longest, false, &to_) ||
        !pool_array(pool_, longest, false, &weights_))
      return kStatusOutOfMemory;
    for (int64_t s = 0, e = 0; s < pairs; s = e) {
      for (e = s; e < pairs && pair_community_[e] == pair_community_[s];) ++e;
      const int32_t code = solve(pair_community_[s], s, e);
      if (code != kStatusOk) return code;
    }
    return kStatusOk;
  }

 private:
  // Each community's members in ascending local order, one block.
  bool member_lists() {
    const int32_t nodes = problem_.nodes;
    if (!pool_array(pool_, int64_t{level_.count} + 1, true, &member_start_) ||
        !pool_array(pool_, nodes, false, &members_) || !pool_array(pool_, nodes, false, &new_number_) ||
        !pool_array(pool_, nodes, false, &node_list_))
      return false;
    // Sizes 2, 3, 1 give starts 0, 2, 5, 6; the last one closes the final community's range.
    for (int32_t c = 0; c < level_.count; ++c) member_start_[c + 1] = member_start_[c] + level_.sizes[c];
    for (int32_t c = 0; c < level_.count; ++c) new_number_[c] = member_start_[c];  // fill cursors for now
    for (int32_t i = 0; i < nodes; ++i) members_[new_number_[level_.community[i]]++] = i;
    // The cursors are spent; from here on -1 means that a node has no number in the current
    // cut-out.
    for (int32_t i = 0; i < nodes; ++i) new_number_[i] = -1;
    return true;
  }

  // Community u with the pairs s to e - 1: its linked members numbered in
  // ascending local order, its links renumbered, and a nested solve.
  int32_t solve(int32_t u, int64_t s, int64_t e) {
    for (int64_t p = s; p < e; ++p) {
      const int32_t l = pair_link_[p];
      new_number_[problem_.from[l]] = 0;
      new_number_[problem_.to[l]] = 0;
    }
    int32_t count = 0;
    for (int32_t k = member_start_[u]; k < member_start_[u + 1]; ++k) {
      const int32_t i = members_[k];
      if (new_number_[i] < 0) continue;
      // If members 4, 7 and 9 are linked, they become 0, 1 and 2, and node_list_ keeps their
      // numbers in the caller's numbering.
      new_number_[i] = count;
      node_list_[count] = problem_.global_index[i];
      ++count;
    }
    for (int64_t p = s; p < e; ++p) {
      const int32_t l = pair_link_[p];
      from_[p - s] = new_number_[problem_.from[l]];
      to_[p - s] = new_number_[problem_.to[l]];
      weights_[p - s] = problem_.weights != nullptr ? problem_.weights[l] : 1.0;
    }
    // Back to -1 for the next community; both ends of every pair lie in u, so its member list
    // reaches every mark.
    for (int32_t k = member_start_[u]; k < member_start_[u + 1]; ++k) new_number_[members_[k]] = -1;
    createSolutionMemory(solution_);
    if (solution_->level_pool == nullptr) return kStatusOutOfMemory;
    solution_->status = 0;
    // A deep split nests many solves: each state lives on the heap.
    auto* nested = static_cast<CommApp*>(host_pool_alloc(pool_, sizeof(CommApp), true));
    if (nested == nullptr) return kStatusOutOfMemory;
    nested->options = app_->options;
    nested->settings = app_->settings;
    nested->ferqon = app_->ferqon;
    nested->nested = 1;
    // Deeper reductions take their buffers from their own pools, so these arrays stay unchanged
    // until the call returns.
    const SubProblem cut{from_, to_, weights_, node_list_, count, e - s};
    const int32_t code = SubSolver_SolveOn(nested, cut, solution_, result_);
    host_pool_free(pool_, nested);
    return code;
  }

  const CommApp* app_;
  const SubProblem& problem_;
  CommSolution* solution_;
  const SubResult& result_;
  HostPool* pool_;
  const Level& level_;
  int32_t* pair_community_ = nullptr;
  int32_t* pair_link_ = nullptr;
  int32_t* member_start_ = nullptr;
  int32_t* members_ = nullptr;
  int32_t* new_number_ = nullptr;
  int32_t* node_list_ = nullptr;
  int32_t* from_ = nullptr;
  int32_t* to_ = nullptr;
  double* weights_ = nullptr;
};

}  // namespace

int32_t reduceCommSize(const CommApp* app, const SubProblem& problem, CommSolution* solution,
                       const SubResult& result) {
  HostPoolGuard pool("reduceCommSize");
  if (!pool) return kStatusOutOfMemory;
  Level level;
  if (!copy_level(pool.get(), solution, problem.nodes, &level)) return kStatusOutOfMemory;
  for (int32_t c = 0; c < level.count; ++c) {
    level.final_number[c] = -1;
    // With the counter at 5, a size limit of 10, no diameter limit and sizes 3, 40, 1, the numbers
    // are 5, -1, 6, and the nested solves go on from 7.
    if (is_final(app->options, level.count, level.sizes[c])) level.final_number[c] = (*result.counter)++;
  }
  for (int32_t i = 0; i < problem.nodes; ++i) {
    const int32_t number = level.final_number[level.community[i]];
    if (number >= 0) result.node_to_community[problem.global_index[i]] = number;
  }
  // A single community cannot be split further and already has its number, so the recursion ends
  // here; otherwise each cut-out has fewer nodes than this problem.
  if (level.count == 1) {
    freeSolutionMemory(solution);
    return kStatusOk;
  }
  if (problem.links == 0) return kStatusOk;
  NestedSolves nested(app, problem, solution, result, pool.get(), level);
  return nested.run();
}

int32_t SubSolver_SolveOn(CommApp* app, const SubProblem& problem, CommSolution* solution, const SubResult& result) {
  app->nodes = problem.nodes;
  app->links = problem.links;
  app->resolution_index = 0;
  int32_t code = initApp(app);
  if (code == kStatusOk)
    code = buildAdjacency(app, problem.nodes, problem.links, problem.from, problem.to, problem.weights);
  if (code == kStatusOk) code = commMainOld_new(app, solution);
  // With neither limit set, the partition stays in the solution only and no piece numbers are
  // written.
  if (code == kStatusOk && (app->options.size_limit != 0 || app->options.diameter_limit != 0))
    code = reduceCommSize(app, problem, solution, result);
  // Reached after a failure too, so a partly built state is also released.
  CommApp_FreeMemory(app);
  return code;
}
