// The vote of one node in label propagation: the label whose alive links
// from the node carry the largest summed weight. Sums within 1e-6 of the
// largest tie, measured in the mean magnitude of the node's own alive link
// weights (so that neither a common factor of every weight nor a link
// elsewhere changes a vote): the node keeps its own label when it is among
// them, else takes the only one, else draws among them in ascending label order.
#pragma once

#include <cstdint>

#include "community/labelprop/label_graph.h"

struct HostPool;

class LabelVote {
 public:
  // Work arrays: a sum and a mark per label value (labels are node
  // numbers), and the distinct labels and candidates of one node. False
  // when the pool has no memory.
  bool allocate(HostPool* pool, int32_t nodes, int32_t max_degree);

  // The label node i takes, given every node's label; draws advance the
  // random state (Random_Next).
  int32_t choose(const LabelGraph& graph, const int32_t* labels, int32_t i, int64_t* random_state);

 private:
  double* sums_ = nullptr;         // zero between votes
  uint8_t* seen_ = nullptr;        // zero between votes
  int32_t* distinct_ = nullptr;    // labels met in this vote
  int32_t* candidates_ = nullptr;  // tied best labels
};
