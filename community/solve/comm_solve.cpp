/*
 * Solves one community problem: a run state is set up from the arguments, the node data are built,
 * the algorithm fills the levels, and under a size or diameter limit a reduction then works on the
 * result. Algorithm and reduction are function pointers in CommSolveSteps, and commSolve supplies
 * the library's own. The reduction can start further solves marked as nested; each has its own
 * CommApp, but they pass on the final count and numbers that the top solve set up. The state is
 * freed before the solve returns.
 */
#include "community/solve/comm_solve.h"

#include <algorithm>

#include "community/labelprop/label_propagation.h"
#include "community/multilevel/comm_main.h"
#include "community/solve/reduce_comm_size.h"
#include "community/state/populate_node_data.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kAlgorithmMultilevel = 10;
constexpr int32_t kAlgorithmLabelPropagation = 11;

// The algorithm of option 105.
int32_t run_algorithm(CommApp* app, CommSolution* solution) {
  switch (app->options.algorithm) {
    case kAlgorithmMultilevel:
      return commMain(app, solution);
    case kAlgorithmLabelPropagation:
      return labelPropagation(app, solution);
    default:
      return kStatusBadArgument;
  }
}

// Resolutions are few; an insertion sort keeps any value, NaN included, in place of a comparison sort's contract.
void sort_largest_first(double* values, int32_t count) {
  // Values 0.5, 2.0, 1.0 become 2.0, 0.5, 1.0 after i = 1 and 2.0, 1.0, 0.5 after i = 2. A
  // comparison with NaN is false, so no value moves past one.
  for (int32_t i = 1; i < count; ++i)
    for (int32_t j = i; j > 0 && values[j - 1] < values[j]; --j) std::swap(values[j - 1], values[j]);
}

// One level in which every node is its own community, at resolution 1.0 and modularity 0.
int32_t store_single_node_level(CommSolution* solution, int32_t nodes) {
  int32_t code = initSingleLevelResults(solution, nodes, 1.0);
  int32_t* numbers = nullptr;
  int32_t* sizes = nullptr;
  // Both arrays come from the solution's level pool, which owns them, so a failure of the second
  // needs no free of the first.
  if (code == kStatusOk && (!pool_array(solution->level_pool, nodes, true, &numbers) ||
                            !pool_array(solution->level_pool, nodes, true, &sizes)))
    code = kStatusOutOfMemory;
  if (code != kStatusOk) {
    solution->levels = 0;  // no level arrays in use
    return code;
  }
  for (int32_t v = 0; v < nodes; ++v) {
    numbers[v] = v;
    sizes[v] = 1;
  }
  // Attached only after both allocations have succeeded. For 3 nodes the level has numbers 0, 1,
  // 2, sizes 1, 1, 1 and 3 communities.
  solution->community_numbers[0] = numbers;
  solution->community_sizes[0] = sizes;
  solution->communities[0] = nodes;
  solution->modularity[0] = 0.0;
  return kStatusOk;
}

// With a size or diameter limit: the top level gives the reduction a final
// count of 0 and final numbers of -1 in a pool of its own; a nested solve
// passes on its caller's.
int32_t reduce(const CommSolveSteps& steps, CommApp* app, int32_t* from, int32_t* to, double* weights,
               int32_t* top_numbers, CommSolution* solution, int32_t top_nodes, int32_t* final_count,
               int32_t* final_numbers) {
  // Steps without a reduction are accepted as long as no limit is set; the lack becomes an error
  // only here, where one is needed.
  if (steps.reduce == nullptr) return kStatusBadArgument;
  // In a nested solve the caller's count and numbers go on unchanged, so that every depth works on
  // the same pair.
  if (app->top_level == 0)
    return steps.reduce(app, from, to, weights, top_numbers, app->nodes, app->links, solution, 0, top_nodes,
                        final_count, final_numbers);
  // The pool lasts only until this function returns, so whatever the reduction wants to keep of
  // the final numbers must be in the solution by then.
  HostPoolGuard pool("reduceCommSize");
  if (!pool) return kStatusOutOfMemory;
  int32_t* numbers = nullptr;
  if (!pool_array(pool.get(), app->nodes, false, &numbers)) return kStatusOutOfMemory;
  std::fill(numbers, numbers + app->nodes, -1);
  int32_t own_count = 0;
  // A top-level caller may pass a null count; the local one then takes its place, because the
  // reduction is given a count to work with either way.
  int32_t* count = final_count != nullptr ? final_count : &own_count;
  *count = 0;
  return steps.reduce(app, from, to, weights, top_numbers, app->nodes, app->links, solution, 1, top_nodes, count,
                      numbers);
}

// The problem as the solve received it. The algorithm's aggregation replaces
// it in the run state; the reduction works on it as received.
struct ReceivedProblem {
  int32_t* from;
  int32_t* to;
  double* weights;
  int32_t nodes;
  int64_t links;
  LinkPageFile* link_page_file;  // in place of the arrays when given
  int32_t max_degree;
};

// Called before initApp and, in a limited solve, again before the reduction. The in-memory values
// are written first and a page file then overrides some of them. A paged problem of 4 links
// arrives with a count of 8, and links_doubled records that each link is counted at both ends.
void set_problem(CommApp* app, const ReceivedProblem& problem) {
  app->nodes = problem.nodes;
  app->links = problem.links;
  app->from = problem.from;
  app->to = problem.to;
  app->weights = problem.weights;
  app->has_weights = problem.weights != nullptr ? 1 : 0;
  app->links_doubled = 0;
  app->file_mode = 0;
  app->link_page_file = problem.link_page_file;
  if (problem.link_page_file != nullptr) {
    app->links_doubled = 1;
    app->file_mode = 1;
    app->max_degree = problem.max_degree;
    // The weights pointer can be null on a paged run that has released its weights, so the file
    // says whether there are any.
    app->has_weights = problem.link_page_file->has_weights;
  }
}

// Steps 5 to 8 of a solve on an initialised state.
int32_t solve_state(const CommSolveSteps& steps, CommApp* app, const ReceivedProblem& problem, int32_t* top_numbers,
                    CommSolution* solution, bool limited, int32_t top_nodes, int32_t* final_count,
                    int32_t* final_numbers) {
  // Without links every node stays alone, and a limit is not applied because there is no community
  // to split.
  if (app->links <= 0) return store_single_node_level(solution, app->nodes);
  int32_t code = populateNodeData(app, app->links, problem.from, problem.to, problem.weights);
  if (code == kStatusOk) code = steps.algorithm != nullptr ? steps.algorithm(app, solution) : kStatusBadArgument;
  // Covers an interruption of the node data as well as of the algorithm. It leaves as status 7
  // with code 0, and the reduction is skipped.
  if (code == kStatusInterrupted) {
    solution->status = kStatusInterrupted;
    return kStatusOk;
  }
  if (code != kStatusOk || !limited) return code;
  // The algorithm may have left the counts of an aggregated problem in the state. If 100 nodes had
  // shrunk to 10, reduce would size the final numbers for 10 while the received arrays still name
  // nodes up to 99.
  set_problem(app, problem);
  return reduce(steps, app, problem.from, problem.to, problem.weights, top_numbers, solution, top_nodes, final_count,
                final_numbers);
}

}  // namespace

const CommSolveSteps& CommSolve_LibrarySteps() {
  // Built on the first call and shared afterwards; C++ makes the initialisation of a local static
  // thread-safe.
  static const CommSolveSteps steps{run_algorithm, reduceCommSize};
  return steps;
}

int32_t commSolve(GraphExtSettings* settings, HostExtension* darse, HostExtension* hobrint, int32_t* from,
                  int32_t* to, double* weights, int32_t* top_numbers, int32_t nodes, int64_t links,
                  CommSolution* solution, const CommOptions* options, LinkPageFile* link_page_file,
                  int32_t max_degree, int32_t nested, int32_t top_nodes, int32_t* final_count,
                  int32_t* final_numbers) {
  return commSolveWithSteps(CommSolve_LibrarySteps(), settings, darse, hobrint, from, to, weights, top_numbers, nodes,
                            links, solution, options, link_page_file, max_degree, nested, top_nodes, final_count,
                            final_numbers);
}

int32_t commSolveWithSteps(const CommSolveSteps& steps, GraphExtSettings* settings, HostExtension* darse,
                           HostExtension* hobrint, int32_t* from, int32_t* to, double* weights, int32_t* top_numbers,
                           int32_t nodes, int64_t links, CommSolution* solution, const CommOptions* options,
                           LinkPageFile* link_page_file, int32_t max_degree, int32_t nested, int32_t top_nodes,
                           int32_t* final_count, int32_t* final_numbers) {
  const bool limited = options->size_limit != 0 || options->diameter_limit != 0;
  // Cleared so that a status left by an earlier run is not taken for this one's: callers read it
  // even when the code is 0.
  solution->status = kStatusOk;
  // On the heap: the reduction nests one solve per split community.
  auto* app = static_cast<CommApp*>(host_pool_alloc(settings->pool, sizeof(CommApp), true));
  if (app == nullptr) return kStatusOutOfMemory;
  // The state has its own copy, so sorting the resolutions leaves the caller's list in its order.
  app->options = *options;
  // The cap keeps the sort inside the array even if a caller has not had the number of resolutions
  // checked.
  sort_largest_first(app->options.resolutions, std::min(app->options.resolution_count, kCommMaxResolutions));
  app->top_level = nested == 0 ? 1 : 0;
  app->settings = settings;
  app->resolution_index = 0;
  app->nested = nested;
  app->darse = darse;
  app->hobrint = hobrint;
  // Holds the caller's pointers and counts, not copies of the arrays.
  const ReceivedProblem problem{from, to, weights, nodes, links, link_page_file, max_degree};
  set_problem(app, problem);
  int32_t code = initApp(app);
  if (code == kStatusOk)
    code = solve_state(steps, app, problem, top_numbers, solution, limited, top_nodes, final_count, final_numbers);
  // Also reached when initApp fails, so CommApp_FreeMemory has to accept a partly built state. It
  // must run before the next line, which frees the record holding the pointers.
  CommApp_FreeMemory(app);
  host_pool_free(settings->pool, app);
  return code;
}
