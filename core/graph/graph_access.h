// Reading a graph: counts and elements, attribute values with their
// fall-backs and defaults, attribute presence (the Init flag test), bulk
// copies and link lookup. Every analysis reads graphs through these, so the
// element and weight reads are inline.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/containers/attr_layout.h"
#include "core/graph/graph.h"
#include "core/containers/list.h"
#include "core/util/missing_value.h"

// The slot of a declared attribute wide enough for a value of the given size,
// else null: a host-built layout may declare a known id with a narrower type.
inline void* Graph_AttrSlot(const AttrLayout* layout, void* row, int32_t id, int64_t size) {
  if (layout == nullptr || row == nullptr || id < 0 || id > layout->highest_id || layout->offsets == nullptr) {
    return nullptr;
  }
  const AttrEntry& entry = layout->offsets[id];
  if (entry.offset == kAttrAbsent || entry.size < size) return nullptr;
  return static_cast<char*>(row) + entry.offset;
}

namespace graph_access_detail {
inline bool read_double(const AttrLayout* layout, void* row, int32_t id, double* value) {
  const void* slot = Graph_AttrSlot(layout, row, id, sizeof(double));
  if (slot == nullptr) return false;
  std::memcpy(value, slot, sizeof(double));
  return true;
}
inline double link_double(const GraphLink* link, const Graph* graph, int32_t id, double Graph::*fallback) {
  if (graph == nullptr) return MissingValue();
  double value;
  if (link != nullptr && read_double(graph->link_layout, link->row, id, &value)) return value;
  return graph->*fallback;
}
inline double node_double(const GraphNode* node, const Graph* graph, int32_t id, double Graph::*fallback) {
  if (graph == nullptr) return MissingValue();
  double value;
  if (node != nullptr && read_double(graph->node_layout, node->row, id, &value)) return value;
  return graph->*fallback;
}
inline bool link_has(const GraphLink* link, const Graph* graph, int32_t id) {
  return link != nullptr && graph != nullptr && Graph_AttrSlot(graph->link_layout, link->row, id, sizeof(double)) != nullptr;
}
inline bool node_has(const GraphNode* node, const Graph* graph, int32_t id) {
  return node != nullptr && graph != nullptr && Graph_AttrSlot(graph->node_layout, node->row, id, sizeof(double)) != nullptr;
}
}  // namespace graph_access_detail

// Counts and elements.
GraphExtSettings* Graph_GetSettings(const Graph* graph);
inline int32_t Graph_NodeCount(const Graph* graph) { return graph == nullptr ? 0 : graph->node_count; }
inline int64_t Graph_LinkCount(const Graph* graph) { return graph == nullptr ? 0 : graph->link_count; }
// Walk it with List_Next and List_Data.
List* Graph_LinkList(const Graph* graph);
inline GraphNode* Graph_GetNode(const Graph* graph, int32_t index) {
  if (graph == nullptr || graph->nodes == nullptr || index < 0 || index >= graph->node_count) return nullptr;
  return graph->nodes[index];
}
inline int32_t GraphNode_LinkCount(const GraphNode* node) { return node == nullptr ? 0 : node->link_count; }
inline GraphLink* GraphNode_GetLink(const GraphNode* node, int32_t index) {
  if (node == nullptr || index < 0 || index >= node->link_count) return nullptr;
  return node->adjacency[index];
}
inline GraphNode* GraphLink_OtherEnd(const GraphLink* link, const GraphNode* node) {
  return link->from == node ? link->to : link->from;
}
inline GraphNode* GraphLink_To(const GraphLink* link) { return link->to; }
inline int32_t GraphLink_ToIndex(const GraphLink* link) { return link->to->index; }
// The first adjacency position whose other end's index is not below the given
// index (the link count when there is none): the bisection behind lookups and
// the sorted insertion of links.
inline int32_t GraphNode_LowerBound(const GraphNode* node, int32_t other_index) {
  int32_t low = 0;
  int32_t high = node->link_count;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (GraphLink_OtherEnd(node->adjacency[middle], node)->index < other_index) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}
void GraphLink_Ends(const GraphLink* link, GraphNode** from, GraphNode** to);

// Graph attribute 3; 0 when the graph has no nodes array or no attribute 3.
int32_t Graph_GetType(const Graph* graph);
// 1 when the layout declares the id, else 0.
int32_t Graph_HasGraphAttr(const Graph* graph, int32_t id);
int32_t Graph_HasNodeAttr(const Graph* graph, int32_t id);
int32_t Graph_HasLinkAttr(const Graph* graph, int32_t id);

// Attribute values: the element's slot when declared, else the graph's default.
inline double GraphLink_Weight(const GraphLink* link, const Graph* graph) {
  return graph_access_detail::link_double(link, graph, kLinkAttrWeight, &Graph::default_link_value);
}
inline double GraphLink_Weight2(const GraphLink* link, const Graph* graph) {
  if (!graph_access_detail::link_has(link, graph, kLinkAttrWeight2)) return GraphLink_Weight(link, graph);
  return graph_access_detail::link_double(link, graph, kLinkAttrWeight2, &Graph::default_link_value);
}
inline double GraphLink_Value62(const GraphLink* link, const Graph* graph) {
  return graph_access_detail::link_double(link, graph, kLinkAttrValue62, &Graph::default_link62);
}
inline double GraphLink_Value63(const GraphLink* link, const Graph* graph) {
  return graph_access_detail::link_double(link, graph, kLinkAttrValue63, &Graph::default_link63);
}
inline double GraphLink_Value70(const GraphLink* link, const Graph* graph) {
  return graph_access_detail::link_double(link, graph, kLinkAttrValue70, &Graph::default_link70);
}
inline double GraphNode_Weight(const GraphNode* node, const Graph* graph) {
  return graph_access_detail::node_double(node, graph, kNodeAttrWeight, &Graph::default_node_value);
}
inline double GraphNode_Weight2(const GraphNode* node, const Graph* graph) {
  if (!graph_access_detail::node_has(node, graph, kNodeAttrWeight2)) return GraphNode_Weight(node, graph);
  return graph_access_detail::node_double(node, graph, kNodeAttrWeight2, &Graph::default_node_value);
}
// 0 when the link has no serial; serial 0 thus also stands for "absent".
int64_t GraphLink_Serial(const GraphLink* link, const Graph* graph);
int32_t GraphNode_GetInt(const GraphNode* node, const Graph* graph, int32_t id, int32_t fallback);
int32_t GraphLink_GetInt(const GraphLink* link, const Graph* graph, int32_t id, int32_t fallback);

// Setters: 0 after writing; 0x803fc003 and nothing written when the graph has
// no nodes array or the attribute is not declared (or too narrow for the value).
int32_t GraphLink_SetWeight(GraphLink* link, const Graph* graph, double value);
int32_t GraphLink_SetWeight2(GraphLink* link, const Graph* graph, double value);
int32_t GraphLink_SetValue62(GraphLink* link, const Graph* graph, double value);
int32_t GraphLink_SetValue63(GraphLink* link, const Graph* graph, double value);
int32_t GraphNode_SetInt(GraphNode* node, const Graph* graph, int32_t id, int32_t value);
int32_t GraphNode_SetDouble(GraphNode* node, const Graph* graph, int32_t id, double value);
int32_t GraphLink_SetInt(GraphLink* link, const Graph* graph, int32_t id, int32_t value);

// Bulk reads: arrays of n (nodes) or m (links) entries; a null weight array
// is skipped. 0, or 0x803fc003 for a missing graph (or missing from or to).
int32_t Graph_GetNodeWeights(const Graph* graph, double* weights52, double* weights53);
int32_t Graph_GetLinkArrays(const Graph* graph, int32_t* from, int32_t* to, double* w60, double* w61, double* w62,
                            double* w63);

// The link between from and to found in from's adjacency, or null (status 0).
// On types 0 and 2 it may run from to to from. 0x803fc003 and null without a
// nodes array or with an index outside 0 to n - 1.
GraphLink* Graph_FindLink(const Graph* graph, int32_t from, int32_t to, int32_t* status);
