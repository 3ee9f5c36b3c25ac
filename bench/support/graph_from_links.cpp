#include "bench/support/graph_from_links.h"

#include <cstdlib>

#include "bench/support/counting_pool.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "host/status.h"

Graph* graph_from_links(const RandomLinks& links, int32_t node_count, void (*adjust)(GraphBuildOptions*)) {
  const int32_t count = static_cast<int32_t>(links.from.size());
  const bool weighted = !links.weight.empty();
  int32_t status = 0;
  GraphBuildOptions* options = GraphBuildOptions_Create(bench_settings(), &status);
  if (options == nullptr) std::abort();
  options->node_capacity = node_count;
  options->link_capacity = count;
  if (weighted) options->link_weight = 1;
  if (adjust != nullptr) adjust(options);
  Graph* graph = Graph_Create(options, node_count, &status);
  GraphBuildOptions_Free(options);
  if (graph == nullptr) std::abort();
  for (int32_t i = 0; i < count; ++i) {
    GraphLink* link = Graph_AddLink(graph, links.from[i], links.to[i], &status);
    if (status != kStatusOk) std::abort();
    if (weighted && GraphLink_SetWeight(link, graph, links.weight[i]) != kStatusOk) std::abort();
  }
  return graph;
}
