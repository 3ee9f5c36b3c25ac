/*
 * Gives a by-group worker access to its share of a partition. The job's items are group labels,
 * and a label picks the node and link lists directly. A worker can size its buffers from the
 * largest counts, take one new-index array, and pass that array to each subgraph build.
 */
#include "core/link_table/group_job.h"

#include <algorithm>

#include "core/containers/int_vector.h"
#include "core/link_table/group_subgraph.h"
#include "core/link_table/link_table.h"
#include "core/threads/work_list.h"
#include "host/host_kernel.h"
#include "host/status.h"

int32_t GroupJob_Label(const GroupJob* job, int32_t item) { return job->groups->items[item]; }

void GroupJob_Largest(const GroupJob* job, int64_t* nodes, int64_t* links) {
  *nodes = 0;
  *links = 0;
  // The two maxima are independent: a group of 5 nodes and 2 links with one of 3 nodes and 7 links
  // gives 5 and 7.
  for (int32_t i = 0; i < job->groups->item_count; ++i) {
    const int32_t group = job->groups->items[i];
    *nodes = std::max(*nodes, job->node_lists[group]->count);
    *links = std::max(*links, job->link_lists[group]->count);
  }
}

int32_t* GroupJob_NewIndex(const GroupJob* job, HostPool* pool) {
  // At least one entry is requested, so a table without nodes does not ask for a block of zero
  // bytes.
  const auto table_nodes = static_cast<size_t>(std::max(job->table->node_count, 1));
  return static_cast<int32_t*>(host_pool_alloc(pool, table_nodes * sizeof(int32_t), true));
}

Graph* GroupJob_Subgraph(const GroupJob* job, GraphExtSettings* settings, int32_t item, int32_t* new_index,
                         int32_t* status) {
  const int32_t group = GroupJob_Label(job, item);
  *status = kStatusOk;
  Graph* subgraph = GraphGroups_Subgraph(settings, job->table, job->labels, group, new_index, job->node_lists[group],
                                         job->link_lists[group], job->build_options, status);
  if (subgraph == nullptr && *status == kStatusOk) *status = kStatusOutOfMemory;
  return subgraph;
}
