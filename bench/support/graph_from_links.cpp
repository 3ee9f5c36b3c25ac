/*
 * Turns a list of random links into a graph by filling in build options, letting the caller alter
 * them, and creating the graph in one call.
 */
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
  // Runs after the defaults are set, so the caller's changes win over them.
  if (adjust != nullptr) adjust(options);
  Graph* graph = Graph_CreateFromLinks(bench_settings(), node_count, count, links.from.data(), links.to.data(),
                                       weighted ? links.weight.data() : nullptr, nullptr, options, &status);
  GraphBuildOptions_Free(options);
  // A graph with fewer links than were given, say through merging or dropping, also ends the run.
  if (graph == nullptr || Graph_LinkCount(graph) != count) std::abort();
  return graph;
}
