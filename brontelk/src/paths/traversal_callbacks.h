// The callback shapes shared by the visitor tables of the traversals and the
// shortest-path searches, and the rule by which a callback's result steers a
// traversal.
#pragma once

#include <cstdint>

struct Graph;
struct GraphNode;
struct GraphLink;

// (graph, node, user data).
using GraphNodeVisitFn = int32_t (*)(const Graph* graph, const GraphNode* node, void* user);
// (graph, link, from node, to node, user data): from is the node whose
// adjacency is being scanned, to the link's other end.
using GraphLinkVisitFn = int32_t (*)(const Graph* graph, const GraphLink* link, const GraphNode* from,
                                     const GraphNode* to, void* user);

// A traversal callback returns 0 to go on, 2 to stop with success, and any
// other value to abort with that value.
constexpr int32_t kVisitContinue = 0;
constexpr int32_t kVisitStop = 2;

// True when the result ends the traversal; *status is then what it returns.
inline bool Visit_Ends(int32_t result, int32_t* status) {
  if (result == kVisitContinue) return false;
  *status = result == kVisitStop ? 0 : result;
  return true;
}
