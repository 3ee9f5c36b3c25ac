// Hop-2 reach of 10^4 one-node source lists on a graph of 10^6 links through
// the threaded reach by group (1 and 8 threads), against igraph's C library
// (igraph_neighborhood_size with order 2) on the same links in the same
// process. The graph is 64 random groups of equal size with no link between
// groups, so reach by group and igraph's whole-graph neighbourhoods count the
// same nodes; the counts are compared before any time is taken. Our time
// includes what a run by group does besides the reach: partitioning the link
// table and building every group's subgraph. Prints the best of five times
// and the ratio ours / igraph's (below 1: ours is faster).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support/best_time.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_threaded.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

constexpr int32_t kNodes = 100000;
constexpr int32_t kLinks = 1000000;
constexpr int32_t kGroups = 64;
constexpr int32_t kLists = 10000;
constexpr int kRepeats = 5;

struct Input {
  std::vector<int32_t> from, to, labels, nodes, tags;
};

Input make_input() {
  Input in;
  std::mt19937_64 rng(20261216);
  const int32_t group_size = kNodes / kGroups;
  in.labels.resize(kNodes);
  for (int32_t v = 0; v < kNodes; ++v) in.labels[static_cast<size_t>(v)] = std::min(v / group_size, kGroups - 1);
  std::uniform_int_distribution<int32_t> node(0, kNodes - 1);
  while (static_cast<int32_t>(in.from.size()) < kLinks) {
    const int32_t a = node(rng);
    const int32_t g = in.labels[static_cast<size_t>(a)];
    const int32_t first = g * group_size;
    const int32_t last = g == kGroups - 1 ? kNodes - 1 : first + group_size - 1;
    const int32_t b = std::uniform_int_distribution<int32_t>(first, last)(rng);
    if (a == b) continue;
    in.from.push_back(a);
    in.to.push_back(b);
  }
  for (int32_t i = 0; i < kLists; ++i) {
    in.nodes.push_back(node(rng));
    in.tags.push_back(i + 1);
  }
  return in;
}

struct Ours {
  GraphExtSettings settings{};
  GraphReachOptions* options = nullptr;
  GraphBuildOptions* build = nullptr;
  GraphLinkTable table{};
  const Input* in = nullptr;

  // One run; the reached count of each list, by tag.
  std::vector<int32_t> run(int32_t threads) { return run(threads, in->nodes, in->tags); }
  std::vector<int32_t> run(int32_t threads, const std::vector<int32_t>& nodes, const std::vector<int32_t>& tags) {
    const auto lists = static_cast<int32_t>(nodes.size());
    options->threads = threads;
    int32_t status = 0;
    GraphReachWork* work = GraphReach_CreateWork(kNodes, options, &status);
    if (status != 0) std::abort();
    status = GraphReach_CompByGroupThreaded(&table, build, options, in->labels.data(), lists, nodes.data(), tags.data(),
                                            work, nullptr);
    if (status != 0 || work->status != 0 || work->entry_count != lists) {
      std::fprintf(stderr, "reach run failed: 0x%08x, work status %d, %d entries\n", static_cast<unsigned>(status),
                   work->status, work->entry_count);
      std::abort();
    }
    std::vector<int32_t> reached(static_cast<size_t>(lists));
    for (int32_t e = 0; e < work->entry_count; ++e)
      reached[static_cast<size_t>(work->entries[e].tag - 1)] = work->entries[e].reached;
    GraphReach_FreeWork(work);
    return reached;
  }
};

}  // namespace

int main() {
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const Input in = make_input();

  Ours ours;
  ours.in = &in;
  ours.settings.pool = host.create_test_pool("reach bench");
  int32_t status = 0;
  ours.options = GraphReach_CreateOptions(&ours.settings, &status);
  ours.options->hop_limit = 2;
  ours.options->print_level = 0;
  ours.build = GraphBuildOptions_Create(&ours.settings, &status);
  ours.build->graph_type = 0;
  ours.build->reach_request = 1;
  // Block sizes of each subgraph's node and link pools, as a host sizes them for its groups.
  ours.build->node_capacity = kNodes / kGroups;
  ours.build->link_capacity = kLinks / kGroups;
  ours.table.node_count = kNodes;
  ours.table.node_capacity = kNodes;
  ours.table.link_count = kLinks;
  ours.table.link_capacity = kLinks;
  ours.table.from = const_cast<int32_t*>(in.from.data());
  ours.table.to = const_cast<int32_t*>(in.to.data());

  const std::vector<int32_t> counts = ours.run(1);
  const double one = best_seconds(kRepeats, [&] { ours.run(1); });
  const double eight = best_seconds(kRepeats, [&] { ours.run(8); });
  // One list per group: what the run costs besides the reach itself (partition, every subgraph).
  std::vector<int32_t> group_nodes, group_tags;
  for (int32_t g = 0; g < kGroups; ++g) {
    group_nodes.push_back(g * (kNodes / kGroups));
    group_tags.push_back(g + 1);
  }
  const double one_overhead = best_seconds(kRepeats, [&] { ours.run(1, group_nodes, group_tags); });
  if (ours.run(8) != counts) {
    std::fprintf(stderr, "8 threads counted differently from 1\n");
    return 1;
  }
  std::printf("reach by group, hop 2, %d lists, %d links, %d groups\n", kLists, kLinks, kGroups);
  std::printf("  ours, 1 thread:  %.4f s\n", one);
  std::printf("  ours, 8 threads: %.4f s\n", eight);
  std::printf("  ours, 1 thread, one list per group (partition and subgraphs): %.4f s\n", one_overhead);

#ifdef QV_BENCH_WITH_IGRAPH
  igraph_vector_int_t edges;
  igraph_vector_int_init(&edges, 2 * kLinks);
  for (int32_t i = 0; i < kLinks; ++i) {
    VECTOR(edges)[2 * i] = in.from[static_cast<size_t>(i)];
    VECTOR(edges)[2 * i + 1] = in.to[static_cast<size_t>(i)];
  }
  igraph_t graph;
  igraph_create(&graph, &edges, kNodes, IGRAPH_UNDIRECTED);
  igraph_vector_int_t sources, sizes;
  igraph_vector_int_init(&sources, kLists);
  for (int32_t i = 0; i < kLists; ++i) VECTOR(sources)[i] = in.nodes[static_cast<size_t>(i)];
  igraph_vector_int_init(&sizes, 0);
  auto run_igraph = [&] { igraph_neighborhood_size(&graph, &sizes, igraph_vss_vector(&sources), 2, IGRAPH_ALL, 0); };
  run_igraph();
  for (int32_t i = 0; i < kLists; ++i) {
    if (VECTOR(sizes)[i] != counts[static_cast<size_t>(i)]) {
      std::fprintf(stderr, "list %d: igraph counts %lld, ours %d\n", i, static_cast<long long>(VECTOR(sizes)[i]),
                   counts[static_cast<size_t>(i)]);
      return 1;
    }
  }
  const double reference = best_seconds(kRepeats, run_igraph);
  std::printf("  igraph_neighborhood_size, order 2: %.4f s\n", reference);
  std::printf("  ratio ours / igraph: 1 thread %.2f, 8 threads %.2f\n", one / reference, eight / reference);
  std::printf("  ratio of the reach alone (1 thread, less the one-list-per-group run): %.2f\n",
              (one - one_overhead) / reference);
  igraph_vector_int_destroy(&sizes);
  igraph_vector_int_destroy(&sources);
  igraph_destroy(&graph);
  igraph_vector_int_destroy(&edges);
#else
  std::printf("  igraph not found: no reference time\n");
#endif
  GraphBuildOptions_Free(ours.build);
  host_pool_free(ours.settings.pool, ours.options);
  ours.settings.pool->destroy(ours.settings.pool);
  return 0;
}
