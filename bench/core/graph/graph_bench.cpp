// Building an undirected graph of 10^6 links through Graph_AddLink and a full
// scan of every node's adjacency, against igraph's C library (igraph_create,
// then igraph_adjlist_init and a scan of the adjacency lists) on the same
// links in the same process. Prints the ratio of igraph's median time to ours
// (above 1: ours is faster) and the memory per link of each.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/median_reporter.h"
#include "bench/support/random_links.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"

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

void BM_BuildOurs(benchmark::State& state) {
  for (auto _ : state) {
    Graph* graph = build_ours();
    benchmark::DoNotOptimize(graph);
    state.PauseTiming();
    Graph_Destroy(graph);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}

void BM_ScanOurs(benchmark::State& state) {
  Graph* graph = build_ours();
  for (auto _ : state) benchmark::DoNotOptimize(scan_ours(graph));
  Graph_Destroy(graph);
  state.SetItemsProcessed(state.iterations() * kLinks * 2);
}

void BM_BuildAndScanOurs(benchmark::State& state) {
  for (auto _ : state) {
    Graph* graph = build_ours();
    benchmark::DoNotOptimize(scan_ours(graph));
    state.PauseTiming();
    Graph_Destroy(graph);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}

#ifdef QV_BENCH_WITH_IGRAPH
void build_igraph(igraph_t* graph) { igraph_from_links(graph, links(), kNodes); }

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

void BM_BuildAndScanIgraph(benchmark::State& state) {
  for (auto _ : state) {
    igraph_t graph;
    build_igraph(&graph);
    igraph_adjlist_t adjacency;
    make_adjlist(&graph, &adjacency);
    benchmark::DoNotOptimize(scan_igraph(&adjacency));
    state.PauseTiming();
    igraph_adjlist_destroy(&adjacency);
    igraph_destroy(&graph);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}
#endif

constexpr int kRepetitions = 5;

#define QV_GRAPH_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
QV_GRAPH_BENCH(BM_BuildOurs);
QV_GRAPH_BENCH(BM_ScanOurs);
QV_GRAPH_BENCH(BM_BuildAndScanOurs);
#ifdef QV_BENCH_WITH_IGRAPH
QV_GRAPH_BENCH(BM_BuildIgraph);
QV_GRAPH_BENCH(BM_ScanIgraph);
QV_GRAPH_BENCH(BM_BuildAndScanIgraph);
#endif

void print_ratio(const MedianReporter& reporter, const char* reference, const char* ours) {
  const double ratio = median_ratio(reporter, reference, ours);
  if (ratio <= 0.0) return;
  std::printf("ratio %-22s / %-20s = %.2f   (ours %.1f ns per link)\n", reference, ours, ratio,
              reporter.median(ours) * 1e6 / kLinks);
}

// Bytes the C library's allocator holds, small and mapped blocks together.
int64_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// One build of each, measured on its own before the timed runs: the scans
// must agree, and the memory each graph holds is reported per link.
bool measure_and_agree() {
  links();  // generated first: its memory is neither library's
  const int64_t heap_before = heap_in_use();
  bench_pool_reset_peak();
  const int64_t pool_before = bench_pool_in_use();
  Graph* graph = build_ours();
  const int64_t ours_heap = heap_in_use() - heap_before;
  const int64_t ours_peak = bench_pool_peak() - pool_before;
  const int64_t ours_held = bench_pool_in_use() - pool_before;
  const int64_t ours_sum = scan_ours(graph);
  Graph_Destroy(graph);
  std::printf("ours:   %.1f bytes per link held after the build, %.1f at the peak of the build"
              " (heap growth %.1f)\n",
              static_cast<double>(ours_held) / kLinks, static_cast<double>(ours_peak) / kLinks,
              static_cast<double>(ours_heap) / kLinks);
#ifdef QV_BENCH_WITH_IGRAPH
  const int64_t before = heap_in_use();
  igraph_t reference;
  build_igraph(&reference);
  const int64_t graph_bytes = heap_in_use() - before;
  igraph_adjlist_t adjacency;
  make_adjlist(&reference, &adjacency);
  const int64_t with_lists = heap_in_use() - before;
  const int64_t igraph_sum = scan_igraph(&adjacency);
  igraph_adjlist_destroy(&adjacency);
  igraph_destroy(&reference);
  std::printf("igraph: %.1f bytes per link held by the graph, %.1f with its adjacency lists\n",
              static_cast<double>(graph_bytes) / kLinks, static_cast<double>(with_lists) / kLinks);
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%d links on %d nodes, undirected, in random order\n", kLinks, kNodes);
  if (!measure_and_agree()) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nMedian time of igraph over ours (above 1: ours is faster):\n");
  print_ratio(reporter, "BM_BuildIgraph", "BM_BuildOurs");
  print_ratio(reporter, "BM_ScanIgraph", "BM_ScanOurs");
  print_ratio(reporter, "BM_BuildAndScanIgraph", "BM_BuildAndScanOurs");
  return 0;
}
