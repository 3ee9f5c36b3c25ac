/*
 * Prepares what the searches of a run read and decides how many sources one search takes. Building
 * makes the compact adjacency for the chosen weighting, derives the length unit from it and, on
 * request, finds for each entry the serial of the link to credit. The later check relies on the
 * graph, mode and weighting recorded by the build, so it has to come after it.
 */
#include "brontelk/src/betweenness/search_graph.h"

#include "brontelk/src/paths/dijkstra.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/graph/init_flag_check.h"
#include "core/util/weight_unit.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The mean runs over adjacency entries, not links, so a link with two entries counts twice.
double mean_length(const CompactAdjacency& adjacency) {
  const double* lengths = adjacency.lengths();
  if (lengths == nullptr) return 1.0;
  double total = 0.0;
  for (int64_t e = 0; e < adjacency.entry_count(); ++e) total += lengths[e];
  return WeightUnit_OfMean(total, static_cast<double>(adjacency.entry_count()));
}

}  // namespace

int32_t SearchGraph::build(const Graph* graph, HostPool* pool, bool weighted, SearchMode mode, bool link_serials) {
  // Credits of an earlier build go back first, while pool_ still names the pool they came from.
  release_credits();
  graph_ = graph;
  type_ = Graph_GetType(graph);
  weighted_ = weighted;
  mode_ = mode;
  second_weight_ = Graph_HasLinkAttr(graph, kLinkAttrWeight2) != 0;
  if (link_serials && Graph_HasLinkAttr(graph, kLinkAttrSerial) == 0) return kStatusBadArgument;
  CompactAdjacencyRequest request;
  request.direction = weighted ? AdjacencyDirection::out : AdjacencyDirection::every_entry;
  if (weighted) request.lengths = second_weight_ ? AdjacencyLengths::weight2 : AdjacencyLengths::weight;
  int32_t status = adjacency_.build(graph, pool, request);
  if (status == kStatusOk) length_unit_ = mean_length(adjacency_);
  // The credits are sized and filled from the adjacency, so they can only follow its success.
  if (status == kStatusOk && link_serials) status = find_credits(pool);
  if (status != kStatusOk) {
    release_credits();
    adjacency_.release();
  }
  return status;
}

// Entries of one node with the same far end lie together (the adjacency is
// ordered by far end), and the lookup answers alike for all of them.
int32_t SearchGraph::find_credits(HostPool* pool) {
  const int64_t entries = adjacency_.entry_count();
  credits_ = host_pool_alloc_array<int64_t>(pool, entries, false);
  if (credits_ == nullptr) return kStatusOutOfMemory;
  // Recorded before the lookups, so that build can return the credits to this pool when one of
  // them fails.
  pool_ = pool;
  const int64_t link_count = Graph_LinkCount(graph_);
  const int32_t* far = adjacency_.far();
  for (int32_t u = 0; u < adjacency_.node_count(); ++u) {
    for (int64_t e = adjacency_.begin(u), end = adjacency_.end(u); e < end; ++e) {
      // The first test keeps the comparison within u's own entries; at e = 0 there is no earlier
      // entry at all. Far ends 3, 3, 7 take two lookups, the second 3 copying the first one's
      // serial.
      if (e > adjacency_.begin(u) && far[e] == far[e - 1]) {
        credits_[e] = credits_[e - 1];
        continue;
      }
      int32_t status = kStatusOk;
      const GraphLink* link = Graph_FindLink(graph_, u, far[e], &status);
      if (status != kStatusOk) return status;
      if (link == nullptr) return kStatusBadArgument;
      // Link betweenness is indexed by serial: every serial must name an entry.
      const int64_t serial = GraphLink_Serial(link, graph_);
      if (serial < 0 || serial >= link_count) return kStatusBadArgument;
      credits_[e] = serial;
    }
  }
  return kStatusOk;
}

void SearchGraph::release_credits() {
  if (credits_ != nullptr) host_pool_free(pool_, credits_);
  credits_ = nullptr;
  pool_ = nullptr;
}

int32_t SearchGraph::batch_limit(SearchMode mode, bool weighted) {
  // Unweighted closeness can advance many sources level by level, one bit of a 64-bit mask each;
  // 150 sources then fit in three searches.
  return mode == SearchMode::closeness && !weighted ? kClosenessBatch : 1;
}

int32_t SearchGraph::check(GraphExtSettings* settings) const {
  if (weighted_) return GraphShortPath_CheckDijkstra(graph_, settings, second_weight_ ? 1 : 0, 0);
  if (mode_ == SearchMode::closeness) {
    return Graph_RequireInit(graph_, settings, GraphBFS_Init, u"GraphBFS_Init", u"GraphShortPath_DijkstraUnWeighted");
  }
  return kStatusOk;
}
