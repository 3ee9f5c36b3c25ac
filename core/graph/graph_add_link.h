// Adding links to a graph built here, and building a whole graph from link columns.
#pragma once

#include <cstdint>

#include "host/host_report.h"

struct Graph;
struct GraphLink;
struct GraphBuildOptions;
struct GraphExtSettings;

// Status of Graph_AddLink when a link between the two nodes already exists.
constexpr int32_t kStatusLinkExists = -1;
// Reported at level 4 with the two node indexes (int64) when a link cannot be added.
constexpr HostCode kMessageAddLinkFailed{0x82fff0cdu};

// Adds from -> to, growing the node count when an index reaches it. Status 0
// and the new link; -1 and the existing link when one joins the two nodes
// already (unless the graph allows parallel links); 0x803fc003 for a missing
// graph or nodes array, a negative index, an index of INT32_MAX or a node whose
// adjacency is full; 0x803fc002 when memory runs out (when that happens after
// the link was listed, the link is returned and the graph is to be destroyed).
GraphLink* Graph_AddLink(Graph* graph, int32_t from, int32_t to, int32_t* status);

// A graph of node_count nodes with the links added in order; a repeated pair
// is skipped and the first occurrence keeps its values. weights60, when given,
// fills link attribute 60 where the graph declares it, and then attribute 61
// where declared too, from weights61 or with 1.0. The graph takes the settings
// of the options; the settings argument is not used. Null on any failure, with
// nothing left behind. Built in one pass, the same graph as one
// Graph_AddLink per link.
Graph* Graph_CreateFromLinks(GraphExtSettings* settings, int32_t node_count, int32_t link_count,
                             const int32_t* from, const int32_t* to, const double* weights60,
                             const double* weights61, const GraphBuildOptions* options, int32_t* status);
