/*
 * Counts node degrees into an array indexed by node, choosing the method by graph type. Type 2
 * filters each adjacency by link end, in-degrees on type 1 come from one pass over the links list,
 * and the remaining cases take the adjacency length. The adjacency-based counts share
 * write_degrees, which gets the counting function as a parameter.
 */
#include "core/graph/graph_degree.h"

#include <cstring>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/containers/list.h"

namespace {

// Entries of node's adjacency whose to node (or from node) is the node itself.
int32_t count_ending_at(const GraphNode* node) {
  // For a node A listing A->B, C->A and A->A this gives 2, and so does count_leaving, because the
  // self-link passes both tests.
  int32_t count = 0;
  for (int32_t i = 0; i < node->link_count; ++i) count += node->adjacency[i]->to == node ? 1 : 0;
  return count;
}
int32_t count_leaving(const GraphNode* node) {
  int32_t count = 0;
  for (int32_t i = 0; i < node->link_count; ++i) count += node->adjacency[i]->from == node ? 1 : 0;
  return count;
}

// The number of nodes whose entries may be read: 0 without a nodes array.
int32_t readable_nodes(const Graph* graph) { return graph->nodes == nullptr ? 0 : graph->node_count; }

bool listed_node(const Graph* graph, int32_t v) { return v >= 0 && v < graph->node_count; }

// Results go to out[v], not to the position in the list: a list of 5 and 2 writes out[5] and
// out[2] and leaves the other entries alone. A null list means all nodes, and count is then
// ignored.
template <typename Degree>
void write_degrees(const Graph* graph, int32_t* out, int32_t count, const int32_t* list, Degree degree) {
  // Without a nodes array the entries are still written, as 0.
  const bool readable = graph->nodes != nullptr;
  if (list == nullptr) {
    for (int32_t v = 0; v < graph->node_count; ++v) out[v] = readable ? degree(graph->nodes[v]) : 0;
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = list[i];
    if (!listed_node(graph, v)) continue;
    out[v] = readable ? degree(graph->nodes[v]) : 0;
  }
}

// Type 1: one pass over the links counts every in-degree, so all n entries
// are written whatever the list names.
void directed_in_degrees(const Graph* graph, int32_t* out) {
  const int32_t n = readable_nodes(graph);
  if (n <= 0) return;
  std::memset(out, 0, static_cast<std::size_t>(n) * sizeof(int32_t));
  for (ListNode* entry = List_Next(graph->links); entry != nullptr; entry = List_Next(entry)) {
    const int32_t to = static_cast<const GraphLink*>(List_Data(entry))->to->index;
    if (to >= 0 && to < n) ++out[to];
  }
}

}  // namespace

void Graph_InDegrees(const Graph* graph, int32_t* out, int32_t count, const int32_t* list) {
  if (graph == nullptr || out == nullptr) return;
  // A graph without nodes is sent to the last branch, which writes zeros; the type-1 branch would
  // return without writing.
  const int32_t type = graph->nodes == nullptr ? kGraphUndirected : Graph_GetType(graph);
  if (type == kGraphDirected) {
    directed_in_degrees(graph, out);
  } else if (type == kGraphDirectedBoth) {
    write_degrees(graph, out, count, list, count_ending_at);
  } else {
    write_degrees(graph, out, count, list, GraphNode_LinkCount);
  }
}

void Graph_OutDegrees(const Graph* graph, int32_t* out, int32_t count, const int32_t* list) {
  if (graph == nullptr || out == nullptr || list == nullptr) return;
  if (Graph_GetType(graph) == kGraphDirectedBoth) {
    write_degrees(graph, out, count, list, count_leaving);
  } else {
    write_degrees(graph, out, count, list, GraphNode_LinkCount);
  }
}
