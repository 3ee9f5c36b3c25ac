// Building an undirected graph of 10^6 links through Graph_AddLink and a full
// scan of every node's adjacency, against igraph's C library (igraph_create,
// then igraph_adjlist_init and a scan of the adjacency lists) on the same
// links in the same process. Prints the ratio of igraph's median time to ours
// (above 1: ours is faster) and the memory per link of each.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/graph.h"
#include "core/graph_access.h"
#include "core/graph_add_link.h"
#include "core/graph_build_options.h"
#include "frame/ext_settings.h"
#include "frame/status.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

// Times building and scanning the same random links in our graph and in igraph, and measures the
// memory each holds. The link list is made once, on first use, and shared by both sides; our graph
// takes its memory from a pool that counts bytes. An untimed build and scan of each side comes
// first and ends the program if the sums disagree. The timed runs follow, and a reporter keeps
// their medians for the closing ratios. The igraph half exists only under QV_BENCH_WITH_IGRAPH.
constexpr int32_t kNodes = 100000;
constexpr int32_t kLinks = 1000000;

// A malloc pool that keeps the bytes in use and their peak, so that the
// graph's own memory can be told apart from the process's.
struct PoolCounters {
  std::atomic<int64_t> in_use{0};
  std::atomic<int64_t> peak{0};
};
// Shared by the pool functions and never set back to zero as a whole, so a reader takes
// differences from a value noted beforehand.
PoolCounters g_counters;
// Room in front of each block for its size. The size fills only 8 bytes; 16 keep the block on the
// 16-byte boundary malloc gives on common 64-bit platforms.
constexpr size_t kHeader = 16;

// fetch_add returns the old value, hence the second delta. A failed exchange reloads peak, so the
// loop ends once this thread or another has stored a peak of at least now. From 100 in use and a
// peak of 120, a delta of 50 lifts both to 150; a later -50 leaves the peak at 150.
void count(int64_t delta) {
  const int64_t now = g_counters.in_use.fetch_add(delta) + delta;
  int64_t peak = g_counters.peak.load();
  while (now > peak && !g_counters.peak.compare_exchange_weak(peak, now)) {
  }
}

// Counts the requested size alone, without the header or malloc's own overhead. A failed
// allocation returns null and leaves the counters as they were.
void* pool_allocate(HostPool*, int64_t size, int64_t flags) {
  auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof(size));
  if ((flags & kHostAllocZeroed) != 0) std::memset(block + kHeader, 0, static_cast<size_t>(size));
  count(size);
  return block + kHeader;
}
// The size has to be read from the header before the block is released. Null is accepted and
// counts nothing.
int32_t pool_free(HostPool*, void* block) {
  if (block == nullptr) return 0;
  auto* start = static_cast<unsigned char*>(block) - kHeader;
  int64_t size = 0;
  std::memcpy(&size, start, sizeof(size));
  count(-size);
  std::free(start);
  return 0;
}
// The old size is read first because realloc may release the old block. On failure that block, its
// header and its count all stay valid. Only the difference is counted: growing from 64 to 96 bytes
// adds 32, even if realloc briefly holds two copies.
void* pool_reallocate(HostPool* pool, void* block, int64_t size, int64_t flags) {
  if (block == nullptr) return pool_allocate(pool, size, flags);
  auto* start = static_cast<unsigned char*>(block) - kHeader;
  int64_t old_size = 0;
  std::memcpy(&old_size, start, sizeof(old_size));
  auto* grown = static_cast<unsigned char*>(std::realloc(start, static_cast<size_t>(size) + kHeader));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof(size));
  count(size - old_size);
  return grown + kHeader;
}

// Both objects are static because the settings point at the pool, and graphs made with them use it
// until they are destroyed.
GraphExtSettings* bench_settings() {
  static HostPool pool = [] {
    HostPool p{};
    p.allocate = pool_allocate;
    p.free = pool_free;
    p.reallocate = pool_reallocate;
    return p;
  }();
  static GraphExtSettings settings = [] {
    GraphExtSettings s{};
    s.pool = &pool;
    return s;
  }();
  return &settings;
}

// 10^6 distinct links without self-links, in random order, so that both
// libraries hold exactly the same graph.
struct Links {
  std::vector<int32_t> from;
  std::vector<int32_t> to;
};

// The fixed seed gives the same links on every run with the same standard library. Rejected draws
// are rare: 10^6 links are taken from about 5 * 10^9 possible pairs.
const Links& links() {
  static const Links data = [] {
    Links d;
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int32_t> node(0, kNodes - 1);
    std::unordered_set<uint64_t> seen;
    seen.reserve(2 * kLinks);
    while (static_cast<int32_t>(d.from.size()) < kLinks) {
      const int32_t a = node(random);
      const int32_t b = node(random);
      if (a == b) continue;
      // The smaller end goes in the high half, so 7-3 and 3-7 share one key and the second is
      // dropped. The stored link keeps its ends in the order drawn.
      const uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
      if (!seen.insert(key).second) continue;
      d.from.push_back(a);
      d.to.push_back(b);
    }
    return d;
  }();
  return data;
}

// The caller owns the graph and must destroy it. Any failed link aborts, since the time of a
// partial build would mean nothing.
Graph* build_ours() {
  const Links& d = links();
  int32_t status = 0;
  GraphBuildOptions* options = GraphBuildOptions_Create(bench_settings(), &status);
  options->node_capacity = kNodes;
  options->link_capacity = kLinks;
  Graph* graph = Graph_Create(options, kNodes, &status);
  GraphBuildOptions_Free(options);
  if (graph == nullptr) std::abort();
  for (int32_t i = 0; i < kLinks; ++i) {
    Graph_AddLink(graph, d.from[i], d.to[i], &status);
    if (status != kStatusOk) std::abort();
  }
  return graph;
}

// Each link is met from both its ends: 3-7 adds 7 at node 3 and 3 at node 7. The sum doesn't
// depend on the order of links, so it can be compared with igraph's; it can pass 32 bits, hence
// int64_t.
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

// Releasing the graph is kept out of the time. The link list is already made by then, as main
// measures before it runs the benchmarks.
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
  // Twice the links, because a scan visits each one from both ends.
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
void check(igraph_error_t error) {
  if (error != IGRAPH_SUCCESS) std::abort();
}

// igraph takes the links as one flat vector, link i at places 2i and 2i + 1. Filling it counts as
// part of the build time. igraph_create copies what it needs, so the vector is released here.
void build_igraph(igraph_t* graph) {
  const Links& d = links();
  igraph_vector_int_t edges;
  check(igraph_vector_int_init(&edges, 2 * static_cast<igraph_integer_t>(kLinks)));
  for (int32_t i = 0; i < kLinks; ++i) {
    VECTOR(edges)[2 * i] = d.from[i];
    VECTOR(edges)[2 * i + 1] = d.to[i];
  }
  check(igraph_create(graph, &edges, kNodes, IGRAPH_UNDIRECTED));
  igraph_vector_int_destroy(&edges);
}

// The links hold no self-links or duplicates, so the loop and multiple settings drop nothing and
// each link appears in two lists.
void make_adjlist(const igraph_t* graph, igraph_adjlist_t* adjacency) {
  check(igraph_adjlist_init(graph, adjacency, IGRAPH_ALL, IGRAPH_LOOPS_ONCE, IGRAPH_MULTIPLE));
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

// The adjacency lists are made before the loop, so only the scan is timed.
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

// Here making the lists is timed too, since this scan can't start without them.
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

// The library computes a median only over repeated runs, and MedianReporter depends on it.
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

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // Keyed by the bare function name, without the repetition suffix, so print_ratio can look
        // it up. The time is in the benchmark's unit, milliseconds.
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

// Prints nothing if either median is missing, as when a filter skips a benchmark or igraph isn't
// built in. With 300 ms against our 150 ms the ratio is 2.00, and 150 * 1e6 / 10^6 links gives 150
// ns per link.
void print_ratio(const MedianReporter& reporter, const char* reference, const char* ours) {
  const auto r = reporter.medians.find(reference);
  const auto o = reporter.medians.find(ours);
  if (r == reporter.medians.end() || o == reporter.medians.end() || o->second <= 0.0) return;
  std::printf("ratio %-22s / %-20s = %.2f   (ours %.1f ns per link)\n", reference, ours, r->second / o->second,
              o->second * 1e6 / kLinks);
}

// Bytes the C library's allocator holds, small and mapped blocks together.
int64_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// One build of each, measured on its own before the timed runs: the scans
// must agree, and the memory each graph holds is reported per link.
bool measure_and_agree() {
  // Makes the link list before the first heap reading; otherwise its arrays would be counted as
  // our graph's memory.
  const Links& d = links();
  (void)d;
  const int64_t heap_before = heap_in_use();
  // Lowers the peak to the present use, so that it then shows this build alone.
  g_counters.peak = g_counters.in_use.load();
  const int64_t pool_before = g_counters.in_use.load();
  Graph* graph = build_ours();
  const int64_t ours_heap = heap_in_use() - heap_before;
  const int64_t ours_peak = g_counters.peak.load() - pool_before;
  const int64_t ours_held = g_counters.in_use.load() - pool_before;
  const int64_t ours_sum = scan_ours(graph);
  Graph_Destroy(graph);
  std::printf("ours:   %.1f bytes per link held after the build, %.1f at the peak of the build"
              " (heap growth %.1f)\n",
              static_cast<double>(ours_held) / kLinks, static_cast<double>(ours_peak) / kLinks,
              static_cast<double>(ours_heap) / kLinks);
#ifdef QV_BENCH_WITH_IGRAPH
  // A new baseline, taken after our graph is destroyed. Both igraph figures start from it, so the
  // second includes the graph as well as its lists.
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
  // Must come before the timed runs, as it also makes the link list they share.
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
