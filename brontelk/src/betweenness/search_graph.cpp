#include "brontelk/src/betweenness/search_graph.h"

#include "brontelk/src/paths/dijkstra.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/graph/init_flag_check.h"
#include "host/status.h"

namespace {

// Link betweenness is indexed by serial: every serial must name an entry.
bool serials_in_range(const CompactAdjacency& adjacency, int64_t link_count) {
  const int64_t* serials = adjacency.serials();
  for (int64_t e = 0; e < adjacency.entry_count(); ++e)
    if (serials[e] < 0 || serials[e] >= link_count) return false;
  return true;
}

}  // namespace

int32_t SearchGraph::build(const Graph* graph, HostPool* pool, bool weighted, SearchMode mode, bool link_serials) {
  graph_ = graph;
  type_ = Graph_GetType(graph);
  weighted_ = weighted;
  mode_ = mode;
  second_weight_ = Graph_HasLinkAttr(graph, kLinkAttrWeight2) != 0;
  if (link_serials && Graph_HasLinkAttr(graph, kLinkAttrSerial) == 0) return kStatusBadArgument;
  CompactAdjacencyRequest request;
  request.direction = weighted ? AdjacencyDirection::out : AdjacencyDirection::every_entry;
  request.serials = link_serials;
  if (weighted) request.lengths = second_weight_ ? AdjacencyLengths::weight2 : AdjacencyLengths::weight;
  const int32_t status = adjacency_.build(graph, pool, request);
  if (status != kStatusOk) return status;
  if (link_serials && !serials_in_range(adjacency_, Graph_LinkCount(graph))) {
    adjacency_.release();
    return kStatusBadArgument;
  }
  return kStatusOk;
}

int32_t SearchGraph::check(GraphExtSettings* settings) const {
  if (weighted_) return GraphShortPath_CheckDijkstra(graph_, settings, second_weight_ ? 1 : 0, 0);
  if (mode_ == SearchMode::closeness) {
    return Graph_RequireInit(graph_, settings, GraphBFS_Init, u"GraphBFS_Init", u"GraphShortPath_DijkstraUnWeighted");
  }
  return kStatusOk;
}
