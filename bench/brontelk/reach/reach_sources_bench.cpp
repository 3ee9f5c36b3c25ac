// Reach of source lists on a Kronecker graph of 2^16 nodes (gapbs's
// generator scheme), one call of GraphReach_Comp each, the whole call timed:
//   - 1000 sources within two links, against one multi-source search of
//     igraph's C library on the same graph in the same process:
//     igraph_neighborhood_size of a super-source linked to every source,
//     within three links (the super-source added before anything is timed),
//     and, as before, igraph_bfs from the same roots (which does not stop
//     at two links);
//   - one source within one link, against the 1000-source run (a run costs
//     what it reads: the goal is a tenth at most) and against
//     igraph_neighborhood_size of that node within one link.
// The reached counts are first checked against igraph's neighbourhoods.
// Prints, per row, ours, the reference and the median over rounds of ours /
// reference (below 1: ours is faster), with the machine's load, and what
// building a compact adjacency of the graph alone would cost: a single run
// walks the graph itself, as one search reads each entry at most once anyway.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/interleaved_ratio.h"
#include "bench/support/kronecker_links.h"
#include "bench/support/machine_load.h"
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
  auto run_ours = [&](int32_t count, const int32_t* list, int32_t hops) {
    options->hop_limit = hops;
    work->entry_count = 0;
    int32_t run = -1;
    GraphReach_Comp(graph, count, list, 1, options, work, &run);
    if (run != kStatusOk || work->status != 0) std::abort();
    reached = work->entries[0].reached;
  };
  auto run_many = [&] { run_ours(kSources, sources.data(), kHops); };
  auto run_one = [&] { run_ours(1, sources.data(), 1); };
  run_one();
  const int32_t reached_one = reached;
  run_many();
  std::printf("reach on a Kronecker graph of %d nodes and %d links (%s)\n", nodes, count, machine_load().c_str());
  std::printf("  %d sources within %d links reach %d nodes; one source within one link %d\n", kSources, kHops,
              reached, reached_one);
  const double adjacency_seconds = best_seconds(kRepeats * kRounds, [&] {
    CompactAdjacency adjacency;
    if (adjacency.build(graph, settings->pool, CompactAdjacencyRequest{}) != kStatusOk) std::abort();
  });
  std::printf("  building a compact adjacency of the graph alone: %.4f s, one %d-source run: %.4f s\n",
              adjacency_seconds, kSources, best_seconds(kRepeats * kRounds, run_many));
  const InterleavedRatio small = interleaved_ratio(kRounds, kRepeats, run_one, run_many);
  std::printf("  one source, one link: ours %.6f s, ours with %d sources and %d links %.4f s, ratio %.4f\n", small.ours,
              kSources, kHops, small.reference, small.ratio);

#ifdef QV_BENCH_WITH_IGRAPH
  // The graph and, as its last node, a super-source linked to every source.
  igraph_vector_int_t edges;
  igraph_vector_int_init(&edges, 2 * (static_cast<igraph_integer_t>(count) + kSources));
  for (int32_t i = 0; i < count; ++i) {
    VECTOR(edges)[2 * i] = links.from[static_cast<size_t>(i)];
    VECTOR(edges)[2 * i + 1] = links.to[static_cast<size_t>(i)];
  }
  for (int32_t i = 0; i < kSources; ++i) {
    VECTOR(edges)[2 * (count + i)] = nodes;
    VECTOR(edges)[2 * (count + i) + 1] = sources[static_cast<size_t>(i)];
  }
  igraph_t reference;
  igraph_create(&reference, &edges, nodes + 1, IGRAPH_UNDIRECTED);
  igraph_vector_int_t roots;
  igraph_vector_int_init(&roots, kSources);
  for (int32_t i = 0; i < kSources; ++i) VECTOR(roots)[i] = sources[static_cast<size_t>(i)];
  igraph_vector_int_t sizes;
  igraph_vector_int_init(&sizes, 0);
  // Within three links of the super-source, itself left out: the sources and what they reach within two.
  auto run_super_source = [&] {
    if (igraph_neighborhood_size(&reference, &sizes, igraph_vss_1(nodes), kHops + 1, IGRAPH_ALL, 1) !=
        IGRAPH_SUCCESS)
      std::abort();
  };
  auto run_one_igraph = [&] {
    if (igraph_neighborhood_size(&reference, &sizes, igraph_vss_1(sources[0]), 1, IGRAPH_ALL, 0) != IGRAPH_SUCCESS)
      std::abort();
  };
  // The same counts from igraph before anything is timed.
  run_super_source();
  const igraph_integer_t union_size = VECTOR(sizes)[0];
  run_one_igraph();
  // The super-source is one more neighbour of the node within one link.
  const igraph_integer_t one_size = VECTOR(sizes)[0] - 1;
  if (union_size != reached || one_size != reached_one) {
    std::fprintf(stderr, "igraph's neighbourhoods hold %lld and %lld nodes, ours %d and %d\n",
                 static_cast<long long>(union_size), static_cast<long long>(one_size), reached, reached_one);
    return 1;
  }

  auto run_bfs = [&] {
    if (igraph_bfs(&reference, 0, &roots, IGRAPH_ALL, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr) != IGRAPH_SUCCESS)
      std::abort();
  };
  const InterleavedRatio many = interleaved_ratio(kRounds, kRepeats, run_many, run_super_source);
  std::printf("  %d sources, %d links: ours %.4f s, igraph_neighborhood_size of a super-source %.4f s, ratio %.2f\n",
              kSources, kHops, many.ours, many.reference, many.ratio);
  const InterleavedRatio bfs = interleaved_ratio(kRounds, kRepeats, run_many, run_bfs);
  std::printf("  %d sources, %d links: ours %.4f s, igraph_bfs from the same roots (no hop limit) %.4f s, ratio %.2f\n",
              kSources, kHops, bfs.ours, bfs.reference, bfs.ratio);
  const InterleavedRatio one = interleaved_ratio(kRounds, kRepeats, run_one, run_one_igraph);
  std::printf("  one source, one link: ours %.6f s, igraph_neighborhood_size %.6f s, ratio %.2f\n", one.ours,
              one.reference, one.ratio);
  igraph_vector_int_destroy(&sizes);
  igraph_vector_int_destroy(&roots);
  igraph_destroy(&reference);
  igraph_vector_int_destroy(&edges);
#else
  std::printf("  igraph not found: no reference time\n");
#endif
  GraphReach_FreeWork(work);
  Graph_Destroy(graph);
  return 0;
}
