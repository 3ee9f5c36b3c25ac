// Community algorithm 12, the engine's parallel label propagation with its
// component split, modularity and small-community merge, run whole through
// the engine's driver on 1, 2, 4 and 8 worker threads, against igraph's
// igraph_community_label_propagation on the same graph in the same process:
// gapbs's Kronecker graph of 2^16 nodes, degree 16, simple and undirected.
// Each thread count alternates with igraph round by round; the ratio is the
// median over rounds of each round's ratio. Goals: 8 threads at least 4x
// faster than igraph and at least 5x faster than 1 thread. Both partitions
// are scored by igraph_modularity; the engine's own task times show where a
// run's time goes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/interleaved_ratio.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/driver/level_loop.h"
#include "commlib/entry/engine_entry.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"
#include "core/settings/options_free.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kScale = 16;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 20261216;
constexpr int kRounds = 5;
constexpr int kRepeats = 1;
const int32_t kThreadCounts[] = {1, 2, 4, 8};

// The library's level loop, keeping the task times of the run it ends.
int32_t timed_levels(CommApp* app, CommSolution* solution, void* context) {
  const int32_t code = runLevels(app, solution, nullptr);
  auto* times = static_cast<double*>(context);
  for (int t = 0; t < kCommTasks; ++t) times[t] = app->task_times[t];
  return code;
}

struct EngineRun {
  CommEngineInterface* record;
  GraphLinkTable* table;
  CommOptions* options;
  CommSolution* solution = nullptr;
  double task_times[kCommTasks] = {};

  void operator()() {
    GraphComm_FreeResults(solution);
    int32_t status = 0;
    solution = initComm(options, &status);
    const EngineSteps steps{timed_levels, task_times};
    const int32_t code = gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
    if (code != 0 || solution->status != 0) {
      std::fprintf(stderr, "engine run failed: 0x%08x, status %d\n", static_cast<unsigned>(code), solution->status);
      std::exit(1);
    }
  }
};

void print_task_times(const double* times) {
  std::printf("    input %.4f, update %.4f, gather %.4f, count %.4f, reset %.4f, components %.4f, modularity %.4f s\n",
              times[kTaskReadLinkData], times[kTaskUpdateLabels], times[kTaskGatherLabels],
              times[kTaskCountCommunities], times[kTaskResetCommunities], times[kTaskComponents],
              times[kTaskModularity]);
}

}  // namespace

int main() {
  CommunityBenchHost bench("label propagation bench");
  GraphExtSettings& settings = bench.settings;
  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  const int32_t nodes = 1 << kScale;
  GraphLinkTable* table = bench.link_table(links, kScale);
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&settings, &status);
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (table == nullptr || options == nullptr || record == nullptr) return 1;
  options->algorithm = 12;
  options->graph_type = 0;
  std::printf("Kronecker graph, 2^%d nodes, degree %d: %zu links, simple and undirected; %d rounds\n", kScale, kDegree,
              links.from.size(), kRounds);

  EngineRun ours{record, table, options};
  auto run_ours = [&] { ours(); };  // the timing helpers copy what they run
#ifdef QV_BENCH_WITH_IGRAPH
  igraph_t graph;
  igraph_from_links(&graph, links, nodes);
  igraph_vector_int_t membership;
  igraph_check(igraph_vector_int_init(&membership, 0));
  auto run_igraph = [&] {
    igraph_check(igraph_community_label_propagation(&graph, &membership, IGRAPH_ALL, nullptr, nullptr, nullptr));
  };
  igraph_vector_int_t ours_membership;
  igraph_check(igraph_vector_int_init(&ours_membership, nodes));
  double one_thread = 0.0;
  for (int32_t threads : kThreadCounts) {
    options->engine_threads = threads;
    const InterleavedRatio timing = interleaved_ratio(kRounds, kRepeats, run_ours, run_igraph);
    if (threads == 1) one_thread = timing.ours;
    for (int32_t v = 0; v < nodes; ++v) VECTOR(ours_membership)[v] = ours.solution->community_numbers[0][v];
    igraph_real_t ours_q = 0.0;
    igraph_check(igraph_modularity(&graph, &ours_membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &ours_q));
    std::printf("  ours, %d thread%s: %.4f s, %d communities, Q %.6f (stored %.6f); igraph %.4f s; "
                "ours / igraph %.3f (%.2fx faster); 1 thread / this %.2f\n",
                threads, threads > 1 ? "s" : "", timing.ours, ours.solution->communities[0], ours_q,
                ours.solution->modularity[0], timing.reference, timing.ratio, 1.0 / timing.ratio,
                one_thread / timing.ours);
    print_task_times(ours.task_times);
  }
  igraph_real_t igraph_q = 0.0;
  igraph_check(igraph_modularity(&graph, &membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &igraph_q));
  std::printf("  igraph_community_label_propagation: %lld communities, Q %.6f\n",
              static_cast<long long>(igraph_vector_int_max(&membership) + 1), igraph_q);
  std::printf("  goals: 8 threads at least 4x faster than igraph, at least 5x faster than 1 thread\n");
  igraph_vector_int_destroy(&ours_membership);
  igraph_vector_int_destroy(&membership);
  igraph_destroy(&graph);
#else
  for (int32_t threads : kThreadCounts) {
    options->engine_threads = threads;
    std::printf("  ours, %d thread(s): %.4f s; igraph not found: no reference\n", threads,
                best_seconds(kRounds, run_ours));
    print_task_times(ours.task_times);
  }
#endif
  GraphComm_FreeResults(ours.solution);
  commTerminate(&record->head);
  Options_Free(options);
  GraphLinkTable_Destroy(table);
  return 0;
}
