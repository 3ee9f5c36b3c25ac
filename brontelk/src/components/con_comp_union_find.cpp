/*
 * Finds connected components by merging the two ends of each link in a parent array, then giving
 * each remaining root a number. The search takes its columns straight from a link table or copies
 * a graph's links into temporary ones, and hands either to the same routine. The parent array
 * comes from the caller's work record, while labels and copied columns are pool blocks held by
 * guards.
 */
#include "brontelk/src/components/con_comp_union_find.h"

#include <algorithm>
#include <cstddef>

#include "brontelk/src/components/comp_report.h"
#include "brontelk/src/components/con_comp.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "host/host_block_guard.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/settings/interrupt_pace.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The root entry of x; every entry on the way is pointed at it.
inline int32_t find_root(int32_t* parent, int32_t x) {
  // Entries are nodes counted from 1: a positive value is a parent, 0 or less marks a root. With
  // parent[1] = 2 and parent[2] = 3, a lookup of 1 returns 3 and leaves 1 pointing straight at 3.
  int32_t root = x;
  while (parent[root] > 0) root = parent[root];
  while (parent[x] > 0) {
    const int32_t next = parent[x];
    parent[x] = root;
    x = next;
  }
  return root;
}

bool indexes_within(int32_t n, int64_t link_count, const int32_t* from, const int32_t* to) {
  for (int64_t k = 0; k < link_count; ++k) {
    if (from[k] < 0 || from[k] >= n || to[k] < 0 || to[k] >= n) return false;
  }
  return true;
}

// A count of 0 still asks for one entry, so an empty graph never requests a zero-byte block.
size_t int_bytes(int64_t count) { return static_cast<size_t>(std::max<int64_t>(count, 1)) * sizeof(int32_t); }

}  // namespace

int32_t GraphConComp_UnionFind(int32_t n, int64_t link_count, const int32_t* from, const int32_t* to,
                               const GraphConCompOptions* options, GraphConCompResult* result,
                               GraphConCompWork* work) {
  if (options == nullptr || options->settings == nullptr || result == nullptr || work == nullptr ||
      work->parent == nullptr || n < 0 || link_count < 0 || n > result->node_count ||
      (n > 0 && result->component == nullptr)) {
    return kStatusBadArgument;
  }
  if (link_count > 0 && (from == nullptr || to == nullptr)) return kStatusBadArgument;
  // A host's column names nodes by index: one outside the table would be written through.
  if (!indexes_within(n, link_count, from, to)) return kStatusBadArgument;

  int32_t* parent = work->parent;
  // Entry 0 stays unused because a parent of 0 has to mean a root; each node starts as a tree of
  // size 1, stored as -(1 - 1) = 0.
  std::fill(parent, parent + static_cast<size_t>(n) + 1, 0);
  InterruptPace pace(options->settings);
  if (pace.stop_after(n)) return kStatusInterrupted;  // the fill above and the numbering below
  for (int64_t k = 0; k < link_count; ++k) {
    if (pace.stop_after(2)) return kStatusInterrupted;
    const int32_t a = find_root(parent, from[k] + 1);
    const int32_t b = find_root(parent, to[k] + 1);
    // Self-links and links inside one tree stop here: merging a root with itself would make it its
    // own parent, and find_root would never end.
    if (a == b) continue;
    // A root holds -(size - 1): the lower value is the larger tree; on a tie the from end's tree hangs under b.
    const int32_t merged = parent[a] + parent[b] - 1;
    // Sizes 3 and 2 are stored as -2 and -1, so merged is -4, size 5, and b goes under a.
    if (parent[a] < parent[b]) {
      parent[a] = merged;
      parent[b] = a;
    } else {
      parent[b] = merged;
      parent[a] = b;
    }
  }

  HostPool* pool = options->settings->pool;
  HostBlockGuard labels_block(pool, host_pool_alloc(pool, int_bytes(n), false));
  if (!labels_block) return kStatusOutOfMemory;
  int32_t* label = static_cast<int32_t*>(labels_block.get());
  std::fill(label, label + n, -1);
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = find_root(parent, i + 1) - 1;
    // The first node met of a tree fixes its number. With four nodes and the single link 2-3, the
    // components read 0, 1, 2, 2.
    if (label[r] < 0) label[r] = count++;
    result->component[i] = label[r];
  }
  result->component_count = count;
  return kStatusOk;
}

int32_t GraphConComp_UnionFindSearch(const Graph* graph, const GraphLinkTable* table,
                                     const GraphConCompOptions* options, GraphConCompResult* result,
                                     GraphConCompWork* work) {
  // Stays -1 on every failing return, since the count is stored only once all nodes are numbered.
  result->component_count = -1;
  const GraphExtSettings* settings = options->settings;
  if (options->print_level > 1) CompReport_Method(settings, true, u"connected", u"union-find");
  if (graph == nullptr) {
    if (table == nullptr) return kStatusBadArgument;
    return GraphConComp_UnionFind(table->node_count, table->link_count, table->from, table->to, options, result,
                                  work);
  }
  const int64_t m = Graph_LinkCount(graph);
  HostPool* pool = settings->pool;
  HostBlockGuard from(pool, host_pool_alloc(pool, int_bytes(m), false));
  if (!from) return kStatusOutOfMemory;
  HostBlockGuard to(pool, host_pool_alloc(pool, int_bytes(m), false));
  if (!to) return kStatusOutOfMemory;
  int32_t* from_column = static_cast<int32_t*>(from.get());
  int32_t* to_column = static_cast<int32_t*>(to.get());
  const int32_t copied = Graph_GetLinkArrays(graph, from_column, to_column, nullptr, nullptr, nullptr, nullptr);
  if (copied != kStatusOk) return copied;
  return GraphConComp_UnionFind(Graph_NodeCount(graph), m, from_column, to_column, options, result, work);
}
