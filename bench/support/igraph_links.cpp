/*
 * Flattens the links into igraph's edge vector, link i at positions 2i and 2i + 1, and creates the
 * graph from it, aborting on any error code. The caller owns the graph afterwards.
 */
#include "bench/support/igraph_links.h"

#include <cstdlib>

void igraph_check(igraph_error_t error) {
  if (error != IGRAPH_SUCCESS) std::abort();
}

void igraph_from_links(igraph_t* graph, const RandomLinks& links, int32_t node_count, bool directed) {
  const igraph_integer_t count = static_cast<igraph_integer_t>(links.from.size());
  igraph_vector_int_t edges;
  igraph_check(igraph_vector_int_init(&edges, 2 * count));
  for (igraph_integer_t i = 0; i < count; ++i) {
    VECTOR(edges)[2 * i] = links.from[i];
    VECTOR(edges)[2 * i + 1] = links.to[i];
  }
  igraph_check(igraph_create(graph, &edges, node_count, directed ? IGRAPH_DIRECTED : IGRAPH_UNDIRECTED));
  igraph_vector_int_destroy(&edges);
}
