/*
 * Reads and writes numbered attributes in the rows of a graph, its nodes and its links, copies
 * weights out in bulk and finds a link between two nodes. Attribute access goes through two
 * helpers, one reading and one writing, which ask Graph_AttrSlot where a value lies in the row. A
 * read with no usable slot yields a fallback, while a write is refused. The public setters only
 * choose the layout, id and value type. Bulk copies use the inline weight readers, so defaults are
 * already filled in.
 */
#include "core/graph/graph_access.h"

#include "core/containers/list.h"
#include "host/status.h"

namespace {

// Takes the width to read from T, so a slot narrower than T counts as absent: an int64_t read of a
// 4-byte slot returns the fallback. The memcpy avoids relying on the slot's alignment or type.
template <typename T>
T read_or(const AttrLayout* layout, void* row, int32_t id, T fallback) {
  const void* slot = Graph_AttrSlot(layout, row, id, sizeof(T));
  if (slot == nullptr) return fallback;
  T value;
  std::memcpy(&value, slot, sizeof(T));
  return value;
}

// T follows from the value passed, and it alone decides how many bytes change. A wider slot is
// accepted, so an int32_t written to an 8-byte slot replaces only its first four bytes; callers
// must match the declared type.
template <typename T>
int32_t write(const Graph* graph, const AttrLayout* layout, void* row, int32_t id, T value) {
  if (graph == nullptr || graph->nodes == nullptr) return kStatusBadArgument;
  void* slot = Graph_AttrSlot(layout, row, id, sizeof(T));
  if (slot == nullptr) return kStatusBadArgument;
  std::memcpy(slot, &value, sizeof(T));
  return kStatusOk;
}

// The null tests must come first, because the layout and the row are read through these pointers
// before write can check anything.
template <typename T>
int32_t write_link(GraphLink* link, const Graph* graph, int32_t id, T value) {
  if (link == nullptr || graph == nullptr) return kStatusBadArgument;
  return write(graph, graph->link_layout, link->row, id, value);
}

template <typename T>
int32_t write_node(GraphNode* node, const Graph* graph, int32_t id, T value) {
  if (node == nullptr || graph == nullptr) return kStatusBadArgument;
  return write(graph, graph->node_layout, node->row, id, value);
}

}  // namespace

GraphExtSettings* Graph_GetSettings(const Graph* graph) { return graph == nullptr ? nullptr : graph->settings; }

List* Graph_LinkList(const Graph* graph) { return graph == nullptr ? nullptr : graph->links; }

// Either output may be null when the caller wants one end only. A null link sets the requested
// outputs to null instead of leaving old values in them.
void GraphLink_Ends(const GraphLink* link, GraphNode** from, GraphNode** to) {
  if (from != nullptr) *from = link == nullptr ? nullptr : link->from;
  if (to != nullptr) *to = link == nullptr ? nullptr : link->to;
}

// The fallback 0 equals kGraphUndirected, so a caller cannot tell a missing graph or attribute
// from an undirected graph.
int32_t Graph_GetType(const Graph* graph) {
  if (graph == nullptr || graph->nodes == nullptr) return 0;
  return read_or<int32_t>(graph->graph_layout, graph->graph_row, kGraphAttrType, 0);
}

// Asks the layout alone, with no row or value width, so 1 does not promise that a typed read will
// find a slot.
int32_t Graph_HasGraphAttr(const Graph* graph, int32_t id) {
  return graph == nullptr ? 0 : AttrLayout_Has(graph->graph_layout, id);
}
int32_t Graph_HasNodeAttr(const Graph* graph, int32_t id) {
  return graph == nullptr ? 0 : AttrLayout_Has(graph->node_layout, id);
}
int32_t Graph_HasLinkAttr(const Graph* graph, int32_t id) {
  return graph == nullptr ? 0 : AttrLayout_Has(graph->link_layout, id);
}

int64_t GraphLink_Serial(const GraphLink* link, const Graph* graph) {
  if (link == nullptr || graph == nullptr) return 0;
  return read_or<int64_t>(graph->link_layout, link->row, kLinkAttrSerial, 0);
}

// Here the caller supplies the fallback, unlike the double readers, which use the graph's own
// defaults.
int32_t GraphNode_GetInt(const GraphNode* node, const Graph* graph, int32_t id, int32_t fallback) {
  if (node == nullptr || graph == nullptr) return fallback;
  return read_or<int32_t>(graph->node_layout, node->row, id, fallback);
}

int32_t GraphLink_GetInt(const GraphLink* link, const Graph* graph, int32_t id, int32_t fallback) {
  if (link == nullptr || graph == nullptr) return fallback;
  return read_or<int32_t>(graph->link_layout, link->row, id, fallback);
}

int32_t GraphLink_SetWeight(GraphLink* link, const Graph* graph, double value) {
  return write_link(link, graph, kLinkAttrWeight, value);
}
int32_t GraphLink_SetWeight2(GraphLink* link, const Graph* graph, double value) {
  return write_link(link, graph, kLinkAttrWeight2, value);
}
int32_t GraphLink_SetValue62(GraphLink* link, const Graph* graph, double value) {
  return write_link(link, graph, kLinkAttrValue62, value);
}
int32_t GraphLink_SetValue63(GraphLink* link, const Graph* graph, double value) {
  return write_link(link, graph, kLinkAttrValue63, value);
}
int32_t GraphNode_SetInt(GraphNode* node, const Graph* graph, int32_t id, int32_t value) {
  return write_node(node, graph, id, value);
}
int32_t GraphNode_SetDouble(GraphNode* node, const Graph* graph, int32_t id, double value) {
  return write_node(node, graph, id, value);
}
int32_t GraphLink_SetInt(GraphLink* link, const Graph* graph, int32_t id, int32_t value) {
  return write_link(link, graph, id, value);
}

// A graph without a nodes array counts as empty: the status is 0 and neither output is touched.
int32_t Graph_GetNodeWeights(const Graph* graph, double* weights52, double* weights53) {
  if (graph == nullptr) return kStatusBadArgument;
  const int32_t n = graph->nodes == nullptr ? 0 : graph->node_count;
  for (int32_t i = 0; i < n; ++i) {
    const GraphNode* node = graph->nodes[i];
    if (weights52 != nullptr) weights52[i] = GraphNode_Weight(node, graph);
    if (weights53 != nullptr) weights53[i] = GraphNode_Weight2(node, graph);
  }
  return kStatusOk;
}

int32_t Graph_GetLinkArrays(const Graph* graph, int32_t* from, int32_t* to, double* w60, double* w61, double* w62,
                            double* w63) {
  if (graph == nullptr || from == nullptr || to == nullptr) return kStatusBadArgument;
  int64_t k = 0;
  // The walk ends with the list, not at link_count, so the output arrays need room for as many
  // entries as the list holds. Index k is the insertion position, which keeps all columns aligned.
  for (ListNode* entry = List_Next(graph->links); entry != nullptr; entry = List_Next(entry), ++k) {
    const GraphLink* link = static_cast<const GraphLink*>(List_Data(entry));
    from[k] = link->from->index;
    to[k] = link->to->index;
    if (w60 != nullptr) w60[k] = GraphLink_Weight(link, graph);
    if (w61 != nullptr) w61[k] = GraphLink_Weight2(link, graph);
    if (w62 != nullptr) w62[k] = GraphLink_Value62(link, graph);
    if (w63 != nullptr) w63[k] = GraphLink_Value63(link, graph);
  }
  return kStatusOk;
}

GraphLink* Graph_FindLink(const Graph* graph, int32_t from, int32_t to, int32_t* status) {
  if (graph == nullptr || graph->nodes == nullptr || from < 0 || to < 0 || from >= graph->node_count ||
      to >= graph->node_count) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  set_status(status, kStatusOk);
  const GraphNode* node = graph->nodes[from];
  const GraphNode* target = graph->nodes[to];
  // With other ends 1, 4, 4, 7 and to = 4 the bisection gives position 1, the first of the equal
  // entries. With to = 5 it gives 3, whose other end is 7, so the final comparison turns that into
  // null.
  const int32_t low = GraphNode_LowerBound(node, to);
  if (low == node->link_count) return nullptr;
  GraphLink* found = node->adjacency[low];
  return GraphLink_OtherEnd(found, node) == target ? found : nullptr;
}
