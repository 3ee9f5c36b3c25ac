// Local clustering coefficients of every node of a Kronecker graph of 2^16
// nodes (gapbs's generator, degree 16, simple and undirected), against
// igraph_transitivity_local_undirected in the same process on the same graph
// (nodes of degree below 2 read 0 in both). Ours run as the centrality run
// calls them, on its neighbour marks. Prints the ratio of igraph's median
// time to ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/kronecker_links.h"
#include "bench/support/median_reporter.h"
#include "brontelk/src/neighbourhood/clustering.h"
#include "core/graph/graph.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kScale = 16;
constexpr int32_t kNodes = 1 << kScale;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 27491095;

const RandomLinks& links() {
  static const RandomLinks kept = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  return kept;
}

Graph* graph() {
  static Graph* kept = graph_from_links(links(), kNodes);
  return kept;
}

std::vector<double>& ours() {
  static std::vector<double> kept(kNodes);
  return kept;
}

int32_t clustering_ours() {
  static std::vector<int32_t> marks(kNodes, 0);
  return GraphCentr_Clustering(graph(), bench_settings()->pool, marks.data(), ours().data(), 0, nullptr);
}

void BM_ClusteringOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(clustering_ours());
}

#ifdef QV_BENCH_WITH_IGRAPH
igraph_t& reference() {
  static igraph_t kept;
  static bool made = false;
  if (!made) igraph_from_links(&kept, links(), kNodes);
  made = true;
  return kept;
}

struct IgraphVector {
  igraph_vector_t values;
  IgraphVector() { igraph_check(igraph_vector_init(&values, 0)); }
  ~IgraphVector() { igraph_vector_destroy(&values); }
};

void clustering_igraph(IgraphVector& v) {
  igraph_check(igraph_transitivity_local_undirected(&reference(), &v.values, igraph_vss_all(),
                                                    IGRAPH_TRANSITIVITY_ZERO));
}

void BM_ClusteringIgraph(benchmark::State& state) {
  IgraphVector v;
  for (auto _ : state) clustering_igraph(v);
}

// The coefficients must agree before anything is timed.
bool agree() {
  std::printf("%zu links\n", links().from.size());
  if (clustering_ours() != kStatusOk) return false;
  IgraphVector v;
  clustering_igraph(v);
  double worst = 0.0;
  for (int32_t i = 0; i < kNodes; ++i) worst = std::max(worst, std::fabs(ours()[i] - VECTOR(v.values)[i]));
  std::printf("largest difference from igraph: %.2e\n", worst);
  return worst < 1e-12;
}
#else
bool agree() { return clustering_ours() == kStatusOk; }
#endif

#define QV_CLUSTERING_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true)
#ifdef QV_BENCH_WITH_IGRAPH
QV_CLUSTERING_BENCH(BM_ClusteringIgraph);
#endif
QV_CLUSTERING_BENCH(BM_ClusteringOurs);

}  // namespace

int main(int argc, char** argv) {
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const std::string description = "Kronecker graph of 2^" + std::to_string(kScale) + " nodes, degree " +
                                  std::to_string(kDegree) + ", local clustering coefficient of every node";
  return run_with_ratios(argc, argv, description, agree, "Median time of igraph over ours (above 1: ours is faster):",
                         {{"BM_ClusteringIgraph", "BM_ClusteringOurs"}});
}
