// What adding one link does to a graph's records, shared by Graph_AddLink and
// the bulk build so that both leave the same graph: the refusal message, the
// link record with its row and serial on the links list, and the capacities
// through which an adjacency grows.
#pragma once

#include <cstdint>

struct Graph;
struct GraphLink;

// Sends 0x82fff0cd with the two indexes when the graph's settings have a handler.
void Graph_ReportRefusedLink(const Graph* graph, int64_t from, int64_t to);

// A new link from -> to: record, row (serial written) and list entry, link
// count raised. 0x803fc002 with the message when the record or its row
// cannot be had (nothing is left); when only the list entry fails, its
// status with the message and the link returned, not counted.
GraphLink* Graph_NewLinkRecord(Graph* graph, int32_t from, int32_t to, int32_t* status);

// Adjacency capacities: 4 at the first entry, then doubling while that stays
// at most 2000 entries, then 1000 more at a time.
int64_t GraphAdjacency_GrownCapacity(int64_t capacity);
// The capacity an adjacency reaches when its entries are added one by one.
int64_t GraphAdjacency_CapacityFor(int64_t entries);
