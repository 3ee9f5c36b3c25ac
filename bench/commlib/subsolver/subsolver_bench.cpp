// The engine's multi-level sub-solver on a whole graph as one community
// against igraph_community_multilevel on the same graph in the same process:
// gapbs's Kronecker graph of 2^16 nodes, degree 16, simple and undirected,
// with the options every refinement gives its sub-solves and a size limit of
// the whole graph (no community is solved again). Goal: ratio at most 1,
// modularity (igraph_modularity of both partitions) at least igraph's less
// 0.02. The runs alternate; the ratio ours / igraph's is the median over
// rounds of each round's ratio.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/interleaved_ratio.h"
#include "bench/support/kronecker_links.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/subsolver/solve_sub_community.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/solution_memory.h"
#include "core/settings/ext_settings.h"
#include "host/ferqon.h"
#include "host/host_kernel.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

// One solution, one options object and one partition buffer are set up once and reused by every
// solve. Each solve recreates the solution's memory and overwrites the partition. With igraph
// present, both solvers are timed in turn and the partitions left by their last runs are scored by
// the same modularity function; without it only our best time is printed.
constexpr int32_t kScale = 16;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 27491;
constexpr int kRounds = 5;
constexpr int kRepeats = 1;
constexpr double kGoal = 1.0;

}  // namespace

int main() {
  testhost::FakeHost host;
  // Stored before the extensions are registered and ferqon is loaded.
  HostKernel_Store(host.kernel());
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  GraphExtSettings settings{};
  settings.pool = host.create_test_pool("sub-solver bench");
  HostExtension* ferqon = host_load_extension(kFerqonName, nullptr);

  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  const int32_t nodes = 1 << kScale;
  // The identity map: the problem is the whole graph, so local node v is also global node v.
  std::vector<int32_t> global(static_cast<size_t>(nodes));
  for (int32_t v = 0; v < nodes; ++v) global[static_cast<size_t>(v)] = v;
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&settings, &status);
  CommSolution* solution = initComm(options, &status);
  if (ferqon == nullptr || options == nullptr || solution == nullptr) return 1;
  setSubRunOptions(options);
  // Set after setSubRunOptions so that this value stands whatever that call writes. At 65536, the
  // node count, no community can exceed it.
  options->size_limit = nodes;

  std::vector<int32_t> partition(static_cast<size_t>(nodes), -1);
  int32_t pieces = 0;
  // Captures by reference, so pieces and partition keep the last run's result for the report.
  auto run_ours = [&] {
    // The memory is renewed for each run, so no solve sees the levels of the one before; this cost
    // is part of our time.
    freeSolutionMemory(solution);
    createSolutionMemory(solution);
    pieces = 0;
    // The problem only borrows the link arrays and the map, which outlive every run.
    const SubProblem problem{links.from.data(), links.to.data(), nullptr, global.data(), nodes,
                             static_cast<int64_t>(links.from.size())};
    const int32_t code = solveSubCommunity(&settings, ferqon, problem, solution, options,
                                           SubResult{&pieces, partition.data()});
    // A failure ends the process, so a failed solve never enters the timing.
    if (code != 0) {
      std::fprintf(stderr, "our solve failed: 0x%08x\n", static_cast<unsigned>(code));
      std::exit(1);
    }
  };
  std::printf("Kronecker graph, 2^%d nodes, degree %d: %zu links, simple and undirected\n", kScale, kDegree,
              links.from.size());
#ifdef QV_BENCH_WITH_IGRAPH
  igraph_t graph;
  igraph_from_links(&graph, links, nodes);
  igraph_vector_int_t membership;
  igraph_check(igraph_vector_int_init(&membership, 0));
  auto run_igraph = [&] {
    // Null weights count each link as 1, and 1.0 is the resolution; the scoring below uses the
    // same two settings for both partitions. The membership vector is resized by igraph, so it can
    // start empty.
    igraph_check(igraph_community_multilevel(&graph, nullptr, 1.0, &membership, nullptr, nullptr));
  };
  const InterleavedRatio timing = interleaved_ratio(kRounds, kRepeats, run_ours, run_igraph);
  igraph_real_t igraph_q = 0.0;
  igraph_check(igraph_modularity(&graph, &membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &igraph_q));
  igraph_vector_int_t ours_membership;
  igraph_check(igraph_vector_int_init(&ours_membership, nodes));
  // Copied one by one because igraph's integer type may be wider than int32_t.
  for (int32_t v = 0; v < nodes; ++v) VECTOR(ours_membership)[v] = partition[static_cast<size_t>(v)];
  igraph_real_t ours_q = 0.0;
  igraph_check(igraph_modularity(&graph, &ours_membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &ours_q));
  std::printf("  ours, solveSubCommunity of the whole graph: %.4f s, %d communities\n", timing.ours, pieces);
  // igraph numbers communities from 0, so a highest label of 11 means 12 communities.
  std::printf("  igraph_community_multilevel: %.4f s, %lld communities\n", timing.reference,
              static_cast<long long>(igraph_vector_int_max(&membership) + 1));
  std::printf("  modularity (igraph_modularity): ours %.6f, igraph %.6f, difference %+.6f (goal: above -0.02)\n",
              ours_q, igraph_q, ours_q - igraph_q);
  // Below 1 means ours is faster. Round ratios of 0.9, 1.3 and 1.0 would give 1.0, so one
  // disturbed round does not decide the result.
  std::printf("  ratio ours / igraph, median of %d rounds: %.3f (goal: at most %g)\n", kRounds, timing.ratio, kGoal);
  igraph_vector_int_destroy(&ours_membership);
  igraph_vector_int_destroy(&membership);
  igraph_destroy(&graph);
#else
  std::printf("  ours: %.4f s; igraph not found: no reference\n", best_seconds(kRounds, run_ours));
#endif
  // The solution and the options are released before the pool is destroyed, as the options are
  // freed into that pool; the kernel pointer is cleared last.
  GraphComm_FreeResults(solution);
  host_pool_free(settings.pool, options);
  host_release_extension(ferqon);
  settings.pool->destroy(settings.pool);
  HostKernel_Store(nullptr);
  return 0;
}
