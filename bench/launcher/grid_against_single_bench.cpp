// A whole community run (input to stored levels) on the grid against the
// single machine, on one graph: gapbs's Kronecker graph of 2^16 nodes,
// degree 16, every link in both directions, isolated nodes dropped. The
// grid's captains read it as rows (labels the zero-padded node numbers, each
// captain a stretch of whole from nodes) through the grid launcher under
// mpirun, this program being the client; the single machine runs the same
// links through the engine's driver in this process. Each grid figure is
// the client's span from sending the options to the end marker; rows are
// parsed before it starts. Rounds take the single machine twice, in this
// process (its heap warm from the rounds before) and in a child forked for
// the run (its pages as fresh as a grid process's: where a first touch is
// dear the two differ), then one captain, all on 4 threads; each ratio is
// the median of the rounds' ratios. Goal: one captain at most 1.5 times the
// single machine. Two and three captains (4 threads each) follow, with each
// process's processor seconds and page faults.
//
// Usage (Release build, mpirun on the path):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCHMARKS=ON
//   cmake --build build-bench -j 4 --target grid_against_single_bench grid_launcher dranfeld
//   ./build-bench/bench/grid_against_single_bench [ROUNDS]
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/first_touch_cost.h"
#include "bench/support/forked_run.h"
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

struct Usage {
  double processor_seconds;  // of this process, every thread
  int64_t minor_faults;
};

Usage usage_now() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_minflt};
}

// Plain figures, so that a forked child can hand them back through a pipe.
struct SingleRun {
  double seconds = 0.0;
  double processor_seconds = 0.0;
  int64_t minor_faults = 0;
  double task_times[kCommTasks] = {};
  int32_t communities = 0;  // of the first level
  double modularity = 0.0;
};

SingleRun run_single(CommEngineInterface* record, GraphLinkTable* table, CommOptions* options) {
  SingleRun run;
  int32_t status = 0;
  CommSolution* solution = initComm(options, &status);
  const EngineSteps steps{timed_levels, run.task_times};
  int32_t code = -1;
  const Usage before = usage_now();
  run.seconds = seconds_of([&] {
    code = gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
  });
  const Usage after = usage_now();
  run.processor_seconds = after.processor_seconds - before.processor_seconds;
  run.minor_faults = after.minor_faults - before.minor_faults;
  if (code != 0 || solution == nullptr || solution->status != 0 || solution->levels < 1) {
    std::fprintf(stderr, "single-machine run failed: 0x%08x\n", static_cast<unsigned>(code));
    std::exit(1);
  }
  run.communities = solution->communities[0];
  run.modularity = solution->modularity[0];
  GraphComm_FreeResults(solution);
  return run;
}

// The same run in a child forked for it; this process is single-threaded here.
SingleRun run_single_fresh(CommEngineInterface* record, GraphLinkTable* table, CommOptions* options) {
  return run_in_forked_child<SingleRun>([&] { return run_single(record, table, options); });
}

void print_single(const char* who, const SingleRun& run) {
  static_assert(kTaskGridRecursion == 8 && kCommTasks == 9, "one short name per task");
  static const char* const kTaskShort[kCommTasks] = {"setup", "input", "update", "gather", "count",
                                                     "reset", "components", "modularity", "recursion"};
  std::printf("    %s: %.3f s, %.2f processor s, %lld k page faults; %d communities Q %.6f; tasks:", who, run.seconds,
              run.processor_seconds, static_cast<long long>(run.minor_faults / 1000), run.communities,
              run.modularity);
  for (int t = 0; t < kCommTasks; ++t) std::printf(" %s %.4f;", kTaskShort[t], run.task_times[t]);
  std::printf("\n");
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
              "%d threads per process; %d rounds; first touch of a page %.1f us\n",
              kScale, kDegree, links.nodes, links.from.size(), kThreads, rounds, first_touch_microseconds());

  std::vector<double> warm_times, fresh_times, grid_times, warm_ratios, fresh_ratios;
  SingleRun warm;
  SingleRun fresh;
  GridClientFigures grid;
  for (int r = 0; r < rounds; ++r) {
    warm = run_single(record, table, options);
    fresh = run_single_fresh(record, table, options);
    grid = run_grid_client(bench, record, options, {1, kThreads, rows.path() + "/c1", kLabelWidth, kTimeoutSeconds});
    if (!grid.ok) return 1;
    warm_times.push_back(warm.seconds);
    fresh_times.push_back(fresh.seconds);
    grid_times.push_back(grid.seconds);
    warm_ratios.push_back(grid.seconds / warm.seconds);
    fresh_ratios.push_back(grid.seconds / fresh.seconds);
    std::printf("  round %d: single %.3f s (fresh process %.3f s), 1 captain %.3f s (captain %.2f processor s), "
                "ratios %.3f (%.3f) (%s)\n",
                r + 1, warm.seconds, fresh.seconds, grid.seconds, grid.processes[0].processor_seconds,
                grid.seconds / warm.seconds, grid.seconds / fresh.seconds, machine_load().c_str());
  }
  std::printf("  medians: single %.3f s, single in a fresh process %.3f s, 1 captain %.3f s; grid / single %.3f, "
              "grid / fresh single %.3f; goal at most 1.5\n",
              median_of(warm_times), median_of(fresh_times), median_of(grid_times), median_of(warm_ratios),
              median_of(fresh_ratios));
  std::printf("  last round:\n");
  print_single("single", warm);
  print_single("single in a fresh process", fresh);
  std::printf("    %s\n", processor_summary(grid).c_str());
  print_process_timing_levels(grid, "by rank");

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
    std::printf("  %d captains: %.3f s (median), / single %.3f, / fresh single %.3f (%s); last round:\n", captains,
                median_of(times), median_of(times) / median_of(warm_times), median_of(times) / median_of(fresh_times),
                machine_load().c_str());
    std::printf("    %s\n", processor_summary(grid).c_str());
    print_process_timing_levels(grid, "by rank");
  }
  std::printf("  first touch of a page now %.1f us\n", first_touch_microseconds());
  commTerminate(&record->head);
  Options_Free(options);
  GraphLinkTable_Destroy(table);
  return 0;
}
