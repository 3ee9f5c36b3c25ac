// Single-source breadth-first distances and Dijkstra on an undirected graph
// of 10^6 links, against igraph's C library (igraph_distances and
// igraph_distances_dijkstra, one source to all nodes) on the same graph in
// the same process. Ours run two ways: as the all-source drivers run them,
// over a compact adjacency built once, with one shortest-path state and one
// heap reused for every source ("Compact"); and as a lone single-source call
// walks the graph itself. The building of the compact adjacency is timed
// too: a lone call is worth walking the graph when one search costs less.
// Sources rotate through the same sequence for both libraries. Prints the
// ratio of igraph's median time to ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/median_reporter.h"
#include "bench/support/random_links.h"
#include "brontelk/src/paths/compact_searches.h"
#include "brontelk/src/paths/dijkstra.h"
#include "brontelk/src/paths/graph_bfs.h"
#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/paths/path_work_head.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/paths/unweighted_paths.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "core/containers/indexed_heap.h"
#include "host/status.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

// Each undirected link touches two nodes, so a node has 2 * 1000000 / 100000 = 20 neighbours on
// average.
constexpr int32_t kNodes = 100000;
constexpr int32_t kLinks = 1000000;

// 10^6 distinct links without self-links in random order, weights 1 to 100.
const RandomLinks& links() { return kept_random_links(kNodes, kLinks, 20240611, 100); }

// 7919 is prime and shares no factor with 100000, so k = 0 to 99999 visits every node once before
// the sequence repeats: 0, 7919, 15838, and at k = 13, 102947 % 100000 = 2947. The product is
// formed in 64 bits, so a large iteration count does not overflow an int32_t.
int32_t source_at(int64_t k) { return static_cast<int32_t>((k * 7919) % kNodes); }

// One set of work arrays serves every search here, so a result in state->dist lasts only until the
// next search. Read it before calling another one.
struct Ours {
  Graph* graph = nullptr;
  GraphShortPathState* state = nullptr;
  GraphPathWorkHead head{};
  CompactAdjacency hops;      // every entry
  CompactAdjacency weighted;  // out-entries with link attribute 60
  // Used by the compact hop search alone; the searches that walk the graph take state->queue
  // instead.
  std::vector<int32_t> queue;
};

// Shared by the setup and the timed weighted build, so that the build being timed is the one the
// compact Dijkstra relies on.
const CompactAdjacencyRequest kWeightedRequest{AdjacencyDirection::out, false, AdjacencyLengths::weight};

// Built on the first call and kept until the process ends. A benchmark must therefore reach it
// before its timed loop, or rely on agree() having done so, to keep the setup out of the times.
// Any failure aborts.
Ours& ours() {
  static Ours o = [] {
    Ours built;
    built.graph = graph_from_links(links(), kNodes, [](GraphBuildOptions* options) {
      options->shortest_path_request = 1;
    });
    int32_t status = 0;
    built.state = GraphShortPath_CreateState(built.graph, nullptr, &status);
    if (status != kStatusOk) std::abort();
    built.head.settings = bench_settings();
    built.head.node_count = kNodes;
    // The head borrows the state's arrays rather than owning its own, so dijkstra_ours passes the
    // same memory both directly and through the head. The pointers lead into *state, not into
    // built, and so survive the return by value.
    built.head.colour = built.state->colour;
    built.head.distance = built.state->dist;
    built.head.heap = IndexedHeap_Create(bench_settings(), kNodes);
    if (built.hops.build(built.graph, bench_settings()->pool, CompactAdjacencyRequest{}) != kStatusOk ||
        built.weighted.build(built.graph, bench_settings()->pool, kWeightedRequest) != kStatusOk)
      std::abort();
    // Resized rather than reserved, because the search gets a bare pointer and writes to the
    // elements; one slot per node.
    built.queue.resize(kNodes);
    return built;
  }();
  return o;
}

// Leaves its distances in state->dist and returns no status. The order here is pred, dist, colour,
// while the compact Dijkstra takes colour, pred, dist.
void hops_compact(int32_t source) {
  Ours& o = ours();
  CompactPaths_Hops(o.hops, source, o.state->pred, o.state->dist, o.state->colour, o.queue.data());
}

// Borrows the heap from the head, the same one dijkstra_ours uses, so neither pays for creating a
// heap per source.
void dijkstra_compact(int32_t source) {
  Ours& o = ours();
  CompactPaths_Dijkstra(o.weighted, source, o.state->colour, o.state->pred, o.state->dist, o.head.heap);
}

int32_t hops_ours(int32_t source) {
  Ours& o = ours();
  return GraphShortPath_DijkstraUnWeighted(o.graph, nullptr, bench_settings(), source, o.state->pred, o.state->dist,
                                           nullptr, o.state->colour, o.state->queue, nullptr);
}

// No pred or dist array is passed, so this run yields no distances and agree() does not compare
// it.
int32_t bfs_ours(int32_t source) {
  Ours& o = ours();
  return GraphBFS_Traverse(o.graph, nullptr, bench_settings(), source, o.state->queue, o.state->colour, nullptr,
                           nullptr);
}

int32_t dijkstra_ours(int32_t source) {
  Ours& o = ours();
  return GraphShortPath_DijkstraMem(o.graph, nullptr, bench_settings(), 0, 0, source, o.state->colour,
                                    o.state->pred, o.state->dist, nullptr, &o.head);
}

// k starts at 0 on every entry, so each repetition, and each library, begins with the same
// sources. The returned status is only kept from being optimised away, not checked.
void BM_BfsOurs(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bfs_ours(source_at(k++)));
}

void BM_HopsOurs(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hops_ours(source_at(k++)));
}

void BM_HopsCompact(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) hops_compact(source_at(k++));
}

void BM_DijkstraCompact(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) dijkstra_compact(source_at(k++));
}

// The graph is fetched before the loop. The adjacency lives inside it, so each iteration pays for
// building and for destroying one.
void BM_BuildAdjacency(benchmark::State& state) {
  const Graph* graph = ours().graph;
  for (auto _ : state) {
    CompactAdjacency adjacency;
    if (adjacency.build(graph, bench_settings()->pool, CompactAdjacencyRequest{}) != kStatusOk) std::abort();
  }
}

void BM_BuildAdjacencyWeighted(benchmark::State& state) {
  const Graph* graph = ours().graph;
  for (auto _ : state) {
    CompactAdjacency adjacency;
    if (adjacency.build(graph, bench_settings()->pool, kWeightedRequest) != kStatusOk) std::abort();
  }
}

void BM_DijkstraOurs(benchmark::State& state) {
  int64_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_ours(source_at(k++)));
}

#ifdef QV_BENCH_WITH_IGRAPH
struct Reference {
  igraph_t graph;
  igraph_vector_t weights;
  igraph_matrix_t result;
};

// igraph reads weights by edge id, so weight i fits link i only as long as igraph_from_links adds
// the links in their given order. The igraph structs are plain C structs without destructors, so
// returning them by value frees nothing.
Reference& reference() {
  static Reference r = [] {
    Reference built;
    const RandomLinks& d = links();
    igraph_from_links(&built.graph, d, kNodes);
    igraph_check(igraph_vector_init(&built.weights, kLinks));
    for (int32_t i = 0; i < kLinks; ++i) VECTOR(built.weights)[i] = d.weight[i];
    igraph_check(igraph_matrix_init(&built.result, 1, kNodes));
    return built;
  }();
  return r;
}

void hops_igraph(int32_t source) {
  Reference& r = reference();
  igraph_check(igraph_distances(&r.graph, &r.result, igraph_vss_1(source), igraph_vss_all(), IGRAPH_ALL));
}

void dijkstra_igraph(int32_t source) {
  Reference& r = reference();
  igraph_check(igraph_distances_dijkstra(&r.graph, &r.result, igraph_vss_1(source), igraph_vss_all(), &r.weights,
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
  Ours& o = ours();
  Reference& r = reference();
  // Checks sources 0, 7919 and 15838, the first three that the benchmarks use.
  for (int64_t k = 0; k < 3; ++k) {
    const int32_t s = source_at(k);
    if (hops_ours(s) != kStatusOk) return false;
    hops_igraph(s);
    for (int32_t v = 0; v < kNodes; ++v) {
      const double theirs = MATRIX(r.result, 0, v);
      // Unreached nodes carry a marker value on our side and infinity on igraph's. Mapping one to
      // the other lets equal infinities pass the exact comparison; hop counts, at most 99999, are
      // exact in a double.
      const double mine = o.state->dist[v] == kInfiniteDistance ? IGRAPH_INFINITY : o.state->dist[v];
      if (theirs != mine) {
        std::fprintf(stderr, "hops from %d to %d: %g against igraph's %g\n", s, v, mine, theirs);
        return false;
      }
    }
    // Overwrites our distances, which have been compared by now, while igraph's row still holds
    // the hops and serves a second time.
    hops_compact(s);
    for (int32_t v = 0; v < kNodes; ++v) {
      const double mine = o.state->dist[v] == kInfiniteDistance ? IGRAPH_INFINITY : o.state->dist[v];
      if (MATRIX(r.result, 0, v) != mine) {
        std::fprintf(stderr, "compact hops from %d to %d: %g against igraph's %g\n", s, v, mine,
                     MATRIX(r.result, 0, v));
        return false;
      }
    }
    if (dijkstra_ours(s) != kStatusOk) return false;
    // From here the row in r.result holds weighted distances, so both hop comparisons have to come
    // before it.
    dijkstra_igraph(s);
    for (int32_t v = 0; v < kNodes; ++v) {
      const double theirs = MATRIX(r.result, 0, v);
      const double mine = o.state->dist[v] == kInfiniteDistance ? IGRAPH_INFINITY : o.state->dist[v];
      if (theirs != mine) {
        std::fprintf(stderr, "distance from %d to %d: %g against igraph's %g\n", s, v, mine, theirs);
        return false;
      }
    }
    dijkstra_compact(s);
    for (int32_t v = 0; v < kNodes; ++v) {
      const double mine = o.state->dist[v] == kInfiniteDistance ? IGRAPH_INFINITY : o.state->dist[v];
      if (MATRIX(r.result, 0, v) != mine) {
        std::fprintf(stderr, "compact distance from %d to %d: %g against igraph's %g\n", s, v, mine,
                     MATRIX(r.result, 0, v));
        return false;
      }
    }
  }
  return true;
}
#else
// Without a reference, our side is still built before anything is timed.
bool agree() {
  // Called only for its side effect of building the static.
  ours();
  return true;
}
#endif

constexpr int kRepetitions = 5;

// Each repetition runs for about 2 s or more, so the nine benchmarks with igraph take at least
// some 90 s. Only aggregates are reported, among them the median that the ratios need.
#define QV_TRAVERSAL_BENCH(name)                                                                 \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(kRepetitions)-> \
      ReportAggregatesOnly(true)
// Each library's run next to the other's, so that drifts of a shared machine
// touch both alike.
#ifdef QV_BENCH_WITH_IGRAPH
QV_TRAVERSAL_BENCH(BM_HopsIgraph);
#endif
QV_TRAVERSAL_BENCH(BM_HopsCompact);
QV_TRAVERSAL_BENCH(BM_HopsOurs);
QV_TRAVERSAL_BENCH(BM_BfsOurs);
#ifdef QV_BENCH_WITH_IGRAPH
QV_TRAVERSAL_BENCH(BM_DijkstraIgraph);
#endif
QV_TRAVERSAL_BENCH(BM_DijkstraCompact);
QV_TRAVERSAL_BENCH(BM_DijkstraOurs);
QV_TRAVERSAL_BENCH(BM_BuildAdjacency);
QV_TRAVERSAL_BENCH(BM_BuildAdjacencyWeighted);

}  // namespace

int main(int argc, char** argv) {
  const std::string description = std::to_string(kLinks) + " links on " + std::to_string(kNodes) +
                                  " nodes, undirected, weights 1 to 100; one source per iteration";
  // Each pair is numerator, then denominator, named exactly as registered above. The last two
  // pairs set one search of ours over one adjacency build: 30 ms over 60 ms gives 0.5, a build
  // that costs as much as two searches.
  return run_with_ratios(argc, argv, description, agree, "Median time of igraph over ours (above 1: ours is faster):",
                         {{"BM_HopsIgraph", "BM_HopsCompact"},
                          {"BM_HopsIgraph", "BM_HopsOurs"},
                          {"BM_HopsIgraph", "BM_BfsOurs"},
                          {"BM_DijkstraIgraph", "BM_DijkstraCompact"},
                          {"BM_DijkstraIgraph", "BM_DijkstraOurs"},
                          {"BM_HopsOurs", "BM_BuildAdjacency"},
                          {"BM_DijkstraOurs", "BM_BuildAdjacencyWeighted"}});
}
