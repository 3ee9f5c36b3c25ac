/*
 * Checks a graph's weights, then runs Dijkstra's search from one source over its link records,
 * optionally measuring the chosen paths in a second weight and reporting each step to a visitor.
 * Initialisation, arguments, weights and heap are settled in that order before the search first
 * writes to the caller's arrays, so a refusal leaves them untouched. The heap is borrowed from the
 * caller's work record or made for this call alone. Drivers with their own search can run the
 * checks separately.
 */
#include "brontelk/src/paths/dijkstra.h"

#include <memory>

#include "core/graph/init_flag_check.h"
#include "core/graph/link_length.h"
#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/paths/path_work_head.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/graph/graph_weight_check.h"
#include "core/containers/indexed_heap.h"
#include "core/containers/list.h"
#include "core/util/missing_value.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"
#include "core/settings/settings_report.h"

namespace {

// Sends a weight refusal when the settings have a handler and returns its code.
int32_t refuse(const GraphExtSettings* settings, HostCode code) {
  Settings_Report(settings, kLevelError, code);
  return code.status();
}

int32_t refuse_with_limit(const GraphExtSettings* settings, HostCode code, double limit) {
  Settings_Report(settings, kLevelError, code, limit);
  return code.status();
}

// Negative values of attribute 61 would let a finished node be improved; they
// are refused like negative values of 60.
bool has_negative_weight2(const Graph* graph) {
  if (Graph_HasLinkAttr(graph, kLinkAttrWeight2) == 0) return false;
  // The links field is the list's head, so the first step leads to the first link.
  for (ListNode* entry = List_Next(graph->links); entry != nullptr; entry = List_Next(entry)) {
    const double weight = GraphLink_Weight2(static_cast<const GraphLink*>(List_Data(entry)), graph);
    // A missing value has no sign to test; the weight checks that follow deal with it.
    if (!IsMissingValue(weight) && weight < 0.0) return true;
  }
  return false;
}

int32_t check_weights(const Graph* graph, const GraphExtSettings* settings, bool second_weight, bool check_second) {
  // The sign is tested first, so a graph with both a negative and a missing weight is refused as
  // negative. Negative values of attribute 61 count only when they steer the search; when they
  // merely measure dist2 they cannot upset the order in which nodes are finished.
  if (Graph_HasNegativeWeight(graph) != 0 || (second_weight && has_negative_weight2(graph))) {
    return refuse(settings, kMessageNegativeWeight);
  }
  int32_t result = Graph_CheckWeights(graph, kWeightLimit);
  if (result == kWeightCheckTooLarge) return refuse_with_limit(settings, kMessageWeightTooLarge, kWeightLimit);
  if (result == kWeightCheckMissing) return refuse(settings, kMessageWeightMissing);
  // Attribute 60 was checked even if 61 gives the lengths, because a link without 61 falls back to
  // it.
  if (second_weight || check_second) {
    result = Graph_CheckWeights2(graph, kWeightLimit);
    if (result == kWeightCheckTooLarge) return refuse_with_limit(settings, kMessageWeight2TooLarge, kWeightLimit);
    if (result == kWeightCheckMissing) return refuse(settings, kMessageWeight2Missing);
  }
  return kStatusOk;
}

// The heap's capacity sits in the node field of its unused entry 0.
int32_t heap_capacity(const IndexedHeap* heap) { return heap->entries[0].node; }

// The caller's arrays, n entries each; dist2 alone may be null.
struct Arrays {
  int32_t* colour;
  int32_t* pred;
  double* dist;
  double* dist2;
};

// The search proper, after the checks and with the heap in hand. Without a
// visitor the callback tests drop out at compile time.
template <bool kVisits>
int32_t search(const Graph* graph, const GraphShortPathVisitor* visitor, bool second_weight, int32_t source,
               const Arrays& a, IndexedHeap* heap, void* user) {
  const int32_t n = graph->node_count;
  GraphNode* const* nodes = graph->nodes;
  for (int32_t i = 0; i < n; ++i) {
    a.pred[i] = i;
    a.dist[i] = kInfiniteDistance;
    if (a.dist2 != nullptr) a.dist2[i] = kInfiniteDistance;
    a.colour[i] = kColourWhite;
    if constexpr (kVisits) {
      // Called while the loop is still running: at node i the entries above i hold whatever the
      // caller left there.
      if (visitor->initialize != nullptr) visitor->initialize(graph, nodes[i], user);
    }
  }
  a.dist[source] = 0.0;
  if (a.dist2 != nullptr) a.dist2[source] = 0.0;
  a.colour[source] = kColourGrey;
  if constexpr (kVisits) {
    if (visitor->discover != nullptr) visitor->discover(graph, nodes[source], user);
  }

  // The first measure decides which path wins, the second only adds up dist2. With second_weight
  // set both read attribute 61.
  const LinkLength length(graph, second_weight);
  const LinkLength length2(graph, true);
  const bool out_links_only = Graph_GetType(graph) == kGraphDirectedBoth;

  // Relaxes every adjacency entry of node u, whose distance is d.
  auto relax = [&](const GraphNode* node, int32_t u, double d) {
    GraphLink* const* adjacency = node->adjacency;
    const int32_t degree = node->link_count;
    for (int32_t i = 0; i < degree; ++i) {
      const GraphLink* link = adjacency[i];
      // The adjacency holds links of both directions, and one that ends at this node is an in-link
      // here. Self-loops are skipped too, which loses nothing since they cannot shorten a path.
      if (out_links_only && link->to == node) continue;
      // The link may be stored either way round: a link from 3 to 7 scanned at node 7 leads to 3.
      const GraphNode* other = link->from == node ? link->to : link->from;
      const int32_t v = other->index;
      const double candidate = length(link) + d;
      // With d = 2 and a link of 3 the candidate is 5: it replaces 7 or the infinite distance, but
      // an equal 5 keeps the earlier predecessor.
      if (PathImproves(a.dist[v], candidate)) {
        a.dist[v] = candidate;
        // Follows the path just chosen and is not minimised itself: with dist2[u] = 10 and a
        // second length of 4, v gets 14 even if it had 12 before.
        if (a.dist2 != nullptr) a.dist2[v] = a.dist2[u] + length2(link);
        a.pred[v] = u;
        if constexpr (kVisits) {
          // The visitor sees the new distance and predecessor but the old colour, so a white far
          // end tells it that this is the first path found.
          if (visitor->edge_relaxed != nullptr) visitor->edge_relaxed(graph, link, node, other, user);
        }
        if (a.colour[v] == kColourWhite) {
          a.colour[v] = kColourGrey;
          IndexedHeapOps.insert(heap, v, candidate);
          if constexpr (kVisits) {
            if (visitor->discover != nullptr) visitor->discover(graph, other, user);
          }
        } else if (a.colour[v] == kColourGrey && v != source) {
          // The source is grey without being in the heap.
          IndexedHeapOps.decrease_key(heap, v, candidate);
        }
      } else if constexpr (kVisits) {
        if (visitor->edge_not_relaxed != nullptr) visitor->edge_not_relaxed(graph, link, node, other, user);
      }
    }
  };

  // The source is relaxed outside the heap: never examined, never finished.
  relax(nodes[source], source, 0.0);
  while (IndexedHeapOps.size(heap) > 0) {
    const int32_t u = IndexedHeapOps.pop_min(heap);
    const double d = a.dist[u];
    // The heap yields the nearest node first, so the rest cannot be reached at a finite distance
    // either.
    if (d >= kInfiniteDistance) break;
    const GraphNode* node = nodes[u];
    if constexpr (kVisits) {
      if (visitor->examine != nullptr) visitor->examine(graph, node, user);
    }
    relax(node, u, d);
    // Set after the scan and before the finish callback, which therefore sees the node as done.
    a.colour[u] = kColourBlack;
    if constexpr (kVisits) {
      // Stopping here leaves the nodes still in the heap grey, with distances that may not be
      // final.
      if (visitor->finish != nullptr && visitor->finish(graph, node, user) == kVisitStop) return kStatusOk;
    }
  }
  return kStatusOk;
}

}  // namespace

// Makes the same tests in the same order as the search entry, except for the arrays and the
// source's range, which the driver must ensure itself.
int32_t GraphShortPath_CheckDijkstra(const Graph* graph, GraphExtSettings* settings, int32_t second_weight,
                                     int32_t check_second_weights) {
  if (graph == nullptr) return kStatusBadArgument;
  const int32_t status = Graph_RequireInit(graph, settings, GraphShortPath_DijkInit, u"GraphShortPath_DijkInit",
                                           u"GraphShortPath_DijkstraMem");
  if (status != kStatusOk) return status;
  if (settings == nullptr) return kStatusBadArgument;
  return check_weights(graph, settings, second_weight != 0, second_weight != 0 || check_second_weights != 0);
}

int32_t GraphShortPath_DijkstraMem(const Graph* graph, const GraphShortPathVisitor* visitor,
                                   GraphExtSettings* settings, int32_t second_weight, int32_t check_second_weights,
                                   int32_t source, int32_t* colour, int32_t* pred, double* dist, double* dist2,
                                   void* user) {
  if (graph == nullptr) return kStatusBadArgument;
  int32_t status = Graph_RequireInit(graph, settings, GraphShortPath_DijkInit, u"GraphShortPath_DijkInit",
                                     u"GraphShortPath_DijkstraMem");
  if (status != kStatusOk) return status;
  const int32_t n = Graph_NodeCount(graph);
  // An empty graph is refused here as well, since no source is below n = 0. A null visitor or
  // dist2 is allowed.
  if (settings == nullptr || graph->nodes == nullptr || colour == nullptr || pred == nullptr || dist == nullptr ||
      source < 0 || source >= n) {
    return kStatusBadArgument;
  }
  status = check_weights(graph, settings, second_weight != 0, second_weight != 0 || check_second_weights != 0);
  if (status != kStatusOk) return status;

  // A heap from the caller's work record, or one of the call's own.
  const bool has_finish = visitor != nullptr && visitor->finish != nullptr;
  // With a finish callback the user record may have any layout, so its head is not read. Without
  // one, a record passed for the other callbacks must still begin with the work head.
  IndexedHeap* heap = !has_finish && user != nullptr ? static_cast<GraphPathWorkHead*>(user)->heap : nullptr;
  // Frees only a heap made by this call, on every return path; a borrowed one stays with the
  // caller.
  std::unique_ptr<IndexedHeap, void (*)(IndexedHeap*)> own_heap(nullptr, IndexedHeapOps.destroy);
  if (heap != nullptr) {
    // Each node enters the heap at most once, so room for n is enough, and less could overflow it.
    if (heap_capacity(heap) < n) return kStatusBadArgument;
    IndexedHeapOps.clear(heap);
  } else {
    own_heap.reset(IndexedHeapOps.create(settings, n));
    if (!own_heap) return kStatusOutOfMemory;
    heap = own_heap.get();
  }

  const Arrays arrays{colour, pred, dist, dist2};
  if (visitor == nullptr) return search<false>(graph, nullptr, second_weight != 0, source, arrays, heap, user);
  return search<true>(graph, visitor, second_weight != 0, source, arrays, heap, user);
}
