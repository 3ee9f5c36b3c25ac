// Building an undirected graph of 10^6 links, and scanning every node's
// adjacency, against igraph's C library in the same process on the same
// links: igraph_create from its edge vector against Graph_CreateFromLinks
// (one pass) and against one Graph_AddLink per link, as a host builds; the
// scan of igraph's adjacency lists (igraph_adjlist_init) against the scans
// of our graph and of its compact adjacency. Prints the ratio of igraph's
// median time to ours (above 1: ours is faster), and the bytes per link each
// build holds at its peak and after, measured on the process's allocator.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/heap_peak.h"
#include "bench/support/median_reporter.h"
#include "bench/support/random_links.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "host/status.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kNodes = 100000;
constexpr int32_t kLinks = 1000000;

// 10^6 distinct links without self-links, in random order, so that both
// libraries hold exactly the same graph.
const RandomLinks& links() {
  static const RandomLinks data = make_random_links(kNodes, kLinks, 20240611, 0);
  return data;
}

Graph* build_ours() { return graph_from_links(links(), kNodes); }

Graph* build_link_by_link() {
  int32_t status = 0;
  GraphBuildOptions* options = GraphBuildOptions_Create(bench_settings(), &status);
  options->node_capacity = kNodes;
  options->link_capacity = kLinks;
  Graph* graph = Graph_Create(options, kNodes, &status);
  GraphBuildOptions_Free(options);
  if (graph == nullptr) std::abort();
  for (int32_t i = 0; i < kLinks; ++i) {
    Graph_AddLink(graph, links().from[i], links().to[i], &status);
    if (status != kStatusOk) std::abort();
  }
  return graph;
}

int64_t scan_ours(const Graph* graph) {
  int64_t sum = 0;
  const int32_t n = Graph_NodeCount(graph);
  for (int32_t v = 0; v < n; ++v) {
    const GraphNode* node = Graph_GetNode(graph, v);
    const int32_t degree = GraphNode_LinkCount(node);
    for (int32_t i = 0; i < degree; ++i) sum += GraphLink_OtherEnd(GraphNode_GetLink(node, i), node)->index;
  }
  return sum;
}

int64_t scan_compact(const CompactAdjacency& adjacency) {
  int64_t sum = 0;
  const int32_t* far = adjacency.far();
  for (int64_t e = 0; e < adjacency.entry_count(); ++e) sum += far[e];
  return sum;
}

void make_compact(const Graph* graph, CompactAdjacency* adjacency) {
  if (adjacency->build(graph, bench_settings()->pool, CompactAdjacencyRequest{}) != kStatusOk) std::abort();
}

template <Graph* (*Build)()>
void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    Graph* graph = Build();
    benchmark::DoNotOptimize(graph);
    state.PauseTiming();
    Graph_Destroy(graph);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}
void BM_BuildOurs(benchmark::State& state) { BM_Build<build_ours>(state); }
void BM_BuildLinkByLink(benchmark::State& state) { BM_Build<build_link_by_link>(state); }

void BM_ScanOurs(benchmark::State& state) {
  Graph* graph = build_ours();
  for (auto _ : state) benchmark::DoNotOptimize(scan_ours(graph));
  Graph_Destroy(graph);
  state.SetItemsProcessed(state.iterations() * kLinks * 2);
}

void BM_ScanCompact(benchmark::State& state) {
  Graph* graph = build_ours();
  CompactAdjacency adjacency;
  make_compact(graph, &adjacency);
  for (auto _ : state) benchmark::DoNotOptimize(scan_compact(adjacency));
  adjacency.release();
  Graph_Destroy(graph);
  state.SetItemsProcessed(state.iterations() * kLinks * 2);
}

#ifdef QV_BENCH_WITH_IGRAPH
// igraph's input: the links as one edge vector, made outside the timed build.
igraph_vector_int_t* edge_vector() {
  static igraph_vector_int_t edges = [] {
    igraph_vector_int_t e;
    igraph_check(igraph_vector_int_init(&e, 2 * kLinks));
    for (int32_t i = 0; i < kLinks; ++i) {
      VECTOR(e)[2 * i] = links().from[i];
      VECTOR(e)[2 * i + 1] = links().to[i];
    }
    return e;
  }();
  return &edges;
}

void build_igraph(igraph_t* graph) { igraph_check(igraph_create(graph, edge_vector(), kNodes, IGRAPH_UNDIRECTED)); }

void make_adjlist(const igraph_t* graph, igraph_adjlist_t* adjacency) {
  igraph_check(igraph_adjlist_init(graph, adjacency, IGRAPH_ALL, IGRAPH_LOOPS_ONCE, IGRAPH_MULTIPLE));
}

int64_t scan_igraph(const igraph_adjlist_t* adjacency) {
  int64_t sum = 0;
  const igraph_integer_t n = igraph_adjlist_size(adjacency);
  for (igraph_integer_t v = 0; v < n; ++v) {
    const igraph_vector_int_t* neighbours = igraph_adjlist_get(adjacency, v);
    const igraph_integer_t degree = igraph_vector_int_size(neighbours);
    for (igraph_integer_t i = 0; i < degree; ++i) sum += VECTOR(*neighbours)[i];
  }
  return sum;
}

void BM_BuildIgraph(benchmark::State& state) {
  edge_vector();
  for (auto _ : state) {
    igraph_t graph;
    build_igraph(&graph);
    state.PauseTiming();
    igraph_destroy(&graph);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}

void BM_ScanIgraph(benchmark::State& state) {
  igraph_t graph;
  build_igraph(&graph);
  igraph_adjlist_t adjacency;
  make_adjlist(&graph, &adjacency);
  for (auto _ : state) benchmark::DoNotOptimize(scan_igraph(&adjacency));
  igraph_adjlist_destroy(&adjacency);
  igraph_destroy(&graph);
  state.SetItemsProcessed(state.iterations() * kLinks * 2);
}
#endif

constexpr int kRepetitions = 5;

#define QV_GRAPH_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
// Each library's run next to the other's, so that drifts of a shared machine touch both alike.
#ifdef QV_BENCH_WITH_IGRAPH
QV_GRAPH_BENCH(BM_BuildIgraph);
#endif
QV_GRAPH_BENCH(BM_BuildOurs);
QV_GRAPH_BENCH(BM_BuildLinkByLink);
#ifdef QV_BENCH_WITH_IGRAPH
QV_GRAPH_BENCH(BM_ScanIgraph);
#endif
QV_GRAPH_BENCH(BM_ScanCompact);
QV_GRAPH_BENCH(BM_ScanOurs);

void print_per_link(const char* what, int64_t peak, int64_t held) {
  std::printf("  %-44s %6.1f bytes per link at the peak, %6.1f held after\n", what,
              static_cast<double>(peak) / kLinks, static_cast<double>(held) / kLinks);
}

// What one build holds at its peak and after, beyond what was held before it.
template <typename Build>
void measure(const char* what, Build build) {
  const int64_t before = heap_in_use();
  heap_reset_peak();
  build();
  print_per_link(what, heap_peak() - before, heap_in_use() - before);
}

// One build of each, measured on its own before the timed runs: the scans
// must agree, and the memory each holds is reported per link.
bool measure_and_agree() {
  links();  // generated first: its memory is neither library's
  std::printf("memory on the process's allocator, inputs made beforehand:\n");
  Graph* graph = nullptr;
  measure("ours, Graph_CreateFromLinks", [&] { graph = build_ours(); });
  const int64_t ours_sum = scan_ours(graph);
  CompactAdjacency adjacency;
  measure("ours, its compact adjacency (every entry)", [&] { make_compact(graph, &adjacency); });
  if (scan_compact(adjacency) != ours_sum) {
    std::fprintf(stderr, "the compact adjacency's scan disagrees with the graph's\n");
    return false;
  }
  adjacency.release();
  Graph_Destroy(graph);
  measure("ours, one Graph_AddLink per link", [&] { graph = build_link_by_link(); });
  Graph_Destroy(graph);
#ifdef QV_BENCH_WITH_IGRAPH
  edge_vector();
  igraph_t reference;
  measure("igraph, igraph_create", [&] { build_igraph(&reference); });
  igraph_adjlist_t lists;
  measure("igraph, its adjacency lists (igraph_adjlist_init)", [&] { make_adjlist(&reference, &lists); });
  const int64_t igraph_sum = scan_igraph(&lists);
  igraph_adjlist_destroy(&lists);
  igraph_destroy(&reference);
  if (igraph_sum != ours_sum) {
    std::fprintf(stderr, "the scans disagree: %lld against igraph's %lld\n", static_cast<long long>(ours_sum),
                 static_cast<long long>(igraph_sum));
    return false;
  }
#endif
  return ours_sum > 0;
}

}  // namespace

int main(int argc, char** argv) {
  return run_with_ratios(argc, argv, std::to_string(kLinks) + " links on " + std::to_string(kNodes) +
                                         " nodes, undirected, in random order",
                         measure_and_agree, "Median time of igraph over ours (above 1: ours is faster):",
                         {{"BM_BuildIgraph", "BM_BuildOurs"},
                          {"BM_BuildIgraph", "BM_BuildLinkByLink"},
                          {"BM_ScanIgraph", "BM_ScanCompact"},
                          {"BM_ScanIgraph", "BM_ScanOurs"}});
}
