/*
 * Rows are gathered in a tree and then laid out by node as in a counting sort. open has to succeed
 * first, since add inserts through the spare node taken there. Each add either links the spare in
 * as a new row or finds the existing one, and node_rows_ counts the rows of each node. write turns
 * those counts into start slots, fills the arrays from a walk of the tree and scales each node's
 * stretch.
 */
#include "community/output/overlap_rows.h"

#include <limits>

#include "community/comm_solution.h"
#include "community/state/pool_array.h"

int32_t OverlapRows::open() {
  ferqon_.emplace(kFerqonName);
  if (!*ferqon_) return kStatusOutOfMemory;
  tree_.reset(ferqon_create_tree(ferqon_->get(), 2));
  if (!tree_) return kStatusOutOfMemory;
  spare_ = blocks_.take();
  if (spare_ == nullptr || !pool_array(work_pool_, nodes_, true, &node_rows_)) return kStatusOutOfMemory;
  return kStatusOk;
}

int32_t OverlapRows::add(int32_t node, int32_t community, double w) {
  // The key is written before the insert because the tree compares it.
  spare_->node = node;
  spare_->community = community;
  auto* row = static_cast<OverlapRowNode*>(ferqon_insert(tree_.get(), spare_));
  // The tree answers with the spare itself only for a new key; for a known one the spare stays
  // unused and serves the next call.
  if (row == spare_) {
    ++rows_;
    ++node_rows_[node];
    spare_ = blocks_.take();
    if (spare_ == nullptr) return kStatusOutOfMemory;
  }
  // A new row adds onto the weight its node came with, so take has to hand out nodes whose weight
  // is zero.
  row->weight += w;
  return kStatusOk;
}

int32_t OverlapRows::write(CommSolution* solution) {
  if (rows_ > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  int32_t* row_nodes = nullptr;
  int32_t* row_communities = nullptr;
  double* intensities = nullptr;
  int32_t* next = nullptr;  // the next slot of each node's rows
  HostPool* pool = solution->level_pool;
  if (pool == nullptr || !pool_array(work_pool_, nodes_, false, &next)) return kStatusOutOfMemory;
  if (!pool_array(pool, rows_, false, &row_nodes) || !pool_array(pool, rows_, false, &row_communities) ||
      !pool_array(pool, rows_, false, &intensities)) {
    // The solution keeps no part of the rows.
    for (void* taken : {static_cast<void*>(row_nodes), static_cast<void*>(row_communities)})
      if (taken != nullptr) host_pool_free(pool, taken);
    return kStatusOutOfMemory;
  }
  int32_t start = 0;
  // Row counts {2, 0, 3} give the start slots 0, 2 and 2; the walk then advances a node's slot
  // with each row it places.
  for (int32_t v = 0; v < nodes_; ++v) {
    next[v] = start;
    start += node_rows_[v];
  }
  FerqonNodes_Walk<OverlapRowNode>(tree_.get(), [&](int64_t, const OverlapRowNode& row) {
    const int32_t slot = next[row.node]++;
    row_nodes[slot] = row.node;
    row_communities[slot] = row.community;
    intensities[slot] = row.weight;
    return kStatusOk;
  });
  // Weights 3 and 1 of one node become the shares 0.75 and 0.25.
  for (int32_t first = 0, v = 0; v < nodes_; first += node_rows_[v++]) {
    double sum = 0.0;
    for (int32_t r = first; r < first + node_rows_[v]; ++r) sum += intensities[r];
    for (int32_t r = first; r < first + node_rows_[v]; ++r) intensities[r] = sum != 0.0 ? intensities[r] / sum : 0.0;
  }
  solution->overlap_rows = static_cast<int32_t>(rows_);
  solution->overlap_nodes = row_nodes;
  solution->overlap_communities = row_communities;
  solution->overlap_intensities = intensities;
  return kStatusOk;
}
