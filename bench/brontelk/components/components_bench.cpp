// Connected and biconnected components of an undirected graph of 10^6 random
// links on 5 * 10^5 nodes, against igraph's C library
// (igraph_connected_components, igraph_biconnected_components with the
// links of each component and the articulation points) on the same graph in
// the same process. Ours run as the graph summary runs them: a result made
// and freed per call, no messages. Prints the ratio of igraph's median time
// to ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/median_reporter.h"
#include "bench/support/random_links.h"
#include "brontelk/src/components/biconcomp.h"
#include "brontelk/src/components/con_comp.h"
#include "brontelk/src/components/con_comp_options.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "core/settings/options_free.h"
#include "host/status.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

// One random link list feeds two lazily built graphs, ours and igraph's, each kept for the life of
// the process, so the timed loops measure the component searches and not graph construction. The
// agreement check runs every method once, which also builds both graphs, and compares the counts.
// The benchmarks then call the same wrappers, and main pairs them by registered name for the
// ratios. Our wrappers share one set of options, and the method is rewritten on each connected
// run, so they must not run at the same time.
constexpr int32_t kNodes = 500000;
// Two link ends per link give 2 * 1000000 / 500000 = 4 link ends per node on average.
constexpr int32_t kLinks = 1000000;

const RandomLinks& links() { return kept_random_links(kNodes, kLinks, 20240612, 0); }

// Plain pointers without a destructor: the single instance lives in a function-level static and is
// kept until the process ends.
struct Ours {
  Graph* graph = nullptr;
  GraphConCompOptions* connected = nullptr;
  GraphBiConCompOptions* biconnected = nullptr;
};

// Built on the first call only. Whoever calls first pays for the graph, so the agreement check has
// to come before the timed loops.
Ours& ours() {
  static Ours o = [] {
    Ours built;
    built.graph = graph_from_links(links(), kNodes, [](GraphBuildOptions* options) {
      // Both requests are set in the callback that fills the build options, since one graph serves
      // the connected and the biconnected runs.
      options->component_request = 1;
      options->biconnected_request = 1;
    });
    int32_t status = 0;
    built.connected = GraphConComp_CreateOptions(bench_settings(), &status);
    built.biconnected = GraphBiConComp_CreateOptions(bench_settings(), &status);
    if (built.connected == nullptr || built.biconnected == nullptr) std::abort();
    built.connected->print_level = 0;
    built.biconnected->print_level = 0;
    return built;
  }();
  return o;
}

// Method 1 is union-find and 0 the other search; the choice stays in the shared options until the
// next call. The count is written only when a result comes back, so callers set it beforehand.
int32_t connected_ours(int32_t method, int32_t* count) {
  Ours& o = ours();
  o.connected->method = method;
  int32_t status = -1;
  GraphConCompResult* result = GraphConComp_Comp(o.graph, nullptr, o.connected, &status);
  if (result == nullptr) return status;
  *count = result->component_count;
  GraphConComp_FreeResult(result);
  return status;
}

int32_t biconnected_ours(int32_t* count, int32_t* points) {
  Ours& o = ours();
  int32_t status = -1;
  GraphBiConCompResult* result = GraphBiConComp_CalcComp(o.graph, o.biconnected, &status);
  if (result == nullptr) return status;
  *count = result->component_count;
  *points = result->articulation_count;
  // The counts are copied out above because the result is released here, inside the timed call.
  GraphBiConComp_FreeResult(result);
  return status;
}

void BM_ConnectedOurs(benchmark::State& state) {
  int32_t count = 0;
  // The returned status is handed to DoNotOptimize so that the compiler cannot treat the call's
  // outcome as unused.
  for (auto _ : state) benchmark::DoNotOptimize(connected_ours(0, &count));
}

void BM_UnionFindOurs(benchmark::State& state) {
  int32_t count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(connected_ours(1, &count));
}

void BM_BiconnectedOurs(benchmark::State& state) {
  int32_t count = 0;
  int32_t points = 0;
  for (auto _ : state) benchmark::DoNotOptimize(biconnected_ours(&count, &points));
}

#ifdef QV_BENCH_WITH_IGRAPH
// The lambda returns the igraph_t by value, which copies its pointers and not what they point to;
// the local is not destroyed, so the static one remains the sole owner.
igraph_t& reference() {
  static igraph_t graph = [] {
    igraph_t built;
    igraph_from_links(&built, links(), kNodes);
    return built;
  }();
  return graph;
}

igraph_integer_t connected_igraph() {
  igraph_vector_int_t membership;
  igraph_vector_int_t sizes;
  igraph_integer_t count = 0;
  // Both vectors start empty and igraph resizes them. Making and destroying them falls within the
  // timed call, as making and freeing the result does in ours.
  igraph_check(igraph_vector_int_init(&membership, 0));
  igraph_check(igraph_vector_int_init(&sizes, 0));
  igraph_check(igraph_connected_components(&reference(), &membership, &sizes, &count, IGRAPH_WEAK));
  igraph_vector_int_destroy(&sizes);
  igraph_vector_int_destroy(&membership);
  return count;
}

void biconnected_igraph(igraph_integer_t* count, igraph_integer_t* points) {
  igraph_vector_int_list_t component_links;
  igraph_vector_int_t articulation;
  igraph_check(igraph_vector_int_list_init(&component_links, 0));
  igraph_check(igraph_vector_int_init(&articulation, 0));
  // The null arguments skip the spanning-tree links and the node lists of each component, which
  // igraph would otherwise fill at extra cost.
  igraph_check(igraph_biconnected_components(&reference(), count, nullptr, &component_links, nullptr, &articulation));
  *points = igraph_vector_int_size(&articulation);
  igraph_vector_int_destroy(&articulation);
  igraph_vector_int_list_destroy(&component_links);
}

void BM_ConnectedIgraph(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(connected_igraph());
}

void BM_BiconnectedIgraph(benchmark::State& state) {
  igraph_integer_t count = 0;
  igraph_integer_t points = 0;
  for (auto _ : state) biconnected_igraph(&count, &points);
}

// The counts must agree before anything is timed.
bool agree() {
  int32_t dfs = 0;
  int32_t uf = 0;
  int32_t bi = 0;
  int32_t points = 0;
  // A failed run ends the check here, before its count, still 0, could be compared.
  if (connected_ours(0, &dfs) != kStatusOk || connected_ours(1, &uf) != kStatusOk) return false;
  if (biconnected_ours(&bi, &points) != kStatusOk) return false;
  const igraph_integer_t theirs = connected_igraph();
  igraph_integer_t their_bi = 0;
  igraph_integer_t their_points = 0;
  biconnected_igraph(&their_bi, &their_points);
  std::printf("components %d (union-find %d, igraph %ld); biconnected %d with %d articulation points (igraph %ld, %ld)\n",
              dfs, uf, static_cast<long>(theirs), bi, points, static_cast<long>(their_bi),
              static_cast<long>(their_points));
  return dfs == theirs && uf == theirs && bi == their_bi && points == their_points;
}
#else
// Without igraph only our graph is built, still before anything is timed.
bool agree() { return ours().graph != nullptr; }
#endif

constexpr int kRepetitions = 5;

// The function's name becomes the benchmark's name, which the pairs in main repeat as strings, so
// a rename must be made in both places. Each of the 5 repetitions runs for about a second or more,
// and the median is the third smallest time.
#define QV_COMPONENTS_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
#ifdef QV_BENCH_WITH_IGRAPH
QV_COMPONENTS_BENCH(BM_ConnectedIgraph);
#endif
QV_COMPONENTS_BENCH(BM_ConnectedOurs);
QV_COMPONENTS_BENCH(BM_UnionFindOurs);
#ifdef QV_BENCH_WITH_IGRAPH
QV_COMPONENTS_BENCH(BM_BiconnectedIgraph);
#endif
QV_COMPONENTS_BENCH(BM_BiconnectedOurs);

}  // namespace

int main(int argc, char** argv) {
  const std::string description = std::to_string(kLinks) + " links on " + std::to_string(kNodes) + " nodes, undirected";
  // Each pair names igraph's benchmark first and ours second: 30 ms against 20 ms would print 1.5.
  // Igraph's connected time serves both of our methods.
  return run_with_ratios(
      argc, argv, description, agree, "Median time of igraph over ours (above 1: ours is faster):",
      {{"BM_ConnectedIgraph", "BM_ConnectedOurs"},
       {"BM_ConnectedIgraph", "BM_UnionFindOurs"},
       {"BM_BiconnectedIgraph", "BM_BiconnectedOurs"}});
}
