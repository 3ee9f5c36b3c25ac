/*
 * Turns the columns of a link table into the pages of a link page file, by way of per-node item
 * lists that live only as long as the call.
 */
#include "community/solve/link_pages_of_table.h"

#include "community/state/link_page_write.h"
#include "community/state/node_items.h"
#include "community/state/pool_array.h"
#include "core/link_table/link_table.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

int32_t CommRun_WriteLinkPages(const GraphLinkTable* table, const double* weights, HostExtension* darse,
                               HostExtension* hobrint, LinkPageFile* file, int32_t* largest_degree) {
  HostPoolGuard pool("writeLinksIntoUtil");
  if (!pool) return kStatusOutOfMemory;
  const int32_t nodes = table->node_count;
  CommNodeRecord* lists = nullptr;
  if (!pool_array(pool.get(), nodes, true, &lists) ||
      !NodeItems_Allocate(pool.get(), nodes, table->link_count, table->from, table->to, lists, largest_degree))
    return kStatusOutOfMemory;
  // Self-links get no item. Link 4 between nodes 2 and 3 becomes item 5 at its from end and -5 at
  // its to end, but from node 2 to node 2 it is skipped.
  for (int64_t i = 0; i < table->link_count; ++i)
    if (table->from[i] != table->to[i]) NodeItems_Append(lists, i, table->from[i], table->to[i]);
  return writeUtilPages(file, darse, hobrint, nodes, lists, table->from, table->to, weights, *largest_degree);
}
