// Adjacency items of a problem's nodes: for every link i whose ends differ,
// i+1 at its from end and -(i+1) at its to end, in link order. Self-links
// have none.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct HostPool;

// Gives every node an item array of its item count from the pool (not
// cleared; none for a count of 0) and leaves the counts at 0 for appending.
// The largest count goes to max_degree. False when the pool refused a block.
bool NodeItems_Allocate(HostPool* pool, int32_t nodes, int64_t links, const int32_t* from, const int32_t* to,
                        CommNodeRecord* records, int32_t* max_degree);

// Appends the items of link i, whose ends differ.
inline void NodeItems_Append(CommNodeRecord* records, int64_t i, int32_t from, int32_t to) {
  const auto item = static_cast<int32_t>(i + 1);
  CommNodeRecord& a = records[from];
  a.items[a.item_count++] = item;
  CommNodeRecord& b = records[to];
  b.items[b.item_count++] = -item;
}

// The far end of an item of a node.
inline int32_t NodeItems_Neighbour(int32_t item, const int32_t* from, const int32_t* to) {
  return item > 0 ? to[item - 1] : from[-item - 1];
}
