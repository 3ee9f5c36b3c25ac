// The vote of one node in label propagation: the label whose alive links
// from the node carry the largest summed weight. Sums within the tie width
// of the largest tie: the node keeps its own label when it is among them,
// else takes the only one, else draws among them in ascending label order.
#pragma once

#include <cstdint>

#include "community/labelprop/label_graph.h"
#include "community/state/comm_app.h"

struct HostPool;

class LabelVote {
 public:
  // Ties are measured in the mean link weight of the problem, so that
  // multiplying every weight by one constant changes no vote.
  explicit LabelVote(const CommApp& app);

  // Work arrays: a sum and a mark per label value (labels are node
  // numbers), and the distinct labels and candidates of one node. False
  // when the pool has no memory.
  bool allocate(HostPool* pool, int32_t nodes, int32_t max_degree);

  // The label node i takes, given every node's label; draws advance the
  // random state (Random_Next).
  int32_t choose(const LabelGraph& graph, const int32_t* labels, int32_t i, int64_t* random_state);

 private:
  double tie_width_;               // 1e-6 mean link weights
  double* sums_ = nullptr;         // zero between votes
  uint8_t* seen_ = nullptr;        // zero between votes
  int32_t* distinct_ = nullptr;    // labels met in this vote
  int32_t* candidates_ = nullptr;  // tied best labels
};
