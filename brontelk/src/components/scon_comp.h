// Strongly connected components by one depth-first traversal: a node keeps
// the earliest-discovered root that its search reached through nodes not yet
// in a component; a node that is still its own root when it finishes closes
// a component with the nodes above it on the work stack.
#pragma once

#include <cstdint>

struct Graph;
struct GraphConCompOptions;
struct GraphConCompResult;
struct GraphConCompWork;

// Components numbered from 0 in completion order. On a type-2 graph in-links
// are followed too, so the components are those of the links taken both ways.
int32_t GraphSConComp_Search(Graph* graph, const GraphConCompOptions* options, GraphConCompResult* result,
                             GraphConCompWork* work);
