/*
 * Flattens a graph into a table of columns. GraphLinkTable_Create takes a record from the
 * settings' pool, sizes and allocates the columns, then walks the link list and the node indexes
 * to fill them. An optional column that was not asked for stays null, and the fill steps go by
 * that null, not by the options, to decide what to copy. GraphLinkTable_Destroy takes finished and
 * half-built tables alike, so it also serves the failure path of creation.
 */
#include "core/link_table/link_table.h"

#include <algorithm>
#include <initializer_list>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/containers/list.h"
#include "core/util/missing_value.h"
#include "core/graph/node_key_map.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Null for a column the options do not ask for; false when one asked for cannot be had.
template <typename T>
bool allocate_column(HostPool* pool, bool requested, int64_t entries, T** column) {
  *column = nullptr;
  if (!requested) return true;
  // Keeps the byte count from wrapping: with a 64-bit size_t and 8-byte doubles the limit is 2^61
  // - 1 entries.
  if (entries > static_cast<int64_t>(SIZE_MAX / sizeof(T))) return false;
  *column = static_cast<T*>(host_pool_alloc(pool, static_cast<std::size_t>(entries) * sizeof(T), false));
  return *column != nullptr;
}

// The chain stops at the first column that fails, leaving earlier columns set and later ones
// untouched. Nothing is freed here; the caller hands the table to GraphLinkTable_Destroy, which
// skips null columns.
bool allocate_columns(GraphLinkTable* table, const GraphBuildOptions* options) {
  HostPool* pool = table->settings->pool;
  const int64_t links = table->link_capacity;
  const int64_t nodes = table->node_capacity;
  if (!allocate_column(pool, true, links, &table->from) || !allocate_column(pool, true, links, &table->to) ||
      !allocate_column(pool, options->link_weight != 0, links, &table->link_weight) ||
      !allocate_column(pool, options->link_weight2 != 0, links, &table->link_weight2) ||
      !allocate_column(pool, options->link_value62 != 0, links, &table->link_value62) ||
      !allocate_column(pool, options->link_value63 != 0, links, &table->link_value63) ||
      !allocate_column(pool, options->link_value70 != 0, links, &table->link_value70) ||
      !allocate_column(pool, options->node_weight != 0, nodes, &table->node_weight) ||
      !allocate_column(pool, options->node_weight2 != 0, nodes, &table->node_weight2)) {
    return false;
  }
  // Filled up to the capacity, so the spare entries of a table without nodes read as missing.
  // fill_nodes later overwrites the first node_count entries.
  for (double* column : {table->node_weight, table->node_weight2}) {
    if (column != nullptr) std::fill(column, column + nodes, MissingValue());
  }
  return true;
}

// Row k is the k-th link of the list, with node indexes as its ends. link_count starts from the
// zeroed record and grows with each row, so it equals the rows written; the capacity test keeps a
// longer list from running past the columns.
void fill_links(GraphLinkTable* table, const Graph* graph) {
  int64_t k = 0;
  for (ListNode* entry = List_Next(Graph_LinkList(graph)); entry != nullptr && k < table->link_capacity;
       entry = List_Next(entry), ++k) {
    const auto* link = static_cast<const GraphLink*>(List_Data(entry));
    GraphNode* from = nullptr;
    GraphNode* to = nullptr;
    GraphLink_Ends(link, &from, &to);
    table->from[k] = from->index;
    table->to[k] = to->index;
    if (table->link_weight != nullptr) table->link_weight[k] = GraphLink_Weight(link, graph);
    if (table->link_weight2 != nullptr) table->link_weight2[k] = GraphLink_Weight2(link, graph);
    if (table->link_value62 != nullptr) table->link_value62[k] = GraphLink_Value62(link, graph);
    if (table->link_value63 != nullptr) table->link_value63[k] = GraphLink_Value63(link, graph);
    if (table->link_value70 != nullptr) table->link_value70[k] = GraphLink_Value70(link, graph);
    ++table->link_count;
  }
}

// Relies on the node capacity being no less than the graph's node count, which
// GraphLinkTable_Create ensures by using n itself when n is above 0.
void fill_nodes(GraphLinkTable* table, const Graph* graph) {
  table->node_count = Graph_NodeCount(graph);
  for (int32_t i = 0; i < table->node_count; ++i) {
    const GraphNode* node = Graph_GetNode(graph, i);
    if (table->node_weight != nullptr) table->node_weight[i] = GraphNode_Weight(node, graph);
    if (table->node_weight2 != nullptr) table->node_weight2[i] = GraphNode_Weight2(node, graph);
  }
}

}  // namespace

GraphLinkTable* GraphLinkTable_Create(const Graph* graph, const GraphBuildOptions* options, int32_t* status) {
  if (graph == nullptr || options == nullptr || options->settings == nullptr || options->settings->pool == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  GraphExtSettings* settings = options->settings;
  const int32_t n = Graph_NodeCount(graph);
  const int64_t m = Graph_LinkCount(graph);
  auto* table = static_cast<GraphLinkTable*>(host_pool_alloc(settings->pool, sizeof(GraphLinkTable), true));
  if (table == nullptr) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  // Set before any column is allocated: allocate_columns takes its pool from here, and
  // GraphLinkTable_Destroy frees nothing while settings is null.
  table->settings = settings;
  table->graph_type = options->graph_type;
  // The capacities state what the columns hold, so an empty graph still gets
  // real columns rather than zero-byte requests.
  table->node_capacity =
      n > 0 ? n : static_cast<int32_t>(std::clamp<int64_t>(m / 5, kLinkTableEmptyCapacity, INT32_MAX));
  // A graph with 12 nodes and 30 links gets capacities 12 and 30; with 12 nodes and no links they
  // are 12 and 100. Readers must go by the counts, not the capacities.
  table->link_capacity = m > 0 ? m : kLinkTableEmptyCapacity;
  if (!allocate_columns(table, options)) {
    GraphLinkTable_Destroy(table);
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  fill_links(table, graph);
  fill_nodes(table, graph);
  set_status(status, kStatusOk);
  return table;
}

int32_t GraphLinkTable_Destroy(GraphLinkTable* table) {
  if (table == nullptr || table->settings == nullptr) return 0;
  HostPool* pool = table->settings->pool;
  for (void* column :
       {static_cast<void*>(table->from), static_cast<void*>(table->to), static_cast<void*>(table->link_weight),
        static_cast<void*>(table->link_weight2), static_cast<void*>(table->link_value62),
        static_cast<void*>(table->link_value63), static_cast<void*>(table->link_value70),
        static_cast<void*>(table->node_weight), static_cast<void*>(table->node_weight2)}) {
    if (column != nullptr) host_pool_free(pool, column);
  }
  if (table->node_key_map != nullptr) {
    NodeKeyMap_Destroy(table->node_key_map);
    table->node_key_map = nullptr;
  }
  // Freed last, because the column and map pointers are read from the record.
  host_pool_free(pool, table);
  return 0;
}
