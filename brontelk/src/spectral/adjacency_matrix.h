// A graph's adjacency matrix in compressed rows for the eigen-solver, read
// from a compact adjacency of every entry rather than from the graph's link
// records: row i holds one place per far node of node i's entries, the
// places of parallel links added together, with two sets of values on the
// one structure, so that both weightings of a run share it.
#pragma once

#include <cstdint>

#include "core/adjacency/compact_adjacency.h"

struct HostPool;

class AdjacencyMatrix {
 public:
  AdjacencyMatrix() = default;
  ~AdjacencyMatrix() { release(); }
  AdjacencyMatrix(const AdjacencyMatrix&) = delete;
  AdjacencyMatrix& operator=(const AdjacencyMatrix&) = delete;

  // Takes the adjacency over. Without parallel links its far nodes and
  // lengths are the matrix's column indexes and weights as they stand, and
  // every count is 1; otherwise the repeated places are added up into arrays
  // of their own. 0; 0x803fc002 when memory runs out; 0x803fc003 for more
  // than INT32_MAX entries, which the solver's row starts cannot hold.
  int32_t build(CompactAdjacency&& adjacency, HostPool* pool);
  void release();

  int32_t node_count() const { return adjacency_.node_count(); }
  const int32_t* starts() const { return starts_; }  // n + 1
  const int32_t* indexes() const { return merged_ ? indexes_ : adjacency_.far(); }
  // The links at each place; null when every place holds exactly one.
  const double* counts() const { return counts_; }
  // The lengths added up at each place; null when the adjacency had none.
  const double* lengths() const { return merged_ ? lengths_ : adjacency_.lengths(); }

 private:
  int32_t merge_repeats(HostPool* pool, int32_t* place);

  CompactAdjacency adjacency_;
  HostPool* pool_ = nullptr;
  bool merged_ = false;
  int32_t* starts_ = nullptr;
  int32_t* indexes_ = nullptr;
  double* counts_ = nullptr;
  double* lengths_ = nullptr;
};
