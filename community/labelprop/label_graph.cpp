/*
 * Flattens the alive links of all nodes into arrays in two passes: the first counts entries and
 * sets the offsets, the second fills neighbours and weights. Both must apply the same alive test
 * in the same order, or the entries would no longer match the offsets.
 */
#include "community/labelprop/label_graph.h"

#include "community/state/link_bits.h"
#include "community/state/node_items.h"
#include "community/state/pool_array.h"

namespace {

// An item is a link index plus one, with a sign: 5 and -5 both give link 4. Widening before the
// negation keeps the lowest 32-bit value from overflowing.
int64_t link_of(int32_t item) { return item > 0 ? item - 1 : -static_cast<int64_t>(item) - 1; }

}  // namespace

bool LabelGraph_Build(const CommApp* app, HostPool* pool, LabelGraph* graph) {
  if (!pool_array(pool, int64_t{app->nodes} + 1, false, &graph->offsets)) return false;
  int64_t entries = 0;
  for (int32_t i = 0; i < app->nodes; ++i) {
    graph->offsets[i] = entries;
    const CommNodeRecord& record = app->node_records[i];
    for (int32_t k = 0; k < record.item_count; ++k)
      if (LinkBits_Test(app->link_alive, link_of(record.items[k]))) ++entries;
  }
  // The closing offset lets the last node's range be read like the others.
  graph->offsets[app->nodes] = entries;
  if (!pool_array(pool, entries, false, &graph->neighbours) ||
      (app->weights != nullptr && !pool_array(pool, entries, false, &graph->weights)))
    return false;
  int64_t e = 0;
  for (int32_t i = 0; i < app->nodes; ++i) {
    const CommNodeRecord& record = app->node_records[i];
    for (int32_t k = 0; k < record.item_count; ++k) {
      const int32_t item = record.items[k];
      const int64_t link = link_of(item);
      if (!LinkBits_Test(app->link_alive, link)) continue;
      graph->neighbours[e] = NodeItems_Neighbour(item, app->from, app->to);
      if (graph->weights != nullptr) graph->weights[e] = app->weights[link];
      ++e;
    }
  }
  return true;
}
