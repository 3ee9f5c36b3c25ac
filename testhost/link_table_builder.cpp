/*
 * Copies an edge list into a link table whose record and columns are separate blocks of the
 * settings' pool. The counts are filled in once the columns exist, and a refused column destroys
 * the table with whatever it already holds.
 */
#include "testhost/link_table_builder.h"

#include <algorithm>

#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"

namespace testhost {

namespace {

template <typename T>
bool copy_column(HostPool* pool, const std::vector<T>& values, T** column) {
  *column = static_cast<T*>(host_pool_alloc(pool, sizeof(T) * values.size(), false));
  if (*column == nullptr) return false;
  std::copy(values.begin(), values.end(), *column);
  return true;
}

}  // namespace

GraphLinkTable* build_link_table(GraphExtSettings* settings, const EdgeList& edges, int32_t graph_type) {
  auto* table = static_cast<GraphLinkTable*>(host_pool_alloc(settings->pool, sizeof(GraphLinkTable), true));
  if (table == nullptr) return nullptr;
  table->settings = settings;
  table->graph_type = graph_type;
  // The from list sets the count, so the to list and any weights must be just as long.
  const auto links = static_cast<int64_t>(edges.from.size());
  // Without links no column is asked for, so the pool gets no request for 0 bytes.
  if (links > 0 &&
      (!copy_column(settings->pool, edges.from, &table->from) || !copy_column(settings->pool, edges.to, &table->to) ||
       (!edges.weights.empty() && !copy_column(settings->pool, edges.weights, &table->link_weight)))) {
    GraphLinkTable_Destroy(table);
    return nullptr;
  }
  table->link_count = links;
  table->link_capacity = links;
  table->node_count = edges.node_count;
  table->node_capacity = edges.node_count;
  return table;
}

}  // namespace testhost
