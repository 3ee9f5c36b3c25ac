// What one betweenness or closeness run searches: the compact adjacency of its
// weighting, built once on the run's pool and read by every thread, and the
// checks that the searches over the graph make before they start.
#pragma once

#include <cstdint>

#include "core/adjacency/compact_adjacency.h"

struct Graph;
struct GraphExtSettings;
struct HostPool;

// Up to this many sources of unweighted closeness alone share one search.
constexpr int32_t kClosenessBatch = 64;

enum class SearchMode : int32_t {
  brandes = 0,    // path counts and dependencies, closeness from the same distances
  closeness = 1,  // distances alone
};

class SearchGraph {
 public:
  SearchGraph() = default;
  ~SearchGraph() { release_credits(); }
  SearchGraph(const SearchGraph&) = delete;
  SearchGraph& operator=(const SearchGraph&) = delete;

  // Weighted runs follow the links along their direction (out-links on type 2)
  // with lengths from link attribute 61 when the graph declares it, else 60;
  // unweighted runs follow every adjacency entry, each counting 1. With
  // link_serials each entry names the link that its step is credited to:
  // the link Graph_FindLink finds from the entry's node to its far end, so
  // that among parallel links the one listed first (the latest added) takes
  // every copy's share; its serial must lie in 0 to m - 1. 0; 0x803fc002
  // when memory runs out; 0x803fc003 for serials that are absent (no link
  // attribute 120) or out of range, or a far end that Graph_FindLink does not
  // find (an adjacency out of order).
  int32_t build(const Graph* graph, HostPool* pool, bool weighted, SearchMode mode, bool link_serials);

  // The checks of the searches, each refusal with its message through the
  // settings' handler: Dijkstra's Init flag and weights for weighted runs, the
  // breadth-first Init flag for unweighted closeness alone (the unweighted
  // Brandes search is a loop of its own and checks nothing). 0 or the code.
  int32_t check(GraphExtSettings* settings) const;

  const Graph* graph() const { return graph_; }
  const CompactAdjacency& adjacency() const { return adjacency_; }
  int32_t node_count() const { return adjacency_.node_count(); }
  int32_t type() const { return type_; }
  bool weighted() const { return weighted_; }
  SearchMode mode() const { return mode_; }
  bool link_serials() const { return credits_ != nullptr; }
  // The weight that distances are measured in: the mean length of the
  // weighted run's adjacency entries (WeightUnit_OfMean), 1 for unweighted
  // runs and at unit weights.
  double length_unit() const { return length_unit_; }
  // How many listed sources one search takes: a batch for unweighted
  // closeness alone, else one.
  static int32_t batch_limit(SearchMode mode, bool weighted);
  int32_t batch_limit() const { return batch_limit(mode_, weighted_); }
  // Per adjacency entry, the serial of the link credited with its step; null
  // unless link_serials.
  const int64_t* credits() const { return credits_; }

 private:
  int32_t find_credits(HostPool* pool);
  void release_credits();

  const Graph* graph_ = nullptr;
  HostPool* pool_ = nullptr;
  int64_t* credits_ = nullptr;
  CompactAdjacency adjacency_;
  int32_t type_ = 0;
  bool weighted_ = false;
  bool second_weight_ = false;  // lengths from attribute 61
  double length_unit_ = 1.0;
  SearchMode mode_ = SearchMode::brandes;
};
