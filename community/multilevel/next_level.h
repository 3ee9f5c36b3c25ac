// The next-level record of a pass: which communities are in use and the node
// number each becomes in the aggregated problem, in ascending community order.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct HostPool;

struct NextLevelRecord {
  HostPool* pool;                   // "initNewProblem": holds both maps
  int32_t new_nodes;                // communities in use
  int64_t new_links;                // written by the second phase
  int32_t* community_to_new_node;   // per node of the current problem; written for communities in use only
  int32_t* new_node_to_community;   // per new node
};

// Flags the community of every node (in a pool "mapComm2NewNode" of its own)
// and numbers the flagged ones. 0 or 0x803fc002, the record then empty.
int32_t NextLevel_Create(const CommApp* app, NextLevelRecord* record);

// Destroys the record's pool, if any, and empties the record.
void NextLevel_Destroy(NextLevelRecord* record);
