// One thread's means of running the searches of betweenness and closeness
// from its sources: the Brandes search and its dependency accumulation, the
// searches of closeness alone, and the closeness sums of each source. Every
// search runs on the run's compact adjacency and on the thread's Brandes
// workspace, with scratch arrays made once when the search is opened, so
// that a source costs no allocation.
#pragma once

#include <cstdint>

#include "brontelk/src/betweenness/search_graph.h"

struct GraphCentrBrandesWork;
struct GraphCentrOptions;
struct HostPool;

// Where one thread's searches add their results; the two betweenness arrays
// are null in closeness mode, the closeness arrays null when closeness is not
// asked for (then all five are).
struct BetweenCloseTargets {
  double* node_betweenness;
  double* link_betweenness;  // indexed by link serial; null unless asked for
  double* closeness;
  double* in_sum;   // or null
  double* out_sum;  // or null
  int32_t* unreached_as_target;
  int32_t* unreached_as_source;
};

class SourceSearch {
 public:
  SourceSearch() = default;
  ~SourceSearch() { close(); }
  SourceSearch(const SourceSearch&) = delete;
  SourceSearch& operator=(const SourceSearch&) = delete;

  // Prepares the workspace (distances unreached, predecessor areas of the
  // weighted Brandes search) and takes the scratch arrays from the pool. A
  // workspace made for more nodes and links than the graph has serves with
  // its first entries. 0; 0x803fc002 when memory runs out; 0x803fc003 when
  // the workspace was made for fewer nodes (or, for betweenness, fewer
  // links) than the graph has or lacks an array the run needs.
  int32_t open(const SearchGraph& graph, GraphCentrBrandesWork* work, HostPool* pool,
               const GraphCentrOptions* options);
  void close();

  // How many listed sources one call of run may take.
  int32_t batch_limit() const { return graph_->batch_limit(); }
  // Searches from sources[0] to sources[count - 1] (count up to batch_limit)
  // and adds their results into the targets; *largest_distance keeps the
  // largest finite distance met.
  void run(const int32_t* sources, int32_t count, const BetweenCloseTargets& targets, double* largest_distance);

 private:
  // Each gives the number of nodes in the order array.
  int32_t brandes_unweighted(int32_t source, const BetweenCloseTargets& targets);
  int32_t brandes_weighted(int32_t source, const BetweenCloseTargets& targets);
  void closeness_weighted(int32_t source);
  void closeness_unweighted(const int32_t* sources, int32_t count, const BetweenCloseTargets& targets,
                            double* largest_distance);
  // The closeness sums and unreached counts of one source from its distances.
  template <typename Distance>
  void accumulate(int32_t source, const BetweenCloseTargets& targets, double* largest_distance,
                  Distance distance) const;
  // Leaves the nodes the last weighted search reached unreached again.
  void reset_reached(int32_t source, int32_t reached);

  const SearchGraph* graph_ = nullptr;
  GraphCentrBrandesWork* work_ = nullptr;
  HostPool* pool_ = nullptr;
  bool harmonic_ = false;  // closeness variant 3: sums of reciprocal distances
  int32_t* order_ = nullptr;       // n: nodes in the order their distance became final
  int32_t* level_ = nullptr;       // n: breadth-first level, -1 unreached (unweighted Brandes)
  double* coefficient_ = nullptr;  // n: (1 + dependency) / path count, unweighted Brandes
  int32_t* predecessor_entry_ = nullptr;  // the adjacency entry behind each predecessor: weighted links
  uint64_t* masks_ = nullptr;      // 3n: seen, frontier, next of the batched closeness search
  int32_t* level_nodes_ = nullptr;  // 2n: the frontier's nodes and the nodes the next level touched
};
