/*
 * Sizes each node's item array exactly: links are counted at both ends, the count sets the array's
 * length, and it returns to 0 to serve NodeItems_Append as the write position.
 */
#include "community/state/node_items.h"

#include <algorithm>

#include "community/state/pool_array.h"

bool NodeItems_Allocate(HostPool* pool, int32_t nodes, int64_t links, const int32_t* from, const int32_t* to,
                        CommNodeRecord* records, int32_t* max_degree) {
  for (int32_t v = 0; v < nodes; ++v) records[v].item_count = 0;
  for (int64_t i = 0; i < links; ++i) {
    // Whoever appends must skip self-links too, or the items would run past the counted room.
    if (from[i] == to[i]) continue;
    ++records[from[i]].item_count;
    ++records[to[i]].item_count;
  }
  int32_t largest = 0;
  for (int32_t v = 0; v < nodes; ++v) {
    CommNodeRecord& record = records[v];
    largest = std::max(largest, record.item_count);
    if (!pool_array(pool, record.item_count, false, &record.items)) return false;
    record.item_count = 0;
  }
  *max_degree = largest;
  return true;
}
