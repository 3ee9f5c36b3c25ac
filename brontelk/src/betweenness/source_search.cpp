#include "brontelk/src/betweenness/source_search.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/paths/compact_searches.h"
#include "brontelk/src/paths/path_distance.h"
#include "core/containers/indexed_heap.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/settings/assert_abort.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kHarmonicVariant = 3;
constexpr int32_t kUnreachedLevel = -1;

bool brandes_arrays_present(const GraphCentrBrandesWork& w, bool weighted) {
  if (w.path_counts == nullptr || w.predecessor_offsets == nullptr || w.predecessor_entries == nullptr) return false;
  if (!weighted) return true;
  return w.head.distance != nullptr && w.head.colour != nullptr && w.head.heap != nullptr &&
         w.dependencies != nullptr && w.predecessor_counts != nullptr;
}

// The predecessor entries hold one int32 per adjacency entry: as the weighted
// search's predecessor areas, or as the unweighted search's successor lists.
bool entries_fit(const CompactAdjacency& adjacency, int64_t link_count, const GraphExtSettings* settings) {
  const int64_t entries = adjacency.entry_count();
  return QV_ASSERT(settings, entries <= 2 * link_count && entries <= std::numeric_limits<int32_t>::max());
}

bool closeness_arrays_present(const GraphCentrBrandesWork& w, bool weighted) {
  if (!weighted) return true;
  return w.head.colour != nullptr && w.head.distance != nullptr && w.head.heap != nullptr &&
         w.tree_predecessors != nullptr;
}

// Predecessor areas of the weighted search: a node's area holds one entry for
// every adjacency entry that leads to it, since each such entry can make its
// start a predecessor once per source.
void lay_out_predecessor_areas(const CompactAdjacency& adjacency, GraphCentrBrandesWork* work) {
  const int32_t n = adjacency.node_count();
  const int64_t entries = adjacency.entry_count();
  int32_t* offsets = work->predecessor_offsets;
  std::fill(offsets, offsets + n + 1, 0);
  const int32_t* far = adjacency.far();
  for (int64_t e = 0; e < entries; ++e) ++offsets[far[e] + 1];
  for (int32_t v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
  std::fill(work->predecessor_counts, work->predecessor_counts + n, 0);
}

}  // namespace

int32_t SourceSearch::open(const SearchGraph& graph, GraphCentrBrandesWork* work, HostPool* pool,
                           const GraphCentrOptions* options) {
  close();
  graph_ = &graph;
  work_ = work;
  pool_ = pool;
  harmonic_ = options->closeness_variant == kHarmonicVariant;
  const int32_t n = graph.node_count();
  const bool weighted = graph.weighted();
  // A workspace made for a larger graph (a group state reused for a smaller
  // group) serves with its first n entries; a smaller one cannot.
  if (work == nullptr || work->head.node_count < n) return kStatusBadArgument;

  if (graph.mode() == SearchMode::closeness) {
    if (!closeness_arrays_present(*work, weighted)) return kStatusBadArgument;
    if (weighted) return kStatusOk;
    masks_ = host_pool_alloc_array<uint64_t>(pool, 3 * int64_t{n}, false);
    level_nodes_ = host_pool_alloc_array<int32_t>(pool, 2 * int64_t{n}, false);
    if (masks_ == nullptr || level_nodes_ == nullptr) return kStatusOutOfMemory;
    std::fill(masks_, masks_ + 3 * int64_t{n}, 0);
    return kStatusOk;
  }

  if (!brandes_arrays_present(*work, weighted)) return kStatusBadArgument;
  const int64_t m = Graph_LinkCount(graph.graph());
  if (m > work->head.link_count) return kStatusBadArgument;
  const CompactAdjacency& adjacency = graph.adjacency();
  if (!entries_fit(adjacency, m, work->head.settings)) return kStatusBadArgument;
  order_ = host_pool_alloc_array<int32_t>(pool, n, false);
  if (order_ == nullptr) return kStatusOutOfMemory;
  if (!weighted) {
    level_ = host_pool_alloc_array<int32_t>(pool, n, false);
    coefficient_ = host_pool_alloc_array<double>(pool, n, false);
    if (level_ == nullptr || coefficient_ == nullptr) return kStatusOutOfMemory;
    std::fill(level_, level_ + n, kUnreachedLevel);
    return kStatusOk;
  }
  std::fill(work->head.distance, work->head.distance + n, kInfiniteDistance);
  std::fill(work->head.colour, work->head.colour + n, kColourWhite);
  lay_out_predecessor_areas(adjacency, work);
  if (graph.link_serials()) {
    predecessor_entry_ = host_pool_alloc_array<int32_t>(pool, adjacency.entry_count(), false);
    if (predecessor_entry_ == nullptr) return kStatusOutOfMemory;
  }
  return kStatusOk;
}

void SourceSearch::close() {
  if (pool_ != nullptr) {
    host_pool_release(pool_, order_);
    host_pool_release(pool_, level_);
    host_pool_release(pool_, coefficient_);
    host_pool_release(pool_, predecessor_entry_);
    host_pool_release(pool_, masks_);
    host_pool_release(pool_, level_nodes_);
  }
  pool_ = nullptr;
}

void SourceSearch::run(const int32_t* sources, int32_t count, const BetweenCloseTargets& targets,
                       double* largest_distance) {
  if (graph_->mode() == SearchMode::closeness && !graph_->weighted()) {
    closeness_unweighted(sources, count, targets, largest_distance);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t s = sources[i];
    const double* dist = work_->head.distance;
    if (graph_->mode() == SearchMode::closeness) {
      closeness_weighted(s);
      accumulate(s, targets, largest_distance, [dist](int32_t t) { return dist[t]; });
      continue;
    }
    if (graph_->weighted()) {
      const int32_t reached = brandes_weighted(s, targets);
      if (targets.closeness != nullptr) accumulate(s, targets, largest_distance, [dist](int32_t t) { return dist[t]; });
      reset_reached(s, reached);
      continue;
    }
    const int32_t reached = brandes_unweighted(s, targets);
    const int32_t* level = level_;
    if (targets.closeness != nullptr) {
      accumulate(s, targets, largest_distance, [level](int32_t t) {
        return level[t] == kUnreachedLevel ? kInfiniteDistance : static_cast<double>(level[t]);
      });
    }
    for (int32_t i = 0; i < reached; ++i) level_[order_[i]] = kUnreachedLevel;
  }
}

void SourceSearch::reset_reached(int32_t source, int32_t reached) {
  double* dist = work_->head.distance;
  int32_t* colour = work_->head.colour;
  dist[source] = kInfiniteDistance;
  colour[source] = kColourWhite;
  for (int32_t i = 0; i < reached; ++i) {
    dist[order_[i]] = kInfiniteDistance;
    colour[order_[i]] = kColourWhite;
  }
}

// Breadth-first from the source over every adjacency entry, counting the
// shortest paths to each node and listing, node by node in the order of the
// search, the entries that lead one step farther (most entries of a
// small-world graph join nodes of the same level and are not listed). Then,
// from the farthest node back, each node's dependency from its listed
// successors: δ(v) = σ(v) Σ (1 + δ(w)) / σ(w), the coefficient
// (1 + δ(w)) / σ(w) kept per node, so a link on a shortest path costs one
// multiplication.
int32_t SourceSearch::brandes_unweighted(int32_t source, const BetweenCloseTargets& targets) {
  const CompactAdjacency& adjacency = graph_->adjacency();
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  const int64_t* serials = graph_->credits();
  int32_t* level = level_;
  double* sigma = work_->path_counts;
  double* coefficient = coefficient_;
  int32_t* order = order_;
  int32_t* successor = work_->predecessor_entries;
  int32_t* first_successor = work_->predecessor_offsets;  // by position in the order
  double* node_betweenness = targets.node_betweenness;
  double* link_betweenness = targets.link_betweenness;

  level[source] = 0;
  sigma[source] = 1.0;
  order[0] = source;
  int32_t reached = 1;
  int32_t listed = 0;
  for (int32_t head = 0; head < reached; ++head) {
    const int32_t u = order[head];
    const int32_t next = level[u] + 1;
    const double paths = sigma[u];
    first_successor[head] = listed;
    for (int64_t e = offsets[u], end = offsets[u + 1]; e < end; ++e) {
      const int32_t v = far[e];
      const int32_t d = level[v];
      if (d == kUnreachedLevel) {
        level[v] = next;
        sigma[v] = paths;
        order[reached++] = v;
        successor[listed++] = static_cast<int32_t>(e);
      } else if (d == next) {
        sigma[v] += paths;
        successor[listed++] = static_cast<int32_t>(e);
      }
    }
  }
  first_successor[reached] = listed;

  for (int32_t i = reached - 1; i >= 0; --i) {
    const int32_t v = order[i];
    const double paths = sigma[v];
    double sum = 0.0;
    for (int32_t k = first_successor[i], end = first_successor[i + 1]; k < end; ++k) {
      const int32_t e = successor[k];
      const double c = coefficient[far[e]];
      sum += c;
      if (link_betweenness != nullptr) link_betweenness[serials[e]] += paths * c;
    }
    const double dependency = paths * sum;
    if (v != source) node_betweenness[v] += dependency;
    coefficient[v] = (1.0 + dependency) / paths;
  }
  return reached;
}

// Dijkstra from the source along the links' direction. A link that shortens
// the best path to its far end (PathImproves) makes its start the only
// predecessor so far and hands on its path count; a link whose path is as
// long (PathLengthsEqual) to a node still in the heap adds its start as a
// further predecessor and its paths. A node already taken from the heap, or
// the source, takes no predecessor: over a link of length 0 or next to it,
// that would close a loop of predecessors. Nodes are kept in the order their
// distance became final (the source, never taken from the heap, is not among
// them); from the last back, each hands (1 + δ(w)) / σ(w) times their path
// count to its predecessors.
int32_t SourceSearch::brandes_weighted(int32_t source, const BetweenCloseTargets& targets) {
  const CompactAdjacency& adjacency = graph_->adjacency();
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  const double* lengths = adjacency.lengths();
  const int64_t* serials = graph_->credits();
  GraphCentrBrandesWork* w = work_;
  double* dist = w->head.distance;
  int32_t* colour = w->head.colour;
  double* sigma = w->path_counts;
  double* delta = w->dependencies;
  const int32_t* area = w->predecessor_offsets;
  int32_t* count = w->predecessor_counts;
  int32_t* predecessor = w->predecessor_entries;
  int32_t* predecessor_entry = predecessor_entry_;
  IndexedHeap* heap = w->head.heap;
  int32_t* order = order_;

  IndexedHeapOps.clear(heap);
  dist[source] = 0.0;
  colour[source] = kColourGrey;
  sigma[source] = 1.0;
  delta[source] = 0.0;
  count[source] = 0;

  auto relax = [&](int32_t u, double d) {
    for (int64_t e = offsets[u], end = offsets[u + 1]; e < end; ++e) {
      const int32_t v = far[e];
      const double length = lengths[e];
      const double candidate = length + d;
      if (PathImproves(dist[v], candidate)) {
        dist[v] = candidate;
        const int32_t slot = area[v];
        predecessor[slot] = u;
        if (predecessor_entry != nullptr) predecessor_entry[slot] = static_cast<int32_t>(e);
        count[v] = 1;
        sigma[v] = sigma[u];
        if (colour[v] == kColourWhite) {
          colour[v] = kColourGrey;
          delta[v] = 0.0;
          IndexedHeap_InsertUnchecked(heap, v, candidate);
        } else if (colour[v] == kColourGrey && v != source) {
          // The source is grey without being in the heap.
          IndexedHeap_DecreaseKeyUnchecked(heap, v, candidate);
        }
      } else if (colour[v] == kColourGrey && v != source && PathLengthsEqual(dist[v], candidate)) {
        const int32_t slot = area[v] + count[v]++;
        predecessor[slot] = u;
        if (predecessor_entry != nullptr) predecessor_entry[slot] = static_cast<int32_t>(e);
        sigma[v] += sigma[u];
      }
    }
  };

  // The source is relaxed outside the heap: never examined, never finished.
  relax(source, 0.0);
  int32_t reached = 0;
  while (heap->count > 0) {
    const int32_t u = IndexedHeap_PopMinUnchecked(heap);
    const double d = dist[u];
    if (d >= kInfiniteDistance) break;
    order[reached++] = u;
    relax(u, d);
    colour[u] = kColourBlack;
  }

  double* node_betweenness = targets.node_betweenness;
  double* link_betweenness = targets.link_betweenness;
  for (int32_t i = reached - 1; i >= 0; --i) {
    const int32_t v = order[i];
    const double coefficient = (1.0 + delta[v]) / sigma[v];
    for (int32_t slot = area[v], end = area[v] + count[v]; slot < end; ++slot) {
      const int32_t u = predecessor[slot];
      const double share = sigma[u] * coefficient;
      delta[u] += share;
      if (link_betweenness != nullptr) link_betweenness[serials[predecessor_entry[slot]]] += share;
    }
    node_betweenness[v] += delta[v];
  }
  return reached;
}

void SourceSearch::closeness_weighted(int32_t source) {
  GraphCentrBrandesWork* w = work_;
  CompactPaths_Dijkstra(graph_->adjacency(), source, w->head.colour, w->tree_predecessors, w->head.distance,
                        w->head.heap);
}

template <typename Distance>
void SourceSearch::accumulate(int32_t source, const BetweenCloseTargets& targets, double* largest_distance,
                              Distance distance) const {
  const int32_t n = graph_->node_count();
  const bool undirected = graph_->type() == kGraphUndirected;
  int32_t unreached = targets.unreached_as_source[source];
  double sum = targets.closeness[source];
  double out_sum = 0.0;
  double largest = *largest_distance;
  for (int32_t t = 0; t < n; ++t) {
    if (t == source) continue;
    const double d = distance(t);
    if (!(d < kInfiniteDistance)) {
      ++targets.unreached_as_target[t];
      ++unreached;
      continue;
    }
    largest = std::max(largest, d);
    // A reachable node at distance 0 adds +inf to a harmonic sum.
    const double term = harmonic_ ? 1.0 / d : d;
    if (undirected) {
      sum += term;
    } else {
      out_sum += term;
      if (targets.in_sum != nullptr) targets.in_sum[t] += term;
    }
  }
  targets.unreached_as_source[source] = unreached;
  targets.closeness[source] = sum;
  if (!undirected && targets.out_sum != nullptr) targets.out_sum[source] = out_sum;
  *largest_distance = largest;
}

// Up to 64 breadth-first searches at once, one bit per source: each level
// ORs the frontier masks of its nodes into their neighbours', so a node is
// looked at once per level for all the batch's sources. Only the frontier's
// nodes and the nodes they touch are visited, so a level costs its own links
// however long the graph's paths are. The per-source sums and counts follow
// from the levels at which each bit first reaches a node.
void SourceSearch::closeness_unweighted(const int32_t* sources, int32_t count, const BetweenCloseTargets& targets,
                                        double* largest_distance) {
  const int32_t n = graph_->node_count();
  const CompactAdjacency& adjacency = graph_->adjacency();
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  uint64_t* seen = masks_;
  uint64_t* frontier = masks_ + n;
  uint64_t* next = masks_ + 2 * int64_t{n};
  int32_t* frontier_nodes = level_nodes_;
  int32_t* touched = level_nodes_ + n;
  std::fill(seen, seen + n, 0);
  double sums[kClosenessBatch];
  int64_t reached[kClosenessBatch];
  const bool undirected = graph_->type() == kGraphUndirected;
  int32_t frontier_count = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t s = sources[i];
    const uint64_t bit = uint64_t{1} << i;
    if (frontier[s] == 0) frontier_nodes[frontier_count++] = s;
    seen[s] |= bit;
    frontier[s] |= bit;
    sums[i] = undirected ? targets.closeness[s] : 0.0;
    reached[i] = 0;
  }

  double largest = *largest_distance;
  for (int64_t level = 1; frontier_count > 0; ++level) {
    int32_t touched_count = 0;
    for (int32_t f = 0; f < frontier_count; ++f) {
      const int32_t u = frontier_nodes[f];
      const uint64_t mask = frontier[u];
      frontier[u] = 0;
      for (int64_t e = offsets[u], end = offsets[u + 1]; e < end; ++e) {
        const int32_t v = far[e];
        if (next[v] == 0) touched[touched_count++] = v;
        next[v] |= mask;
      }
    }
    const double distance = static_cast<double>(level);
    const double term = harmonic_ ? 1.0 / distance : distance;
    frontier_count = 0;
    for (int32_t t = 0; t < touched_count; ++t) {
      const int32_t v = touched[t];
      const uint64_t fresh = next[v] & ~seen[v];
      next[v] = 0;
      if (fresh == 0) continue;
      frontier[v] = fresh;
      frontier_nodes[frontier_count++] = v;
      seen[v] |= fresh;
      if (!undirected && targets.in_sum != nullptr) {
        targets.in_sum[v] += term * static_cast<double>(__builtin_popcountll(fresh));
      }
      for (uint64_t bits = fresh; bits != 0; bits &= bits - 1) {
        const int32_t i = __builtin_ctzll(bits);
        sums[i] += term;
        ++reached[i];
      }
    }
    if (frontier_count > 0) largest = std::max(largest, distance);
  }
  *largest_distance = largest;

  for (int32_t v = 0; v < n; ++v) targets.unreached_as_target[v] += count - __builtin_popcountll(seen[v]);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t s = sources[i];
    targets.unreached_as_source[s] += static_cast<int32_t>(n - 1 - reached[i]);
    if (undirected) {
      targets.closeness[s] = sums[i];
    } else if (targets.out_sum != nullptr) {
      targets.out_sum[s] = sums[i];
    }
  }
}
