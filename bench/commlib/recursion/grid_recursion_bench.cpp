// The refinement of large communities on a grid of 1, 2 or 4 captains (run
// under mpirun with one process more than captains, 2 worker threads each):
// a planted partition of 256 blocks of 1024 nodes (2^18 nodes), every block
// above the size limit of 1000, refined after the exchange of the links
// inside communities and joined at the general. Each captain holds the links
// that leave its nodes (node mod captains), both directions, as the grid's
// directed input does. The time of the slowest process and the processor
// seconds of the busiest one (every thread of it), medians of 3 runs: on a
// shared machine the second shows how the work divides when the first cannot.
// Usage: mpirun -np C+1 grid_recursion_bench
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "commlib/base/grid_binding.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/entry/engine_entry.h"
#include "commlib/links/exchange_links.h"
#include "commlib/recursion/grid_recursion.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "launcher/mpi_grid.h"

namespace {

constexpr int32_t kBlocks = 256;
constexpr int32_t kBlockNodes = 1024;
constexpr int32_t kInnerLinks = 8;
constexpr int32_t kSizeLimit = 1000;
constexpr int32_t kThreads = 2;
constexpr uint64_t kSeed = 27491;
constexpr int kRepeats = 3;

using Clock = std::chrono::steady_clock;

// Each node draws kInnerLinks links inside its block and one to any node.
void planted_links(std::vector<int32_t>* from, std::vector<int32_t>* to) {
  uint64_t state = kSeed;
  auto draw = [&state](int32_t below) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(below));
  };
  const int32_t nodes = kBlocks * kBlockNodes;
  for (int32_t v = 0; v < nodes; ++v) {
    const int32_t block = v / kBlockNodes;
    for (int32_t k = 0; k <= kInnerLinks; ++k) {
      const int32_t u = k < kInnerLinks ? block * kBlockNodes + draw(kBlockNodes) : draw(nodes);
      if (u == v) continue;
      from->push_back(v);
      to->push_back(u);
    }
  }
}

struct Run {
  HostGrid* grid;
  int32_t rank;
  int32_t captains;
  std::vector<int32_t> labels;
  double seconds = 0.0;
  double cpu_seconds = 0.0;  // of every thread of the process
  int32_t communities = 0;
  int32_t code = 0;
};

// The exchange, the refinement and the join, timed once every process is ready.
int32_t grid_step(CommApp* app, Run* run, HostPool* pool, int32_t role) {
  app->role = role;
  app->general_rank = run->captains;
  app->own_rank = run->rank;
  app->community_count = kBlocks;
  app->options.size_limit = kSizeLimit;
  app->options.graph_type = 1;
  GridBinding_Store(run->grid);
  run->grid->barrier(run->grid->comm);
  const auto start = Clock::now();
  const std::clock_t cpu_start = std::clock();
  int32_t code = captainExchangeLinks(pool, app);
  if (code == 0) code = runGridRecursion(pool, app);
  run->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run->cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  run->communities = app->community_count;
  GridBinding_Store(nullptr);
  app->engine_state.grid_exchange = nullptr;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (launcher::start_mpi(&argc, &argv) != 0) return 2;
  HostGrid grid{};
  launcher::fill_grid_table(&grid);
  Run run{&grid, launcher::world_rank(), host_grid_general(&grid), {}};
  const bool general = run.rank == run.captains;
  const int32_t nodes = kBlocks * kBlockNodes;
  run.labels.resize(static_cast<size_t>(nodes));
  for (int32_t v = 0; v < nodes; ++v) run.labels[static_cast<size_t>(v)] = v / kBlockNodes;

  CommunityBenchHost bench("grid recursion bench");
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&bench.settings, &status);
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (options == nullptr || record == nullptr) return 1;
  options->engine_threads = kThreads;
  options->graph_type = 1;
  std::vector<int32_t> all_from, all_to;
  planted_links(&all_from, &all_to);
  testhost::EdgeList share;
  share.node_count = nodes;
  for (size_t i = 0; i < all_from.size(); ++i)
    for (auto [u, v] : {std::pair{all_from[i], all_to[i]}, std::pair{all_to[i], all_from[i]}})
      if (u % std::max(run.captains, 1) == run.rank) {
        share.from.push_back(u);
        share.to.push_back(v);
      }
  GraphLinkTable* table = testhost::build_link_table(&bench.settings, share, 1);

  std::vector<double> times;
  std::vector<double> cpu_times;
  for (int r = 0; r < kRepeats; ++r) {
    HostPool* pool = bench.host.create_test_pool("gridCommMain");
    if (general) {
      CommApp app{};
      app.options = *options;
      std::vector<int32_t> labels = run.labels;
      app.labels = labels.data();
      app.nodes = nodes;
      run.code = grid_step(&app, &run, pool, kRoleGeneral);
    } else {
      CommSolution* solution = initComm(options, &status);
      const EngineSteps steps{[](CommApp* app, CommSolution*, void* context) {
                                auto* run = static_cast<Run*>(context);
                                std::copy(run->labels.begin(), run->labels.end(), app->labels);
                                std::fill(app->community_sizes, app->community_sizes + kBlocks, kBlockNodes);
                                run->code = grid_step(app, run, app->engine_state.work_pool, kRoleCaptain);
                                app->role = kRoleSoloist;
                                return run->code;
                              },
                              &run};
      gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
      GraphComm_FreeResults(solution);
    }
    pool->destroy(pool);
    double slowest = run.seconds;
    grid.all_reduce(grid.in_place, &slowest, 1, grid.double_type, grid.max_operation, grid.comm);
    times.push_back(slowest);
    double busiest = run.cpu_seconds;
    grid.all_reduce(grid.in_place, &busiest, 1, grid.double_type, grid.max_operation, grid.comm);
    cpu_times.push_back(busiest);
    if (run.code != 0) {
      std::fprintf(stderr, "rank %d: code 0x%08x\n", run.rank, static_cast<unsigned>(run.code));
      grid.abort(grid.comm, -1);
    }
  }
  if (general) {
    std::sort(times.begin(), times.end());
    std::sort(cpu_times.begin(), cpu_times.end());
    std::printf("grid refinement, planted partition of %d blocks of %d nodes (%zu links), limit %d: %d captains x %d "
                "threads: %.4f s, busiest process %.4f processor s, %d communities\n",
                kBlocks, kBlockNodes, all_from.size(), kSizeLimit, run.captains, kThreads, times[times.size() / 2],
                cpu_times[cpu_times.size() / 2], run.communities);
  }
  GraphLinkTable_Destroy(table);
  commTerminate(&record->head);
  host_pool_free(bench.settings.pool, options);
  HostKernel_Store(nullptr);
  launcher::finish_mpi();
  return 0;
}
