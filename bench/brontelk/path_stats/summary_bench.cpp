// All-source shortest-path statistics (diameter, finite pair count and
// average path length, unweighted and weighted) on 1 and 8 threads, against
// igraph's C library on the same links in the same process:
// igraph_average_path_length plus igraph_diameter (and their Dijkstra
// variants), which between them give what one call of ours gives. Two
// graphs: a random undirected one of 10^4 nodes and 10^5 links, and 2 links
// among 100,001 nodes, where almost every source reaches nothing, so that a
// search that costs the whole graph shows at once. The figures are compared
// before any time is taken. Prints the best of two times and the ratios
// (ours / igraph below 1: ours is faster). An argument "unweighted" or
// "weighted" runs that weighting alone, "random" or "isolated" that graph.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/best_time.h"
#include "bench/support/random_links.h"
#include "brontelk/src/path_stats/path_stats.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "core/settings/ext_settings.h"
#include "core/util/missing_value.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

constexpr int32_t kMaxWeight = 100;
constexpr int kRepeats = 2;  // each run takes many seconds

struct BenchGraph {
  const char* name;
  int32_t nodes;
  RandomLinks links;
};

BenchGraph random_graph() {
  constexpr int32_t kNodes = 10000;
  constexpr int32_t kLinks = 100000;
  return {"random", kNodes, make_random_links(kNodes, kLinks, 20261216, kMaxWeight)};
}

// 0-1 and 1-100000: a mistyped node index gives such a graph.
BenchGraph isolated_graph() {
  RandomLinks links;
  links.from = {0, 1};
  links.to = {1, 100000};
  links.weight = {3.0, 5.0};
  return {"isolated", 100001, links};
}

struct Figures {
  double diameter;
  double average;
  int64_t pairs;
};

bool missing(double value) { return IsMissingValue(value); }

struct Ours {
  GraphExtSettings settings{};
  GraphSummaryOptions* options = nullptr;
  Graph* graph = nullptr;
  int32_t nodes = 0;

  // One call of the statistics for the selector (1 weighted, 2 unweighted).
  Figures run(int32_t selector, int32_t threads) {
    options->path_statistics = selector;
    options->threads = threads;
    int32_t status = 0;
    GraphSummaryResults* results = GraphSummary_CreateResults(&settings, 0, nodes, 0, options, &status);
    GraphShortPathState* state = GraphShortPath_CreateState(graph, &settings, &status);
    uint64_t memory = 0;
    status = GraphSummary_ShortPathStats(graph, state, results, options, &memory);
    if (status != kStatusOk || results->status != 0) {
      std::fprintf(stderr, "statistics failed: 0x%08x, status %d\n", static_cast<unsigned>(status), results->status);
      std::abort();
    }
    const GraphSummaryCounts& c = results->counts;
    const Figures figures = selector == 1 ? Figures{c.diameter_weighted, c.average_path_weighted, c.finite_pairs}
                                          : Figures{c.diameter_unweighted, c.average_path_unweighted, c.finite_pairs};
    GraphShortPath_FreeState(state);
    GraphSummary_FreeResults(results);
    return figures;
  }
};

// A figure as printed: the missing value (an infinite one) as the word.
std::string figure_text(double value) {
  if (missing(value)) return "missing";
  char out[32];
  std::snprintf(out, sizeof out, "%.6f", value);
  return out;
}

bool same(double a, double b) {
  if (missing(a) || missing(b)) return missing(a) && missing(b);
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

void build_ours(Ours* ours, const BenchGraph& g) {
  int32_t status = 0;
  GraphBuildOptions* build = GraphBuildOptions_Create(&ours->settings, &status);
  build->node_capacity = g.nodes;
  build->link_capacity = static_cast<int32_t>(g.links.from.size());
  build->summary_request = 1;
  build->link_weight = 1;
  ours->nodes = g.nodes;
  ours->graph = Graph_Create(build, g.nodes, &status);
  GraphBuildOptions_Free(build);
  if (ours->graph == nullptr) std::abort();
  for (size_t i = 0; i < g.links.from.size(); ++i) {
    GraphLink* link = Graph_AddLink(ours->graph, g.links.from[i], g.links.to[i], &status);
    if (status != kStatusOk || GraphLink_SetWeight(link, ours->graph, g.links.weight[i]) != 0) std::abort();
  }
}

#ifdef QV_BENCH_WITH_IGRAPH
// igraph's two calls for one weighting, with the figures they give: unreached
// pairs left out of the average and the diameter, and counted apart.
struct Reference {
  igraph_t graph;
  igraph_vector_t weights;
  int32_t nodes = 0;

  explicit Reference(const BenchGraph& g) : nodes(g.nodes) {
    const auto links = static_cast<igraph_integer_t>(g.links.from.size());
    igraph_vector_int_t edges;
    igraph_vector_int_init(&edges, 2 * links);
    igraph_vector_init(&weights, links);
    for (igraph_integer_t i = 0; i < links; ++i) {
      VECTOR(edges)[2 * i] = g.links.from[static_cast<size_t>(i)];
      VECTOR(edges)[2 * i + 1] = g.links.to[static_cast<size_t>(i)];
      VECTOR(weights)[i] = g.links.weight[static_cast<size_t>(i)];
    }
    igraph_create(&graph, &edges, g.nodes, IGRAPH_UNDIRECTED);
    igraph_vector_int_destroy(&edges);
  }
  ~Reference() {
    igraph_destroy(&graph);
    igraph_vector_destroy(&weights);
  }

  igraph_real_t average_path(int32_t selector, igraph_real_t* unreached) {
    igraph_real_t average = 0;
    if (selector == 2)
      igraph_average_path_length(&graph, &average, unreached, IGRAPH_UNDIRECTED, true);
    else
      igraph_average_path_length_dijkstra(&graph, &average, unreached, &weights, IGRAPH_UNDIRECTED, true);
    return average;
  }
  igraph_real_t diameter(int32_t selector) {
    igraph_real_t diameter = 0;
    if (selector == 2)
      igraph_diameter(&graph, &diameter, nullptr, nullptr, nullptr, nullptr, IGRAPH_UNDIRECTED, true);
    else
      igraph_diameter_dijkstra(&graph, &weights, &diameter, nullptr, nullptr, nullptr, nullptr, IGRAPH_UNDIRECTED,
                               true);
    return diameter;
  }

  // Ours against igraph: the finite pairs, and where every pair is finite the
  // two figures; otherwise ours are missing. Empty when they agree.
  std::string disagreement(int32_t selector, const Figures& ours) {
    igraph_real_t unreached = 0;
    const igraph_real_t average = average_path(selector, &unreached);
    const igraph_real_t diam = diameter(selector);
    const double ordered = static_cast<double>(nodes) * (nodes - 1);
    const bool connected = unreached == 0;
    const bool agree = static_cast<double>(ours.pairs) == ordered - unreached &&
                       same(ours.diameter, connected ? diam : MissingValue()) &&
                       same(ours.average, connected ? average : MissingValue());
    char text[256] = "";
    if (!agree)
      std::snprintf(text, sizeof text, "igraph: %g unreached pairs, diameter %g, average %.9f; ours %lld pairs, %s, %s",
                    unreached, diam, average, static_cast<long long>(ours.pairs), figure_text(ours.diameter).c_str(),
                    figure_text(ours.average).c_str());
    return text;
  }
};
#endif

void bench_graph(const BenchGraph& g, const std::string& only, testhost::FakeHost& host) {
  Ours ours;
  ours.settings.pool = host.create_test_pool("summary bench");
  int32_t status = 0;
  ours.options = GraphSummary_CreateOptions(&ours.settings, &status);
  ours.options->print_level = 0;
  ours.options->thread_threshold = 100;
  build_ours(&ours, g);
#ifdef QV_BENCH_WITH_IGRAPH
  Reference reference(g);
#endif
  std::printf("shortest-path statistics over all sources, %s graph: %d nodes, %zu links\n", g.name, g.nodes,
              g.links.from.size());
  for (int32_t selector : {2, 1}) {
    if ((only == "unweighted" && selector != 2) || (only == "weighted" && selector != 1)) continue;
    const char* name = selector == 2 ? "unweighted" : "weighted";
    const Figures serial = ours.run(selector, 1);
    const Figures threaded = ours.run(selector, 8);
    if (!same(serial.diameter, threaded.diameter) || !same(serial.average, threaded.average) ||
        serial.pairs != threaded.pairs) {
      std::fprintf(stderr, "%s: 8 threads differ from 1\n", name);
      std::exit(1);
    }
    const double one = best_seconds(kRepeats, [&] { ours.run(selector, 1); });
    const double eight = best_seconds(kRepeats, [&] { ours.run(selector, 8); });
    std::printf("%s: diameter %s, average path length %s, finite pairs %lld\n", name,
                figure_text(serial.diameter).c_str(), figure_text(serial.average).c_str(),
                static_cast<long long>(serial.pairs));
    std::printf("  ours, 1 thread:  %.3f s\n  ours, 8 threads: %.3f s (speed-up %.2f)\n", one, eight, one / eight);
#ifdef QV_BENCH_WITH_IGRAPH
    const std::string wrong = reference.disagreement(selector, serial);
    if (!wrong.empty()) {
      std::fprintf(stderr, "%s: %s\n", name, wrong.c_str());
      std::exit(1);
    }
    const double t_average = best_seconds(kRepeats, [&] { reference.average_path(selector, nullptr); });
    const double t_diameter = best_seconds(kRepeats, [&] { reference.diameter(selector); });
    const double total = t_average + t_diameter;
    std::printf("  igraph average path length %.3f s + diameter %.3f s = %.3f s\n", t_average, t_diameter, total);
    std::printf("  ratio ours / igraph (both figures): 1 thread %.3g, 8 threads %.3g\n", one / total, eight / total);
    std::printf("  ratio ours, 1 thread / igraph average path length alone: %.3g\n", one / t_average);
#else
    std::printf("  igraph not found: no reference time\n");
#endif
  }
  Graph_Destroy(ours.graph);
  host_pool_free(ours.settings.pool, ours.options);
  ours.settings.pool->destroy(ours.settings.pool);
}

}  // namespace

int main(int argc, char** argv) {
  // "unweighted" or "weighted" runs that weighting alone (the weighted
  // references take minutes); "random" or "isolated" that graph alone.
  std::vector<std::string> only(argv + 1, argv + argc);
  auto wanted = [&](const char* word) {
    for (const std::string& a : only)
      if (a == word) return true;
    return false;
  };
  const std::string weighting = wanted("unweighted") ? "unweighted" : wanted("weighted") ? "weighted" : "";
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  if (!wanted("isolated")) bench_graph(random_graph(), weighting, host);
  if (!wanted("random")) bench_graph(isolated_graph(), weighting, host);
  return 0;
}
