// The links of one group as a subgraph of the group takes them: in
// subgraph indexes, in candidate order, with the table link each came from.
// The subgraph builders add them to a graph; a caller that only searches
// the group can read them straight into a compact adjacency.
#pragma once

#include <cstdint>

struct GraphLinkTable;
struct HostPool;
struct IntVector;

struct GroupLinks {
  HostPool* pool;
  int64_t count;
  int32_t* from;
  int32_t* to;
  int64_t* rows;  // table link index of each
};

// The listed links (link_list), else every table link whose two ends carry
// the group's label; self-links left out when skip_self_links is set; ends
// taken through new_index, which numbers the group's nodes below
// group_nodes. 0; 0x803fc003, with nothing gathered, for a link index or
// end outside its range or a listed link leaving the group; 0x803fc002.
int32_t GroupLinks_Gather(GroupLinks* links, HostPool* pool, const GraphLinkTable* table, const int32_t* labels,
                          int32_t group, const int32_t* new_index, int32_t group_nodes, const IntVector* link_list,
                          bool skip_self_links);
// Frees what was gathered; nothing for an empty record.
void GroupLinks_Free(GroupLinks* links);
