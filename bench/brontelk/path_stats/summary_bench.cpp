// All-source shortest-path statistics (diameter and average path length,
// unweighted and weighted) on a random undirected graph of 10^4 nodes and
// 10^5 links, on 1 and 8 threads, against igraph's C library on the same
// links in the same process: igraph_average_path_length plus igraph_diameter
// (and their Dijkstra variants), which between them give what one call of
// ours gives. The figures are compared before any time is taken. Prints the
// best of two times and the ratios (ours / igraph below 1: ours is faster).
// An argument "unweighted" or "weighted" runs that weighting alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
#include "host/host_kernel.h"
#include "host/status.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

constexpr int32_t kNodes = 10000;
constexpr int32_t kLinks = 100000;
constexpr int32_t kMaxWeight = 100;
constexpr int kRepeats = 2;  // each run takes many seconds

struct Figures {
  double diameter;
  double average;
};

struct Ours {
  GraphExtSettings settings{};
  GraphSummaryOptions* options = nullptr;
  Graph* graph = nullptr;

  // One call of the statistics for the selector (1 weighted, 2 unweighted).
  Figures run(int32_t selector, int32_t threads) {
    options->path_statistics = selector;
    options->threads = threads;
    int32_t status = 0;
    GraphSummaryResults* results = GraphSummary_CreateResults(&settings, 0, kNodes, 0, options, &status);
    GraphShortPathState* state = GraphShortPath_CreateState(graph, &settings, &status);
    uint64_t memory = 0;
    status = GraphSummary_ShortPathStats(graph, state, results, options, &memory);
    if (status != kStatusOk || results->status != 0) {
      std::fprintf(stderr, "statistics failed: 0x%08x, status %d\n", static_cast<unsigned>(status), results->status);
      std::abort();
    }
    const GraphSummaryCounts& c = results->counts;
    const Figures figures = selector == 1 ? Figures{c.diameter_weighted, c.average_path_weighted}
                                          : Figures{c.diameter_unweighted, c.average_path_unweighted};
    GraphShortPath_FreeState(state);
    GraphSummary_FreeResults(results);
    return figures;
  }
};

bool same(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

}  // namespace

int main(int argc, char** argv) {
  // "unweighted" or "weighted" runs that weighting alone (the weighted references take minutes).
  const std::string only = argc > 1 ? argv[1] : "";
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const RandomLinks links = make_random_links(kNodes, kLinks, 20261216, kMaxWeight);

  Ours ours;
  ours.settings.pool = host.create_test_pool("summary bench");
  int32_t status = 0;
  ours.options = GraphSummary_CreateOptions(&ours.settings, &status);
  ours.options->print_level = 0;
  ours.options->thread_threshold = 100;
  GraphBuildOptions* build = GraphBuildOptions_Create(&ours.settings, &status);
  build->node_capacity = kNodes;
  build->link_capacity = kLinks;
  build->summary_request = 1;
  build->link_weight = 1;
  ours.graph = Graph_Create(build, kNodes, &status);
  GraphBuildOptions_Free(build);
  if (ours.graph == nullptr) return 1;
  for (int32_t i = 0; i < kLinks; ++i) {
    GraphLink* link = Graph_AddLink(ours.graph, links.from[static_cast<size_t>(i)], links.to[static_cast<size_t>(i)],
                                    &status);
    if (status != kStatusOk || GraphLink_SetWeight(link, ours.graph, links.weight[static_cast<size_t>(i)]) != 0)
      return 1;
  }

  std::printf("shortest-path statistics over all sources, %d nodes, %d links\n", kNodes, kLinks);
  for (int32_t selector : {2, 1}) {
    if ((only == "unweighted" && selector != 2) || (only == "weighted" && selector != 1)) continue;
    const char* name = selector == 2 ? "unweighted" : "weighted";
    const Figures serial = ours.run(selector, 1);
    const Figures threaded = ours.run(selector, 8);
    if (serial.diameter != threaded.diameter || serial.average != threaded.average) {
      std::fprintf(stderr, "%s: 8 threads differ from 1\n", name);
      return 1;
    }
    const double one = best_seconds(kRepeats, [&] { ours.run(selector, 1); });
    const double eight = best_seconds(kRepeats, [&] { ours.run(selector, 8); });
    std::printf("%s: diameter %g, average path length %.6f\n", name, serial.diameter, serial.average);
    std::printf("  ours, 1 thread:  %.3f s\n  ours, 8 threads: %.3f s (speed-up %.2f)\n", one, eight, one / eight);
#ifdef QV_BENCH_WITH_IGRAPH
    igraph_vector_int_t edges;
    igraph_vector_int_init(&edges, 2 * kLinks);
    igraph_vector_t weights;
    igraph_vector_init(&weights, kLinks);
    for (int32_t i = 0; i < kLinks; ++i) {
      VECTOR(edges)[2 * i] = links.from[static_cast<size_t>(i)];
      VECTOR(edges)[2 * i + 1] = links.to[static_cast<size_t>(i)];
      VECTOR(weights)[i] = links.weight[static_cast<size_t>(i)];
    }
    igraph_t graph;
    igraph_create(&graph, &edges, kNodes, IGRAPH_UNDIRECTED);
    igraph_real_t average = 0, diameter = 0;
    auto igraph_average = [&] {
      if (selector == 2)
        igraph_average_path_length(&graph, &average, nullptr, IGRAPH_UNDIRECTED, true);
      else
        igraph_average_path_length_dijkstra(&graph, &average, nullptr, &weights, IGRAPH_UNDIRECTED, true);
    };
    auto igraph_diam = [&] {
      if (selector == 2)
        igraph_diameter(&graph, &diameter, nullptr, nullptr, nullptr, nullptr, IGRAPH_UNDIRECTED, true);
      else
        igraph_diameter_dijkstra(&graph, &weights, &diameter, nullptr, nullptr, nullptr, nullptr, IGRAPH_UNDIRECTED,
                                 true);
    };
    igraph_average();
    igraph_diam();
    if (!same(serial.average, average) || !same(serial.diameter, diameter)) {
      std::fprintf(stderr, "%s: igraph gives diameter %g, average %.9f; ours %g, %.9f\n", name, diameter, average,
                   serial.diameter, serial.average);
      return 1;
    }
    const double t_average = best_seconds(kRepeats, igraph_average);
    const double t_diameter = best_seconds(kRepeats, igraph_diam);
    const double reference = t_average + t_diameter;
    std::printf("  igraph average path length %.3f s + diameter %.3f s = %.3f s\n", t_average, t_diameter, reference);
    std::printf("  ratio ours / igraph (both figures): 1 thread %.2f, 8 threads %.2f\n", one / reference,
                eight / reference);
    std::printf("  ratio ours, 1 thread / igraph average path length alone: %.2f\n", one / t_average);
    igraph_destroy(&graph);
    igraph_vector_destroy(&weights);
    igraph_vector_int_destroy(&edges);
#else
    std::printf("  igraph not found: no reference time\n");
#endif
  }
  Graph_Destroy(ours.graph);
  host_pool_free(ours.settings.pool, ours.options);
  ours.settings.pool->destroy(ours.settings.pool);
  return 0;
}
