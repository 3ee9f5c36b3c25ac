/*
 * Runs a breadth-first search from one source over the graph's adjacency entries.
 * GraphBFS_Traverse checks its arguments, settles whose queue and colour array are used, and
 * passes both to search, compiled once with callbacks and once without. There a node turns grey
 * when it is discovered, waits in the queue, and turns black once its links are scanned. A
 * callback's result or a failed push can end the search at any step; the holders release a private
 * queue and colour array on every return.
 */
#include "brontelk/src/paths/graph_bfs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/graph/init_flag_check.h"
#include "brontelk/src/paths/path_distance.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "host/host_block_guard.h"
#include "core/containers/queue.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

using QueueHolder = std::unique_ptr<Queue, decltype(&Queue_Destroy)>;

// The search proper. Without a visitor the callback tests drop out at compile
// time, which keeps the bare search (reach, hop counts) to the memory reads.
template <bool kVisits>
int32_t search(const Graph* graph, const GraphBFSVisitor* visitor, int32_t source, Queue* queue, int32_t* colour,
               int32_t* pred, void* user) {
  GraphNode* const* nodes = graph->nodes;
  int32_t status = kStatusOk;
  // The source is grey before any link is scanned, so a self-loop or a link leading back to it
  // counts as a non-tree edge.
  colour[source] = kColourGrey;
  if constexpr (kVisits) {
    if (visitor->discover != nullptr && Visit_Ends(visitor->discover(graph, nodes[source], user), &status)) {
      return status;
    }
  }
  status = Queue_Push(queue, source);
  if (status != kStatusOk) return status;

  while (queue->count > 0) {
    const int32_t u = static_cast<int32_t>(Queue_Pop(queue));
    const GraphNode* node = nodes[u];
    if constexpr (kVisits) {
      if (visitor->examine != nullptr && Visit_Ends(visitor->examine(graph, node, user), &status)) return status;
    }
    GraphLink* const* adjacency = node->adjacency;
    const int32_t degree = node->link_count;
    for (int32_t i = 0; i < degree; ++i) {
      const GraphLink* link = adjacency[i];
      // Takes whichever end is not the scanned node. On a self-loop both ends are equal, so this
      // gives the node itself, which is already grey.
      const GraphNode* other = link->from == node ? link->to : link->from;
      const int32_t v = other->index;
      if (colour[v] == kColourWhite) {
        // Written before tree_edge runs, so a callback that can reach the array already finds v's
        // parent there, while v itself is still white.
        if (pred != nullptr) pred[v] = u;
        if constexpr (kVisits) {
          if (visitor->tree_edge != nullptr &&
              Visit_Ends(visitor->tree_edge(graph, link, node, other, user), &status)) {
            return status;
          }
        }
        // Colouring at discovery, not at removal from the queue, keeps a node from being queued
        // twice. With links 0-1, 0-2, 1-3 and 2-3 scanned in that order from 0, node 1 discovers
        // 3; when 2 scans it, 3 is grey and pred[3] stays 1.
        colour[v] = kColourGrey;
        if constexpr (kVisits) {
          if (visitor->discover != nullptr && Visit_Ends(visitor->discover(graph, other, user), &status)) {
            return status;
          }
        }
        status = Queue_Push(queue, v);
        if (status != kStatusOk) return status;
      } else if constexpr (kVisits) {
        if (visitor->non_tree_edge != nullptr &&
            Visit_Ends(visitor->non_tree_edge(graph, link, node, other, user), &status)) {
          return status;
        }
      }
    }
    colour[u] = kColourBlack;
    if constexpr (kVisits) {
      if (visitor->finish != nullptr && Visit_Ends(visitor->finish(graph, node, user), &status)) return status;
    }
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphBFS_Traverse(const Graph* graph, const GraphBFSVisitor* visitor, GraphExtSettings* settings,
                          int32_t source, Queue* queue, int32_t* colour, int32_t* pred, void* user) {
  if (graph == nullptr) return kStatusBadArgument;
  int32_t status = Graph_RequireInit(graph, settings, GraphBFS_Init, u"GraphBFS_Init", u"GraphBFS_Traverse");
  if (status != kStatusOk) return status;
  const int32_t n = Graph_NodeCount(graph);
  if (settings == nullptr || graph->nodes == nullptr || source < 0 || source >= n) return kStatusBadArgument;

  QueueHolder private_queue(nullptr, Queue_Destroy);
  if (queue != nullptr) {
    // A search ended early by a callback leaves nodes waiting, so a reused queue has to be emptied
    // first.
    Queue_Reset(queue);
  } else {
    private_queue.reset(Queue_Create(settings, std::max(10, n / 2), &status));
    if (!private_queue) return status;
    queue = private_queue.get();
  }

  // n * 4 bytes, never a zero-byte request, which a host may answer with null.
  const size_t colour_bytes = static_cast<size_t>(std::max(n, 1)) * sizeof(int32_t);
  HostBlockGuard private_colour(settings->pool,
                                colour == nullptr ? host_pool_alloc(settings->pool, colour_bytes, true) : nullptr);
  if (colour != nullptr) {
    // Works because kColourWhite is 0. Just the first n entries are cleared, so the caller's array
    // may be longer than the graph needs. A private array is not cleared here and has to come
    // zeroed from its allocation.
    std::memset(colour, 0, static_cast<size_t>(n) * sizeof(int32_t));
  } else {
    if (!private_colour) return kStatusOutOfMemory;
    colour = static_cast<int32_t*>(private_colour.get());
  }

  if (visitor == nullptr) return search<false>(graph, nullptr, source, queue, colour, pred, user);
  if (visitor->initialize != nullptr) {
    for (int32_t i = 0; i < n; ++i) {
      if (Visit_Ends(visitor->initialize(graph, graph->nodes[i], user), &status)) return status;
      // Whitens the entry again after the callback, in case the callback wrote to node i's colour.
      colour[i] = kColourWhite;
    }
  }
  return search<true>(graph, visitor, source, queue, colour, pred, user);
}
