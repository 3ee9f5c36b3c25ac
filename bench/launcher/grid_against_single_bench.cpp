// A whole community run (input to stored levels) on the grid against the
// single machine, on one graph: gapbs's Kronecker graph of 2^16 nodes,
// degree 16, every link in both directions, isolated nodes dropped. The
// grid's captains read it as rows (labels the zero-padded node numbers, each
// captain a stretch of whole from nodes) through the grid launcher under
// mpirun, this program being the client; the single machine runs the same
// links through the engine's driver in this process. Each grid figure is
// the client's span from sending the options to the end marker; rows are
// parsed before it starts. Rounds alternate the single machine and one
// captain, both on 4 threads; the ratio is the median of the rounds' ratios.
// Goal: one captain at most 1.5 times the single machine. Two and three
// captains (4 threads each) follow, with each process's processor seconds.
//
// Usage (Release build, mpirun on the path):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench -j 4 --target grid_against_single_bench grid_launcher dranfeld
//   ./build-bench/bench/grid_against_single_bench [ROUNDS]
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/grid_client_run.h"
#include "bench/support/machine_load.h"
#include "bench/support/median_time.h"
#include "bench/support/row_directory.h"
#include "bench/support/symmetric_rows.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/driver/level_loop.h"
#include "commlib/entry/engine_entry.h"
#include "community/comm_solution.h"
#include "core/settings/options_free.h"

namespace {

constexpr int32_t kScale = 16;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 20261216;
constexpr int32_t kThreads = 4;
constexpr int32_t kLabelDigits = 5;
constexpr int32_t kLabelWidth = 8;
constexpr int32_t kTimeoutSeconds = 300;
const int32_t kCaptainCounts[] = {1, 2, 3};

// The library's level loop, keeping the task times of the run it ends.
int32_t timed_levels(CommApp* app, CommSolution* solution, void* context) {
  const int32_t code = runLevels(app, solution, nullptr);
  auto* times = static_cast<double*>(context);
  for (int t = 0; t < kCommTasks; ++t) times[t] = app->task_times[t];
  return code;
}

double processor_seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct SingleRun {
  double seconds = 0.0;
  double processor_seconds = 0.0;  // of this process, every thread
  double task_times[kCommTasks] = {};
  std::vector<int32_t> communities;
  std::vector<double> modularity;
};

SingleRun run_single(CommEngineInterface* record, GraphLinkTable* table, CommOptions* options) {
  SingleRun run;
  int32_t status = 0;
  CommSolution* solution = initComm(options, &status);
  const EngineSteps steps{timed_levels, run.task_times};
  int32_t code = -1;
  const double processor_start = processor_seconds_now();
  run.seconds = seconds_of([&] {
    code = gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
  });
  run.processor_seconds = processor_seconds_now() - processor_start;
  if (code != 0 || solution == nullptr || solution->status != 0) {
    std::fprintf(stderr, "single-machine run failed: 0x%08x\n", static_cast<unsigned>(code));
    std::exit(1);
  }
  for (int32_t k = 0; k < solution->levels; ++k) {
    run.communities.push_back(solution->communities[k]);
    run.modularity.push_back(solution->modularity[k]);
  }
  GraphComm_FreeResults(solution);
  return run;
}

void print_levels(const char* who, const std::vector<int32_t>& communities, const std::vector<double>& modularity) {
  std::printf("    %s levels:", who);
  for (size_t k = 0; k < communities.size(); ++k) std::printf(" %d communities Q %.6f;", communities[k], modularity[k]);
  std::printf("\n");
}

void print_grid_run(const GridClientFigures& f) {
  std::printf("    processor seconds by rank:");
  for (size_t r = 0; r < f.processes.size(); ++r) std::printf(" %.2f", f.processes[r].processor_seconds);
  std::printf(" (general last); %s\n", processor_summary(f).c_str());
  std::printf("    general's Timing:");
  for (const auto& [task, seconds] : f.timing) std::printf(" %s %.4f;", task.c_str(), seconds);
  std::printf("\n");
  print_levels("grid", f.communities, f.modularity);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  CommunityBenchHost bench("grid against single bench");
  const SymmetricLinks links = symmetric_links(make_kronecker_links(kScale, kDegree, false, kSeed, 0), 1 << kScale);
  RowDirectory rows;
  if (!rows.ok()) return 1;
  for (int32_t captains : kCaptainCounts) {
    const std::string directory = rows.path() + "/c" + std::to_string(captains);
    if (mkdir(directory.c_str(), 0700) != 0 || !write_captain_rows(links, captains, kLabelDigits, directory)) return 1;
  }
  testhost::EdgeList edges;
  edges.node_count = links.nodes;
  edges.from = links.from;
  edges.to = links.to;
  GraphLinkTable* table = testhost::build_link_table(&bench.settings, edges, 1);
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&bench.settings, &status);
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (table == nullptr || options == nullptr || record == nullptr) return 1;
  options->algorithm = 12;
  options->graph_type = 1;
  options->engine_threads = kThreads;
  options->grid_words[kGridWordFromWidth] = kLabelWidth;
  options->grid_words[kGridWordToWidth] = kLabelWidth;
  std::printf("Kronecker graph, 2^%d nodes, degree %d: %d nodes with links, %zu rows (both directions); "
              "%d threads per process; %d rounds\n",
              kScale, kDegree, links.nodes, links.from.size(), kThreads, rounds);

  std::vector<double> single_times, grid_times, ratios;
  SingleRun single;
  GridClientFigures grid;
  for (int r = 0; r < rounds; ++r) {
    single = run_single(record, table, options);
    grid = run_grid_client(bench, record, options,
                           {1, kThreads, rows.path() + "/c1", kLabelWidth, kTimeoutSeconds});
    if (!grid.ok) return 1;
    single_times.push_back(single.seconds);
    grid_times.push_back(grid.seconds);
    ratios.push_back(grid.seconds / single.seconds);
    std::printf("  round %d: single %.3f s (%.2f processor s), 1 captain %.3f s (captain %.2f processor s), "
                "ratio %.3f (%s)\n",
                r + 1, single.seconds, single.processor_seconds, grid.seconds, grid.processes[0].processor_seconds,
                grid.seconds / single.seconds, machine_load().c_str());
  }
  std::printf("  single machine %.3f s, 1 captain %.3f s (medians): grid / single %.3f; goal at most 1.5\n",
              median_of(single_times), median_of(grid_times), median_of(ratios));
  std::printf("    single machine's tasks:");
  static_assert(kTaskGridRecursion == 8 && kCommTasks == 9, "one short name per task");
  static const char* const kTaskShort[kCommTasks] = {"setup", "input", "update", "gather", "count",
                                                     "reset", "components", "modularity", "recursion"};
  for (int t = 0; t < kCommTasks; ++t) std::printf(" %s %.4f;", kTaskShort[t], single.task_times[t]);
  std::printf("\n");
  print_levels("single", single.communities, single.modularity);
  print_grid_run(grid);

  for (int32_t captains : kCaptainCounts) {
    if (captains == 1) continue;
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
      grid = run_grid_client(bench, record, options,
                             {captains, kThreads, rows.path() + "/c" + std::to_string(captains), kLabelWidth,
                              kTimeoutSeconds});
      if (!grid.ok) return 1;
      times.push_back(grid.seconds);
    }
    std::printf("  %d captains: %.3f s (median), grid / single %.3f (%s)\n", captains, median_of(times),
                median_of(times) / median_of(single_times), machine_load().c_str());
    print_grid_run(grid);
  }
  commTerminate(&record->head);
  Options_Free(options);
  GraphLinkTable_Destroy(table);
  return 0;
}
