// Page rank, eigenvector centrality and hub and authority scores on a
// Kronecker graph of 2^16 nodes (gapbs's generator, degree 16), against
// igraph's C library in the same process on the same graph: igraph_pagerank
// (PRPACK, whose tolerance is 1e-10, so ours runs at 1e-10 too),
// igraph_eigenvector_centrality and igraph_hub_and_authority_scores (ARPACK,
// default options). Ours run as the centrality run calls them, method 1 for
// the eigen-solver measures. Page rank and eigenvector centrality run on the
// undirected graph, hubs and authorities on the directed one. Ours run on one
// thread, so igraph's OpenMP loops (PRPACK's) are held to one thread too. Prints the
// ratio of igraph's median time to ours (above 1: ours is faster), and the
// time of one page-rank step over one plain pass that sums the link columns
// the steps read (the distance to the memory-bandwidth limit).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/best_time.h"
#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/kronecker_links.h"
#include "bench/support/median_reporter.h"
#include "brontelk/src/spectral/eigenvector.h"
#include "brontelk/src/spectral/hub_auth.h"
#include "brontelk/src/spectral/page_rank.h"
#include "brontelk/src/spectral/page_rank_iterate.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/message_handler.h"
#include "host/status.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

// Both libraries take their graph size from these: the link generator gets kScale and the graph
// builders get kNodes, so the two must stay tied. A scale of 16 gives 1 << 16 = 65,536 nodes.
constexpr int32_t kScale = 16;
constexpr int32_t kNodes = 1 << kScale;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 27491095;
constexpr double kDamping = 0.85;
constexpr double kTolerance = 1e-10;
constexpr int32_t kIterationLimit = 10000;
constexpr double kPerturbation = 1e-6;

// Made at the first call and kept for the whole process. Our graph and igraph's are both built
// from this one list, which is what makes their scores comparable node by node.
const RandomLinks& undirected_links() {
  static const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  return links;
}
const RandomLinks& directed_links() {
  static const RandomLinks links = make_kronecker_links(kScale, kDegree, true, kSeed, 0);
  return links;
}

// Built at the first call and reused by every later one. agree() makes that first call, so
// building the graph stays out of the timed loops.
Graph* undirected_graph() {
  static Graph* graph = graph_from_links(undirected_links(), kNodes);
  return graph;
}
Graph* directed_graph() {
  static Graph* graph = graph_from_links(directed_links(), kNodes,
                                         [](GraphBuildOptions* options) { options->graph_type = kGraphDirected; });
  return graph;
}

// Slot 0 is shared by page rank and eigenvector centrality, so its scores must be compared before
// the other measure runs; slots 1 and 2 take the hub and the authority scores. Each slot has room
// for 2 * 65,536 = 131,072 values, of which the comparisons read the first kNodes.
std::vector<double>& scores(int index) {
  static std::vector<double> kept[3] = {std::vector<double>(2 * kNodes), std::vector<double>(2 * kNodes),
                                        std::vector<double>(2 * kNodes)};
  return kept[index];
}

int32_t page_rank_ours() {
  return GraphCentr_PageRank(undirected_graph(), 2, 0, kDamping, kTolerance, nullptr, scores(0).data());
}
int32_t eigenvector_ours() {
  return GraphCentr_Eigenvector(undirected_graph(), 0, kIterationLimit, 1, kPerturbation, nullptr, scores(0).data());
}
int32_t hub_authority_ours() {
  return GraphCentr_HubAuth(directed_graph(), 0, kIterationLimit, 1, kPerturbation, nullptr, scores(1).data(),
                            nullptr, scores(2).data());
}

void BM_PageRankOurs(benchmark::State& state) {
  // The returned status goes through DoNotOptimize, so the compiler has to treat it as used. The
  // scores land in the same buffer on each pass, which keeps allocation of the result out of the
  // time.
  for (auto _ : state) benchmark::DoNotOptimize(page_rank_ours());
}
void BM_EigenvectorOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(eigenvector_ours());
}
void BM_HubAuthorityOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(hub_authority_ours());
}

// One page-rank step against one plain pass over the link columns: the run
// on the table is timed to convergence and to its first step, and the steps
// between divide the difference.
struct StepCounter : HostMessageHandler {
  int64_t steps = 0;
  // The base is zeroed first, so every other member of the handler is null or zero and only
  // print_text is set.
  StepCounter() : HostMessageHandler{} { print_text = count; }
  // Has to keep the variadic signature of the print_text slot. The cast back is valid because the
  // handler installed is the base part of a StepCounter. Each printed text adds one, whatever it
  // says, and the caller reads the total as the number of steps.
  static int32_t count(HostMessageHandler* self, int64_t, const char16_t*, int64_t, ...) {
    ++static_cast<StepCounter*>(self)->steps;
    return 0;
  }
};

// Set-up cost cancels out by subtraction. With 41 steps, 42 ms for the whole run and 2 ms for
// set-up plus the first step, one step is (42 - 2) / 40 = 1 ms.
void report_page_rank_step() {
  int32_t status = 0;
  GraphBuildOptions* options = GraphBuildOptions_Create(bench_settings(), &status);
  options->graph_type = kGraphUndirected;
  GraphLinkTable* table = GraphLinkTable_Create(undirected_graph(), options, &status);
  // The options are needed only to build the table. Freeing them ahead of the null check covers
  // both outcomes.
  GraphBuildOptions_Free(options);
  if (table == nullptr) std::abort();
  // A copy of the settings takes the counter, so the shared bench settings keep their own message
  // handler and no pointer to this local counter outlives the function.
  GraphExtSettings settings = *bench_settings();
  StepCounter counter;
  settings.message_handler = &counter;
  std::vector<double> rank(kNodes);
  // Runs on the bare link columns, so building the table is not part of the time. A failed run
  // aborts, since its time would spoil the figures below.
  auto run = [&](double tolerance, int32_t debug) {
    if (GraphCentr_PageRankIterate(&settings, debug, table->from, table->to, nullptr, table->node_count,
                                   table->link_count, table->graph_type, kDamping, tolerance, rank.data()) != 0)
      std::abort();
  };
  // Only this run asks for debug output, which is what drives the counter. The total is read
  // before the timed runs, which pass debug 0 and so are not slowed by messages.
  run(kTolerance, 3);
  const int64_t steps = counter.steps;
  const double whole = median_seconds(15, [&] { run(kTolerance, 0); });
  // HUGE_VAL is infinity: any finite change is within that tolerance, so the run ends after its
  // first step.
  const double first = median_seconds(15, [&] { run(HUGE_VAL, 0); });
  // The first step is in both times, so the difference covers steps - 1 steps. This needs a run of
  // at least two steps.
  const double step = (whole - first) / static_cast<double>(steps - 1);
  int64_t sum = 0;
  const double pass = median_seconds(51, [&] {
    int64_t s = 0;
    // The two node numbers are added as 32-bit values before they widen: below 65,536 each, they
    // make at most 131,070. The running sum needs the 64 bits.
    for (int64_t k = 0; k < table->link_count; ++k) s += table->from[k] + table->to[k];
    // Carrying the result out to sum and through DoNotOptimize keeps the compiler from dropping
    // the loop as unused.
    sum += s;
    benchmark::DoNotOptimize(sum);
  });
  std::printf("\npage rank on the link table: %lld steps, %.3f ms in all, first step with setup %.3f ms\n",
              static_cast<long long>(steps), 1e3 * whole, 1e3 * first);
  std::printf("one step %.3f ms; one plain pass summing the from and to columns (%lld links) %.3f ms; ratio %.2f\n",
              1e3 * step, static_cast<long long>(table->link_count), 1e3 * pass, step / pass);
  GraphLinkTable_Destroy(table);
}

// The largest absolute difference over the first n entries, so one bad node is enough to fail the
// check; a may be longer than n. For n = 0 it is 0.
double largest_difference(const std::vector<double>& a, const double* b, int32_t n) {
  double worst = 0.0;
  for (int32_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  return worst;
}

#ifdef QV_BENCH_WITH_IGRAPH
// The flag is the index: false picks the undirected graph, true the directed one. The made flags
// record which graphs exist, because igraph_t has no empty state to test for.
igraph_t& reference(bool directed) {
  static igraph_t graphs[2];
  static bool made[2] = {false, false};
  if (!made[directed]) {
    igraph_from_links(&graphs[directed], directed ? directed_links() : undirected_links(), kNodes, directed);
    made[directed] = true;
  }
  return graphs[directed];
}

// Result vectors start empty and igraph resizes them to the node count. A benchmark keeps one pair
// over its whole loop, so later passes can reuse the memory.
struct IgraphVectors {
  igraph_vector_t first;
  igraph_vector_t second;
  IgraphVectors() {
    igraph_check(igraph_vector_init(&first, 0));
    igraph_check(igraph_vector_init(&second, 0));
  }
  ~IgraphVectors() {
    igraph_vector_destroy(&second);
    igraph_vector_destroy(&first);
  }
};

void page_rank_igraph(IgraphVectors& v) {
  igraph_real_t value = 0;
  igraph_check(igraph_pagerank(&reference(false), IGRAPH_PAGERANK_ALGO_PRPACK, &v.first, &value, igraph_vss_all(),
                               false, kDamping, nullptr, nullptr));
}
void eigenvector_igraph(IgraphVectors& v) {
  igraph_real_t value = 0;
  // The true asks igraph to scale the scores so that the largest is 1; without it the two
  // libraries' scores could differ by a constant factor. The hub and authority call below does the
  // same.
  igraph_check(igraph_eigenvector_centrality(&reference(false), &v.first, &value, false, true, nullptr, nullptr));
}
void hub_authority_igraph(IgraphVectors& v) {
  igraph_real_t value = 0;
  igraph_check(igraph_hub_and_authority_scores(&reference(true), &v.first, &v.second, &value, true, nullptr, nullptr));
}

void BM_PageRankIgraph(benchmark::State& state) {
  IgraphVectors v;
  for (auto _ : state) page_rank_igraph(v);
}
void BM_EigenvectorIgraph(benchmark::State& state) {
  IgraphVectors v;
  for (auto _ : state) eigenvector_igraph(v);
}
void BM_HubAuthorityIgraph(benchmark::State& state) {
  IgraphVectors v;
  for (auto _ : state) hub_authority_igraph(v);
}

// The scores must agree before anything is timed.
bool agree() {
  std::printf("undirected: %zu links; directed: %zu links\n", undirected_links().from.size(),
              directed_links().from.size());
  IgraphVectors v;
  // Each of our runs is followed by igraph's and by the comparison before the next measure starts,
  // because scores(0) and v.first are both overwritten by it.
  if (page_rank_ours() != kStatusOk) return false;
  page_rank_igraph(v);
  const double rank = largest_difference(scores(0), VECTOR(v.first), kNodes);
  if (eigenvector_ours() != kStatusOk) return false;
  eigenvector_igraph(v);
  const double eigen = largest_difference(scores(0), VECTOR(v.first), kNodes);
  if (hub_authority_ours() != kStatusOk) return false;
  hub_authority_igraph(v);
  const double hub = largest_difference(scores(1), VECTOR(v.first), kNodes);
  const double authority = largest_difference(scores(2), VECTOR(v.second), kNodes);
  std::printf("largest differences from igraph: page rank %.2e, eigenvector %.2e, hub %.2e, authority %.2e\n", rank,
              eigen, hub, authority);
  report_page_rank_step();
  // Page rank is held to a tighter bound than the others: a difference of 2e-7 passes for
  // eigenvector centrality but fails for page rank. The differences are already printed by then,
  // so a mismatch can be read from the output.
  return rank < 1e-8 && eigen < 1e-6 && hub < 1e-6 && authority < 1e-6;
}
#else
// With no reference to compare against, only the statuses are checked. The calls still build both
// graphs ahead of the timing.
bool agree() {
  report_page_rank_step();
  return page_rank_ours() == kStatusOk && eigenvector_ours() == kStatusOk && hub_authority_ours() == kStatusOk;
}
#endif

constexpr int kRepetitions = 7;

// Each benchmark repeats 7 times for at least about a second, and only aggregates such as the
// median are reported.
#define QV_SPECTRAL_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
#ifdef QV_BENCH_WITH_IGRAPH
QV_SPECTRAL_BENCH(BM_PageRankIgraph);
QV_SPECTRAL_BENCH(BM_EigenvectorIgraph);
QV_SPECTRAL_BENCH(BM_HubAuthorityIgraph);
#endif
QV_SPECTRAL_BENCH(BM_PageRankOurs);
QV_SPECTRAL_BENCH(BM_EigenvectorOurs);
QV_SPECTRAL_BENCH(BM_HubAuthorityOurs);

// igraph's OpenMP runtime, when the process has one, gets one thread.
void single_threaded_reference() {
  using SetThreads = void (*)(int);
  // The lookup at run time avoids linking against OpenMP. If no loaded library has the symbol,
  // dlsym gives null and nothing is set.
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any igraph call, so that no parallel loop runs with more threads. The host kernel
  // is likewise stored before the first graph is built, which happens inside agree().
  single_threaded_reference();
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const std::string description = "Kronecker graph of 2^" + std::to_string(kScale) + " nodes, degree " +
                                  std::to_string(kDegree) + "; page rank tolerance 1e-10, damping 0.85";
  // The strings must equal the function names, under which BENCHMARK registers them. The first of
  // a pair is divided by the second: 30 ms for igraph and 10 ms for ours gives 3.
  return run_with_ratios(argc, argv, description, agree, "Median time of igraph over ours (above 1: ours is faster):",
                         {{"BM_PageRankIgraph", "BM_PageRankOurs"},
                          {"BM_EigenvectorIgraph", "BM_EigenvectorOurs"},
                          {"BM_HubAuthorityIgraph", "BM_HubAuthorityOurs"}});
}
