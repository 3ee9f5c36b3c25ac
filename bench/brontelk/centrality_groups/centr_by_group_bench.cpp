// Page rank and degree by group through the centrality run by group (1 and
// 8 threads) against igraph's C library on the same groups in the same
// process: for each group, igraph_create from the group's own links (its
// node numbers less the group's first, listed beforehand), igraph_pagerank
// (PRPACK) and igraph_degree. The graph is 256 random groups of equal size with distinct
// links and no link between groups; every group's page rank is compared before any time is
// taken. Our time includes what a run by group does besides the measures:
// the partition, every group's subgraph and the merge. Prints the best of
// five times and the ratio ours / igraph's (below 1: ours is faster).
// Groups of 78 nodes: at 781 nodes per group (200000 nodes, 10^6 links) our
// run takes about 0.4 s and igraph's per-group page rank did not end within
// minutes, so no ratio is taken there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_set>
#include <vector>

#include "bench/support/best_time.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_groups/centr_by_group.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

constexpr int32_t kNodes = 20000;
constexpr int32_t kLinks = 100000;
constexpr int32_t kGroups = 256;
constexpr int kRepeats = 5;

struct Input {
  std::vector<int32_t> from, to, labels;
};

Input make_input() {
  Input in;
  std::mt19937_64 rng(20261216);
  const int32_t group_size = kNodes / kGroups;
  in.labels.resize(kNodes);
  for (int32_t v = 0; v < kNodes; ++v) in.labels[static_cast<size_t>(v)] = std::min(v / group_size, kGroups - 1);
  std::uniform_int_distribution<int32_t> node(0, kNodes - 1);
  std::unordered_set<uint64_t> seen;
  while (static_cast<int32_t>(in.from.size()) < kLinks) {
    const int32_t a = node(rng);
    const int32_t first = in.labels[static_cast<size_t>(a)] * group_size;
    const int32_t last = in.labels[static_cast<size_t>(a)] == kGroups - 1 ? kNodes - 1 : first + group_size - 1;
    const int32_t b = std::uniform_int_distribution<int32_t>(first, last)(rng);
    // Distinct links only: a repeated one is one link of a subgraph but two of igraph's.
    if (a == b || !seen.insert((uint64_t(std::min(a, b)) << 32) | uint32_t(std::max(a, b))).second) continue;
    in.from.push_back(a);
    in.to.push_back(b);
  }
  return in;
}

struct Ours {
  GraphExtSettings settings{};
  GraphCentrOptions* options = nullptr;
  GraphBuildOptions* build = nullptr;
  GraphLinkTable table{};
  const Input* in = nullptr;

  // One run; the page rank of every node.
  std::vector<double> run(int32_t threads) {
    options->threads = threads;
    int32_t status = 0;
    GraphCentrState* state = GraphCentr_CreateStateForGroups(&table, 0, options, &status);
    if (status == 0)
      status = GraphCentr_CalcCentralityByGroup(&table, build, in->labels.data(), 0, nullptr, options, state);
    if (status != 0 || state->status != 0) {
      std::fprintf(stderr, "centrality by group failed: 0x%08x, status %d\n", static_cast<unsigned>(status),
                   state != nullptr ? state->status : -99);
      std::abort();
    }
    std::vector<double> rank(state->page_rank[1], state->page_rank[1] + kNodes);
    GraphCentr_FreeState(state);
    return rank;
  }
};

}  // namespace

int main() {
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const Input in = make_input();

  Ours ours;
  ours.in = &in;
  ours.settings.pool = host.create_test_pool("centrality by group bench");
  int32_t status = 0;
  ours.options = GraphCentr_CreateOptions(&ours.settings, &status);
  ours.options->print_level = 0;
  ours.options->degree = 2;
  ours.options->page_rank = 2;
  ours.build = GraphBuildOptions_Create(&ours.settings, &status);
  ours.build->graph_type = 0;
  ours.build->node_capacity = kNodes / kGroups;
  ours.build->link_capacity = kLinks / kGroups;
  ours.table.node_count = kNodes;
  ours.table.node_capacity = kNodes;
  ours.table.link_count = kLinks;
  ours.table.link_capacity = kLinks;
  ours.table.from = const_cast<int32_t*>(in.from.data());
  ours.table.to = const_cast<int32_t*>(in.to.data());

  const std::vector<double> rank = ours.run(1);
  const double one = best_seconds(kRepeats, [&] { ours.run(1); });
  const double eight = best_seconds(kRepeats, [&] { ours.run(8); });
  if (ours.run(8) != rank) {
    std::fprintf(stderr, "8 threads ranked differently from 1\n");
    return 1;
  }
  std::printf("page rank and degree by group, %d nodes, %d links, %d groups\n", kNodes, kLinks, kGroups);
  std::printf("  ours, 1 thread:  %.4f s\n", one);
  std::printf("  ours, 8 threads: %.4f s\n", eight);

#ifdef QV_BENCH_WITH_IGRAPH
  const int32_t group_size = kNodes / kGroups;
  std::vector<std::vector<igraph_integer_t>> group_links(kGroups);
  for (int32_t i = 0; i < kLinks; ++i) {
    const int32_t g = in.labels[static_cast<size_t>(in.from[static_cast<size_t>(i)])];
    group_links[static_cast<size_t>(g)].push_back(in.from[static_cast<size_t>(i)] - g * group_size);
    group_links[static_cast<size_t>(g)].push_back(in.to[static_cast<size_t>(i)] - g * group_size);
  }
  std::vector<double> reference_rank(kNodes);
  auto run_igraph = [&] {
    for (int32_t g = 0; g < kGroups; ++g) {
      const int32_t first = g * group_size;
      const int32_t last = g == kGroups - 1 ? kNodes : first + group_size;
      const auto& links = group_links[static_cast<size_t>(g)];
      igraph_vector_int_t edges;
      igraph_vector_int_view(&edges, links.data(), static_cast<igraph_integer_t>(links.size()));
      igraph_t sub;
      igraph_create(&sub, &edges, last - first, IGRAPH_UNDIRECTED);
      igraph_vector_t values;
      igraph_vector_init(&values, 0);
      igraph_real_t value = 0;
      igraph_pagerank(&sub, IGRAPH_PAGERANK_ALGO_PRPACK, &values, &value, igraph_vss_all(), 0, 0.85, nullptr,
                      nullptr);
      igraph_vector_int_t degrees;
      igraph_vector_int_init(&degrees, 0);
      igraph_degree(&sub, &degrees, igraph_vss_all(), IGRAPH_ALL, IGRAPH_LOOPS);
      for (int32_t v = first; v < last; ++v) reference_rank[static_cast<size_t>(v)] = VECTOR(values)[v - first];
      igraph_vector_int_destroy(&degrees);
      igraph_vector_destroy(&values);
      igraph_destroy(&sub);
    }
  };
  run_igraph();
  double worst = 0.0;
  for (int32_t v = 0; v < kNodes; ++v)
    worst = std::max(worst, std::fabs(reference_rank[static_cast<size_t>(v)] - rank[static_cast<size_t>(v)]));
  if (worst > 1e-6) {
    std::fprintf(stderr, "page rank differs from igraph's by %g\n", worst);
    return 1;
  }
  const double reference = best_seconds(kRepeats, run_igraph);
  std::printf("  igraph, graph, page rank and degree per group: %.4f s\n", reference);
  std::printf("  ratio ours / igraph: 1 thread %.2f, 8 threads %.2f\n", one / reference, eight / reference);
#else
  std::printf("  igraph not found: no reference time\n");
#endif
  GraphBuildOptions_Free(ours.build);
  host_pool_free(ours.settings.pool, ours.options);
  ours.settings.pool->destroy(ours.settings.pool);
  return 0;
}
