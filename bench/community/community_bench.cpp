// A community algorithm of the library through the local driver against its
// igraph counterpart on the same graph in the same process: gapbs's Kronecker
// graph of 2^16 nodes, degree 16, simple and undirected. Built twice:
// multi-level optimisation (algorithm 10, default options, its links paged
// through the stand-in host's temporary files) against
// igraph_community_multilevel, goal ratio at most 0.8 (modularity at least
// igraph's less 0.01); label propagation (algorithm 11, at most 100 sweeps,
// in memory, QV_BENCH_LABEL_PROPAGATION) against
// igraph_community_label_propagation, goal at most 1. Both partitions are
// scored by igraph_modularity. The runs alternate, and the ratio ours /
// igraph's is the median over rounds of each round's ratio.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/interleaved_ratio.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/solve/comm_run_local.h"
#include "core/link_table/link_table.h"
#include "testhost/recording_handler.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kScale = 16;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 27491;
constexpr int kRounds = 5;
constexpr int kRepeats = 1;

#ifdef QV_BENCH_LABEL_PROPAGATION
constexpr int32_t kAlgorithm = 11;
constexpr int32_t kSweepLimit = 100;
constexpr const char* kReferenceName = "igraph_community_label_propagation";
constexpr double kGoal = 1.0;
#else
constexpr int32_t kAlgorithm = 10;
constexpr int32_t kSweepLimit = 20;  // the default
constexpr const char* kReferenceName = "igraph_community_multilevel";
constexpr double kGoal = 0.8;
#endif

// Each node's community at the last level, the levels composed.
std::vector<int32_t> final_partition(const CommSolution* solution) {
  std::vector<int32_t> out(static_cast<size_t>(solution->nodes));
  for (int32_t v = 0; v < solution->nodes; ++v) {
    int32_t k = v;
    for (int32_t r = 0; r < solution->levels; ++r) k = solution->community_numbers[r][k];
    out[static_cast<size_t>(v)] = k;
  }
  return out;
}

}  // namespace

int main() {
  CommunityBenchHost bench("community bench");
  GraphExtSettings& settings = bench.settings;

  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  const int32_t nodes = 1 << kScale;
  GraphLinkTable* table = bench.link_table(links, kScale);
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&settings, &status);
  if (table == nullptr || options == nullptr) return 1;
  options->algorithm = kAlgorithm;
  options->pass_limit = kSweepLimit;

  CommSolution* solution = nullptr;
  auto run_ours = [&] {
    GraphComm_FreeResults(solution);
    solution = initComm(options, &status);
    const int32_t code = commRunLocal(table, options, solution);
    if (code != 0 || solution->status != 0) {
      std::fprintf(stderr, "our run failed: 0x%08x, status %d\n", static_cast<unsigned>(code), solution->status);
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
#ifdef QV_BENCH_LABEL_PROPAGATION
    igraph_check(igraph_community_label_propagation(&graph, &membership, IGRAPH_ALL, nullptr, nullptr, nullptr));
#else
    igraph_check(igraph_community_multilevel(&graph, nullptr, 1.0, &membership, nullptr, nullptr));
#endif
  };
  const InterleavedRatio timing = interleaved_ratio(kRounds, kRepeats, run_ours, run_igraph);
  const std::vector<int32_t> partition = final_partition(solution);
  igraph_real_t igraph_q = 0.0;
  igraph_check(igraph_modularity(&graph, &membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &igraph_q));
  igraph_vector_int_t ours_membership;
  igraph_check(igraph_vector_int_init(&ours_membership, nodes));
  for (int32_t v = 0; v < nodes; ++v) VECTOR(ours_membership)[v] = partition[static_cast<size_t>(v)];
  igraph_real_t ours_q = 0.0;
  igraph_check(igraph_modularity(&graph, &ours_membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &ours_q));
  std::printf("  ours, algorithm %d through the driver: %.4f s, %d level, %d communities, stored Q %.6f\n", kAlgorithm,
              timing.ours, solution->levels, solution->communities[solution->levels - 1], solution->modularity[solution->levels - 1]);
  std::printf("  %s: %.4f s, %lld communities\n", kReferenceName, timing.reference,
              static_cast<long long>(igraph_vector_int_max(&membership) + 1));
  std::printf("  modularity (igraph_modularity): ours %.6f, igraph %.6f, difference %+.6f\n", ours_q, igraph_q,
              ours_q - igraph_q);
  std::printf("  ratio ours / igraph, median of %d rounds: %.3f (goal: at most %g)\n", kRounds, timing.ratio, kGoal);
  igraph_vector_int_destroy(&ours_membership);
  igraph_vector_int_destroy(&membership);
  igraph_destroy(&graph);
#else
  std::printf("  ours, algorithm %d through the driver: %.4f s; igraph not found: no reference\n", kAlgorithm,
              best_seconds(kRounds, run_ours));
#endif
#ifdef QV_BENCH_LABEL_PROPAGATION
  // One more run, untimed, with its loop rows: each sweep's changes and Q.
  testhost::RecordingHandler handler;
  settings.message_handler = &handler;
  options->print_level = 2;
  run_ours();
  std::printf("  ours, sweep: changes, Q at its end:");
  for (const testhost::RecordedReport& row : handler.reports_with(0x82fff32eu))
    std::printf(" %lld: %lld, %.6f;", static_cast<long long>(std::get<int64_t>(row.arguments[0])),
                static_cast<long long>(std::get<int64_t>(row.arguments[1])), std::get<double>(row.arguments[2]));
  std::printf("\n");
  settings.message_handler = nullptr;
#endif
  GraphComm_FreeResults(solution);
  host_pool_free(settings.pool, options);
  GraphLinkTable_Destroy(table);
  return 0;
}
