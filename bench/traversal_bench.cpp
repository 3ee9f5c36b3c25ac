// Single-source breadth-first distances and Dijkstra on an undirected graph
// of 10^6 links, against igraph's C library (igraph_distances and
// igraph_distances_dijkstra, one source to all nodes) on the same graph in
// the same process. Ours run as the summary and centrality run them: one
// shortest-path state (arrays and queue) and one heap reused for every
// source. Sources rotate through the same sequence for both libraries.
// Prints the ratio of igraph's median time to ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "brontelk/src/dijkstra.h"
#include "brontelk/src/graph_bfs.h"
#include "brontelk/src/path_distance.h"
#include "brontelk/src/path_work_head.h"
#include "brontelk/src/shortest_path_state.h"
#include "brontelk/src/unweighted_paths.h"
#include "core/graph.h"
#include "core/graph_access.h"
#include "core/graph_add_link.h"
#include "core/graph_build_options.h"
#include "core/indexed_heap.h"
#include "frame/ext_settings.h"
#include "frame/status.h"
#include "host/pool.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

constexpr int32_t kNodes = 100000;
constexpr int32_t kLinks = 1000000;

// Backs the pool with the C heap. Only the zeroing flag is looked at; all other flags are ignored.
void* pool_allocate(HostPool*, int64_t size, int64_t flags) {
  return (flags & kHostAllocZeroed) != 0 ? std::calloc(1, static_cast<size_t>(size))
                                         : std::malloc(static_cast<size_t>(size));
}
int32_t pool_free(HostPool*, void* block) {
  std::free(block);
  return 0;
}
void* pool_reallocate(HostPool*, void* block, int64_t size, int64_t) {
  return std::realloc(block, static_cast<size_t>(size));
}

// Both objects are static because the settings keep the pool's address and graphs built from them
// are used until the process ends. Members not set here stay zero.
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

// 10^6 distinct links without self-links in random order, weights 1 to 100.
struct Links {
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  std::vector<double> weight;
};

// Built on the first call and shared, so both libraries load the same links in the same order.
// Rejection costs little: a million links are drawn from about five billion node pairs.
const Links& links() {
  static const Links data = [] {
    Links d;
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int32_t> node(0, kNodes - 1);
    std::uniform_int_distribution<int32_t> weight(1, 100);
    std::unordered_set<uint64_t> seen;
    seen.reserve(2 * kLinks);
    while (static_cast<int32_t>(d.from.size()) < kLinks) {
      const int32_t a = node(random);
      const int32_t b = node(random);
      if (a == b) continue;
      // The smaller node goes into the upper half, so both directions of a pair give one key.
      const uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
      if (!seen.insert(key).second) continue;
      d.from.push_back(a);
      d.to.push_back(b);
      // The weights are whole numbers, so path sums are exact in a double and agree() can compare
      // them without a tolerance.
      d.weight.push_back(weight(random));
    }
    return d;
  }();
  return data;
}

// 7919 shares no factor with 100000, so every node comes up once before the sequence repeats. It
// starts 0, 7919, 15838, and k = 13 wraps from 102947 to 2947. The product is taken in 64 bits, so
// large k does not overflow early.
int32_t source_at(int64_t k) { return static_cast<int32_t>((k * 7919) % kNodes); }

// The graph with the work arrays that all three traversals reuse. Each run writes over the last
// one's results, so they have to be read before the next run starts.
struct Ours {
  Graph* graph = nullptr;
  GraphShortPathState* state = nullptr;
  GraphPathWorkHead head{};
};

// Built once on the first call and kept for the process. A caller that times runs has to call this
// beforehand, or the first run would include loading the graph.
Ours& ours() {
  static Ours o = [] {
    Ours built;
    const Links& d = links();
    int32_t status = 0;
    GraphBuildOptions* options = GraphBuildOptions_Create(bench_settings(), &status);
    options->node_capacity = kNodes;
    options->link_capacity = kLinks;
    options->shortest_path_request = 1;
    options->link_weight = 1;
    built.graph = Graph_Create(options, kNodes, &status);
    // The options are needed only for creating the graph, and are freed before the null check so
    // that both outcomes release them.
    GraphBuildOptions_Free(options);
    if (built.graph == nullptr) std::abort();
    for (int32_t i = 0; i < kLinks; ++i) {
      GraphLink* link = Graph_AddLink(built.graph, d.from[i], d.to[i], &status);
      if (status != kStatusOk || GraphLink_SetWeight(link, built.graph, d.weight[i]) != kStatusOk) std::abort();
    }
    built.state = GraphShortPath_CreateState(built.graph, nullptr, &status);
    if (status != kStatusOk) std::abort();
    built.head.settings = bench_settings();
    built.head.node_count = kNodes;
    // The head points at the state's own colour and distance arrays, not at copies. dijkstra_ours
    // passes the same arrays again as arguments, so both routes must go on naming the same memory.
    built.head.colour = built.state->colour;
    built.head.distance = built.state->dist;
    // Room for every node, so one heap serves any source.
    built.head.heap = IndexedHeap_Create(bench_settings(), kNodes);
    return built;
  }();
  return o;
}

// Unweighted distances: leaves the hop counts in state->dist, where agree() reads them, and
// returns the status.
int32_t hops_ours(int32_t source) {
  Ours& o = ours();
  return GraphShortPath_DijkstraUnWeighted(o.graph, nullptr, bench_settings(), source, o.state->pred, o.state->dist,
                                           nullptr, o.state->colour, o.state->queue, nullptr);
}

// Gets the state's queue and colours but neither pred nor dist, so there are no distances for
// agree() to compare.
int32_t bfs_ours(int32_t source) {
  Ours& o = ours();
  return GraphBFS_Traverse(o.graph, nullptr, bench_settings(), source, o.state->queue, o.state->colour, nullptr,
                           nullptr);
}

// Weighted distances, also left in state->dist, with the heap supplied through the head.
int32_t dijkstra_ours(int32_t source) {
  Ours& o = ours();
  return GraphShortPath_DijkstraMem(o.graph, nullptr, bench_settings(), 0, 0, source, o.state->colour,
                                    o.state->pred, o.state->dist, nullptr, &o.head);
}

// k starts at 0 on each call, so every repetition walks the sources from the same beginning.
// DoNotOptimize keeps the returned status in use, so the call cannot be dropped as unused.
void BM_BfsOurs(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bfs_ours(source_at(k++)));
}

void BM_HopsOurs(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hops_ours(source_at(k++)));
}

void BM_DijkstraOurs(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_ours(source_at(k++)));
}

#ifdef QV_BENCH_WITH_IGRAPH
void check(igraph_error_t error) {
  if (error != IGRAPH_SUCCESS) std::abort();
}

// igraph's side of the comparison. The result matrix has one row and a column per node, and is
// reused by both igraph runs just as our arrays are.
struct Reference {
  igraph_t graph;
  igraph_vector_t weights;
  igraph_matrix_t result;
};

// Built once from the same links. igraph numbers edges in the order of the edge vector, so
// weights[i] belongs to link i, and the two must be filled in step.
Reference& reference() {
  static Reference r = [] {
    Reference built;
    const Links& d = links();
    igraph_vector_int_t edges;
    check(igraph_vector_int_init(&edges, 2 * static_cast<igraph_integer_t>(kLinks)));
    check(igraph_vector_init(&built.weights, kLinks));
    for (int32_t i = 0; i < kLinks; ++i) {
      VECTOR(edges)[2 * i] = d.from[i];
      VECTOR(edges)[2 * i + 1] = d.to[i];
      VECTOR(built.weights)[i] = d.weight[i];
    }
    check(igraph_create(&built.graph, &edges, kNodes, IGRAPH_UNDIRECTED));
    igraph_vector_int_destroy(&edges);
    check(igraph_matrix_init(&built.result, 1, kNodes));
    return built;
  }();
  return r;
}

// Writes the hop count to node v into row 0, column v of the shared result, replacing what the
// last run left there.
void hops_igraph(int32_t source) {
  Reference& r = reference();
  check(igraph_distances(&r.graph, &r.result, igraph_vss_1(source), igraph_vss_all(), IGRAPH_ALL));
}

void dijkstra_igraph(int32_t source) {
  Reference& r = reference();
  check(igraph_distances_dijkstra(&r.graph, &r.result, igraph_vss_1(source), igraph_vss_all(), &r.weights,
                                  IGRAPH_ALL));
}

void BM_HopsIgraph(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) hops_igraph(source_at(k++));
}

void BM_DijkstraIgraph(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) dijkstra_igraph(source_at(k++));
}

// The distances of a few sources must agree before anything is timed.
bool agree() {
  // Fetching both sides here also builds both graphs, which keeps that work out of the timings.
  // Sources 0, 7919 and 15838 are checked, first by hops and then by weight; each result is
  // compared at once because the next run overwrites it.
  Ours& o = ours();
  Reference& r = reference();
  for (int64_t k = 0; k < 3; ++k) {
    const int32_t s = source_at(k);
    if (hops_ours(s) != kStatusOk) return false;
    hops_igraph(s);
    for (int32_t v = 0; v < kNodes; ++v) {
      const double theirs = MATRIX(r.result, 0, v);
      // The two libraries mark unreachable nodes differently, so our marker is turned into
      // igraph's infinity, which equals itself in the comparison.
      const double mine = o.state->dist[v] == kInfiniteDistance ? IGRAPH_INFINITY : o.state->dist[v];
      if (theirs != mine) {
        std::fprintf(stderr, "hops from %d to %d: %g against igraph's %g\n", s, v, mine, theirs);
        return false;
      }
    }
    if (dijkstra_ours(s) != kStatusOk) return false;
    dijkstra_igraph(s);
    for (int32_t v = 0; v < kNodes; ++v) {
      const double theirs = MATRIX(r.result, 0, v);
      const double mine = o.state->dist[v] == kInfiniteDistance ? IGRAPH_INFINITY : o.state->dist[v];
      if (theirs != mine) {
        std::fprintf(stderr, "distance from %d to %d: %g against igraph's %g\n", s, v, mine, theirs);
        return false;
      }
    }
  }
  return true;
}
#endif

// More than one repetition is needed: the median that the ratios use is computed across them.
constexpr int kRepetitions = 5;

// Each repetition runs for at least two seconds, and only the aggregates are printed, not the
// single repetitions.
#define QV_TRAVERSAL_BENCH(name)                                                                 \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(kRepetitions)-> \
      ReportAggregatesOnly(true)
// Each library's run next to the other's, so that drifts of a shared machine
// touch both alike.
#ifdef QV_BENCH_WITH_IGRAPH
QV_TRAVERSAL_BENCH(BM_HopsIgraph);
#endif
// Benchmarks run in the order they are registered, so moving these lines changes which runs are
// neighbours in time.
QV_TRAVERSAL_BENCH(BM_HopsOurs);
QV_TRAVERSAL_BENCH(BM_BfsOurs);
#ifdef QV_BENCH_WITH_IGRAPH
QV_TRAVERSAL_BENCH(BM_DijkstraIgraph);
#endif
QV_TRAVERSAL_BENCH(BM_DijkstraOurs);

// Keeps the medians by function name while the console output goes on as usual. The times stay in
// the benchmarks' own unit, which is milliseconds for all of them and cancels out in a ratio.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

// Prints nothing when either median is missing, as when a filter left the benchmark out or igraph
// is not built in. The check on ours also prevents a division by zero.
void print_ratio(const MedianReporter& reporter, const char* reference_name, const char* ours_name) {
  const auto r = reporter.medians.find(reference_name);
  const auto o = reporter.medians.find(ours_name);
  if (r == reporter.medians.end() || o == reporter.medians.end() || o->second <= 0.0) return;
  std::printf("ratio %-18s / %-16s = %.2f\n", reference_name, ours_name, r->second / o->second);
}

}  // namespace

// Flags are read first, so a mistyped one ends the run before the costly graph building. The
// ratios come last because the reporter has no medians until the benchmarks have finished.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%d links on %d nodes, undirected, weights 1 to 100; one source per iteration\n", kLinks, kNodes);
#ifdef QV_BENCH_WITH_IGRAPH
  if (!agree()) return 1;
#else
  // With nothing to compare against, the graph is still built here so that the first timed run
  // does not pay for it.
  ours();
#endif
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nMedian time of igraph over ours (above 1: ours is faster):\n");
  print_ratio(reporter, "BM_HopsIgraph", "BM_HopsOurs");
  // Both of our unweighted traversals are set against igraph's single unweighted run, although
  // this one produces no distances.
  print_ratio(reporter, "BM_HopsIgraph", "BM_BfsOurs");
  print_ratio(reporter, "BM_DijkstraIgraph", "BM_DijkstraOurs");
  return 0;
}
