// Reach of 1000 sources within two links, one call of GraphReach_Comp on a
// Kronecker graph of 2^16 nodes (gapbs's generator scheme), against one
// multi-source breadth-first search of igraph's C library (igraph_bfs from
// the same roots, no output asked for) on the same graph in the same
// process. The reached count is first checked against the union of igraph's
// two-link neighbourhoods of the sources. Prints the median over rounds of
// ours / igraph (below 1: ours is faster), and what building a compact
// adjacency of the graph alone would cost: a single run walks the graph
// itself, as one search reads each entry at most once anyway.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/interleaved_ratio.h"
#include "bench/support/kronecker_links.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_source_list.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "host/status.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>
#endif

namespace {

constexpr int32_t kScale = 16;
constexpr int32_t kDegree = 16;
constexpr int32_t kSources = 1000;
constexpr int32_t kHops = 2;
constexpr int kRounds = 7;
constexpr int kRepeats = 3;

}  // namespace

int main() {
  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, 27491095, 0);
  const int32_t nodes = int32_t{1} << kScale;
  const auto count = static_cast<int32_t>(links.from.size());
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int32_t> node(0, nodes - 1);
  std::vector<int32_t> sources(kSources);
  for (int32_t& s : sources) s = node(rng);

  GraphExtSettings* settings = bench_settings();
  int32_t status = 0;
  GraphBuildOptions* build = GraphBuildOptions_Create(settings, &status);
  build->reach_request = 1;
  build->node_capacity = nodes;
  build->link_capacity = count;
  Graph* graph = Graph_CreateFromLinks(settings, nodes, count, links.from.data(), links.to.data(), nullptr, nullptr,
                                       build, &status);
  GraphBuildOptions_Free(build);
  GraphReachOptions* options = GraphReach_CreateOptions(settings, &status);
  if (graph == nullptr || options == nullptr) return 1;
  options->hop_limit = kHops;
  GraphReachWork* work = GraphReach_CreateWork(nodes, options, &status);
  if (work == nullptr || status != kStatusOk) return 1;
  int32_t reached = -1;
  auto run_ours = [&] {
    work->entry_count = 0;
    int32_t run = -1;
    GraphReach_Comp(graph, kSources, sources.data(), 1, options, work, &run);
    if (run != kStatusOk || work->status != 0) std::abort();
    reached = work->entries[0].reached;
  };
  run_ours();
  std::printf("reach of %d sources within %d links, Kronecker graph of %d nodes and %d links\n", kSources, kHops,
              nodes, count);
  std::printf("  reached %d nodes\n", reached);
  const double adjacency_seconds = best_seconds(kRepeats * kRounds, [&] {
    CompactAdjacency adjacency;
    if (adjacency.build(graph, settings->pool, CompactAdjacencyRequest{}) != kStatusOk) std::abort();
  });
  std::printf("  building a compact adjacency of the graph alone: %.4f s, one run: %.4f s\n", adjacency_seconds,
              best_seconds(kRepeats * kRounds, run_ours));

#ifdef QV_BENCH_WITH_IGRAPH
  igraph_vector_int_t edges;
  igraph_vector_int_init(&edges, 2 * static_cast<igraph_integer_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    VECTOR(edges)[2 * i] = links.from[static_cast<size_t>(i)];
    VECTOR(edges)[2 * i + 1] = links.to[static_cast<size_t>(i)];
  }
  igraph_t reference;
  igraph_create(&reference, &edges, nodes, IGRAPH_UNDIRECTED);
  igraph_vector_int_t roots;
  igraph_vector_int_init(&roots, kSources);
  for (int32_t i = 0; i < kSources; ++i) VECTOR(roots)[i] = sources[static_cast<size_t>(i)];

  // The same count from igraph's neighbourhoods before anything is timed.
  igraph_vector_int_list_t neighbourhoods;
  igraph_vector_int_list_init(&neighbourhoods, 0);
  igraph_neighborhood(&reference, &neighbourhoods, igraph_vss_vector(&roots), kHops, IGRAPH_ALL, 0);
  std::vector<char> in_union(static_cast<size_t>(nodes), 0);
  int32_t union_size = 0;
  for (igraph_integer_t i = 0; i < igraph_vector_int_list_size(&neighbourhoods); ++i) {
    const igraph_vector_int_t* list = igraph_vector_int_list_get_ptr(&neighbourhoods, i);
    for (igraph_integer_t j = 0; j < igraph_vector_int_size(list); ++j) {
      char& seen = in_union[static_cast<size_t>(VECTOR(*list)[j])];
      if (seen == 0) ++union_size;
      seen = 1;
    }
  }
  igraph_vector_int_list_destroy(&neighbourhoods);
  if (union_size != reached) {
    std::fprintf(stderr, "igraph's neighbourhoods hold %d nodes, ours %d\n", union_size, reached);
    return 1;
  }

  auto run_igraph = [&] {
    if (igraph_bfs(&reference, 0, &roots, IGRAPH_ALL, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr) != IGRAPH_SUCCESS)
      std::abort();
  };
  const InterleavedRatio r = interleaved_ratio(kRounds, kRepeats, run_ours, run_igraph);
  std::printf("  ours %.4f s, igraph_bfs from the same roots %.4f s (medians of %d rounds)\n", r.ours, r.reference,
              kRounds);
  std::printf("  ratio ours / igraph: %.2f\n", r.ratio);
  igraph_vector_int_destroy(&roots);
  igraph_destroy(&reference);
  igraph_vector_int_destroy(&edges);
#else
  std::printf("  ours %.4f s; igraph not found: no reference time\n", best_seconds(kRepeats, run_ours));
#endif
  GraphReach_FreeWork(work);
  Graph_Destroy(graph);
  return 0;
}
