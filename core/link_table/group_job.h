// The groups of a partition dealt to one by-group worker, with what the
// worker needs to build their subgraphs one at a time.
#pragma once

#include <cstdint>

struct Graph;
struct GraphBuildOptions;
struct GraphExtSettings;
struct GraphLinkTable;
struct HostPool;
struct IntVector;
struct WorkListEntry;

struct GroupJob {
  const GraphLinkTable* table;
  const GraphBuildOptions* build_options;
  const int32_t* labels;
  const WorkListEntry* groups;   // labels of the groups dealt to this worker
  IntVector* const* node_lists;  // the partition's, by label
  IntVector* const* link_lists;
};

// The label of the job's item-th group.
int32_t GroupJob_Label(const GroupJob* job, int32_t item);
// The largest node count and link count among the job's groups.
void GroupJob_Largest(const GroupJob* job, int64_t* nodes, int64_t* links);
// A zero-filled new-index array of one int32 per table node, or null.
int32_t* GroupJob_NewIndex(const GroupJob* job, HostPool* pool);
// The subgraph of the item-th group in the settings' pool; null with the
// status (0x803fc002 when the build gave none).
Graph* GroupJob_Subgraph(const GroupJob* job, GraphExtSettings* settings, int32_t item, int32_t* new_index,
                         int32_t* status);
