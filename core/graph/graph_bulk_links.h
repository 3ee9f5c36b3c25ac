// Adding a whole list of links to a new graph in one pass: degrees counted,
// each adjacency allocated once and filled in its sorted order, repeated
// pairs found by sorting. The graph comes out the same, field for field, as
// one Graph_AddLink per link in list order would leave it (node growth and
// capacities, link records, rows and serials, the links list, adjacency
// order and capacities), without a search and a growth per link.
#pragma once

#include <cstdint>

struct Graph;
struct GraphLink;

// Whose values a link keeps when its pair comes more than once (without
// parallel links): the first occurrence's, or the last's.
enum class RepeatedLinkValues { first, last };

// Writes the values of one added link from the list entry `index`.
using GraphLinkValueWriter = void (*)(GraphLink* link, const Graph* graph, int64_t index, void* context);

// Adds from[i] -> to[i] for i = 0 to count - 1 to a graph made by
// Graph_Create that has no link yet, then calls write (when given) once per
// added link with the list entry whose values it keeps. Status 0; 0x803fc003
// (with the message Graph_AddLink sends) for a negative index or one of
// INT32_MAX, and without message for a graph that already has links or more
// than INT32_MAX entries; 0x803fc002 when memory runs out. On failure the
// graph is to be destroyed.
int32_t Graph_AddLinksBulk(Graph* graph, int64_t count, const int32_t* from, const int32_t* to,
                           RepeatedLinkValues repeats, GraphLinkValueWriter write, void* context);
