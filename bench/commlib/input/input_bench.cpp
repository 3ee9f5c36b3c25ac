// The engine's link input and adjacency pages (readLinkData on one machine,
// 1 and 8 worker threads) of a Kronecker graph of 2^20 nodes, degree 16
// (gapbs's generator), against igraph's igraph_create on the same links in
// the same process. Our time is the engine's own "Read Link Data" time of a
// run: counting, node ranges, lists, pages; the whole run (set-up, workers
// started and stopped) is printed beside it. Prints the median of the
// repeats and the ratios (below 1: ours is faster).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/kronecker_links.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/entry/engine_entry.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/settings/options_free.h"
#include "host/host_kernel.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kScale = 20;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 20261216;
constexpr int kRepeats = 5;

using Clock = std::chrono::steady_clock;

// Takes a copy, so the caller's order stays as it was. The list must not be empty. Of 5 values it
// returns index 2, the third smallest; of an even count, the upper of the two middle ones.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Both in seconds: input is the engine's own figure for reading the links, run is the wall time
// measured around the whole driver call.
struct Times {
  double input = 0;
  double run = 0;
};

// One engine run whose level loop takes the input's time and stops.
Times engine_run(CommEngineInterface* record, GraphLinkTable* table, CommOptions* options, int32_t threads) {
  options->engine_threads = threads;
  int32_t status = 0;
  CommSolution* solution = initComm(options, &status);
  double input = 0;
  // Stands in for the level loop: it copies the read time out of the app while the app still
  // exists, and does no community work. It captures nothing, so it converts to a plain function
  // pointer, and the address of input travels as the context. input must therefore outlive the
  // run.
  const EngineSteps steps{[](CommApp* app, CommSolution*, void* context) {
                            *static_cast<double*>(context) = app->task_times[kTaskReadLinkData];
                            return 0;
                          },
                          &input};
  // The clock starts after initComm and stops before the results are freed, so neither counts as
  // part of the run.
  const auto start = Clock::now();
  const int32_t code = gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
  const double run = std::chrono::duration<double>(Clock::now() - start).count();
  // Freed ahead of the check on the code, so both outcomes release it. The input time is in a
  // local by now and does not depend on the solution.
  GraphComm_FreeResults(solution);
  if (code != 0) {
    std::fprintf(stderr, "engine run failed: 0x%08x\n", static_cast<unsigned>(code));
    std::exit(1);
  }
  return {input, run};
}

}  // namespace

int main() {
  const auto made = Clock::now();
  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  // Has to match the 2^kScale nodes the generator was asked for: 1 << 20 = 1,048,576.
  const int32_t nodes = int32_t{1} << kScale;
  std::printf("Kronecker graph of 2^%d nodes, %zu undirected links (made in %.1f s); median of %d runs\n", kScale,
              links.from.size(), std::chrono::duration<double>(Clock::now() - made).count(), kRepeats);

  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  GraphExtSettings settings{};
  settings.pool = host.create_test_pool("bench");
  int32_t status = 0;
  // One options object and one engine record serve all runs; engine_run changes only the thread
  // count between them.
  CommOptions* options = GraphComm_CreateOptions(&settings, &status);
  options->graph_type = 0;
  CommEngineInterface* record = dranfeld(nullptr, nullptr);

  // The table borrows the columns of links, so links must outlive it and it is never destroyed as
  // an owner. The casts only satisfy the field types: links is const, so nothing may write through
  // these pointers.
  GraphLinkTable table{};
  table.settings = &settings;
  table.link_count = static_cast<int64_t>(links.from.size());
  table.node_count = nodes;
  table.from = const_cast<int32_t*>(links.from.data());
  table.to = const_cast<int32_t*>(links.to.data());

  // Index 0 holds the median for 1 thread, index 1 that for 8. With 0.8 s and 0.2 s the line after
  // the loop prints 4.00x.
  double input[2] = {};
  for (int t = 0; t < 2; ++t) {
    const int32_t threads = t == 0 ? 1 : 8;
    std::vector<double> inputs, runs;
    for (int r = 0; r < kRepeats; ++r) {
      const Times times = engine_run(record, &table, options, threads);
      inputs.push_back(times.input);
      runs.push_back(times.run);
    }
    input[t] = median(inputs);
    std::printf("engine input and pages, %d thread%s: %.3f s (whole run %.3f s)\n", threads, threads > 1 ? "s" : "",
                input[t], median(runs));
  }
  std::printf("8 threads against 1: %.2fx faster\n", input[0] / input[1]);

#ifdef QV_BENCH_WITH_IGRAPH
  std::vector<double> creates;
  for (int r = 0; r < kRepeats; ++r) {
    igraph_vector_int_t edges;
    // igraph takes a flat list with two entries per link: link 5 sits at positions 10 and 11. The
    // list is filled before the clock starts, so only igraph_create is timed.
    igraph_check(igraph_vector_int_init(&edges, 2 * static_cast<igraph_integer_t>(links.from.size())));
    for (size_t i = 0; i < links.from.size(); ++i) {
      VECTOR(edges)[2 * i] = links.from[i];
      VECTOR(edges)[2 * i + 1] = links.to[i];
    }
    igraph_t graph;
    const auto start = Clock::now();
    igraph_check(igraph_create(&graph, &edges, nodes, IGRAPH_UNDIRECTED));
    creates.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    // Each repeat builds and destroys its own graph, so the graphs do not pile up in memory.
    igraph_destroy(&graph);
    igraph_vector_int_destroy(&edges);
  }
  const double igraph = median(creates);
  std::printf("igraph_create: %.3f s\n", igraph);
  std::printf("ours / igraph: 1 thread %.3f, 8 threads %.3f\n", input[0] / igraph, input[1] / igraph);
#endif

  // Teardown runs from user to provider: the engine and the options go while the pool behind their
  // settings still exists, then the pool, and last the host kernel.
  commTerminate(&record->head);
  Options_Free(options);
  settings.pool->destroy(settings.pool);
  HostKernel_Store(nullptr);
  return 0;
}
