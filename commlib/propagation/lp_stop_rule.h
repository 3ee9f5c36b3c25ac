// When label propagation stops, as a function of the loops' change counts
// alone: no change; the loop limit; changes below the stop ratio; three loops
// whose counts barely moved; or many reversals once few nodes still change.
#pragma once

#include <cstdint>

struct LpStopDecision {
  bool stop;
  bool limit_with_changes;  // the loop limit ended a level whose labels still change
};

class LpStopRule {
 public:
  // nodes: the node count the ratios are taken over.
  LpStopRule(int32_t loop_limit, double stop_ratio, int64_t nodes)
      : loop_limit_(loop_limit), stop_ratio_(stop_ratio), nodes_(nodes) {}

  // Loop k (from 1) changed ch labels.
  LpStopDecision after_loop(int32_t k, int64_t ch);

 private:
  int32_t loop_limit_;
  double stop_ratio_;
  int64_t nodes_;
  int64_t previous_ = 0;
  double history_[3] = {100.0, 100.0, 100.0};  // oldest first: relative moves of the counts
  int32_t reversals_ = 0;
  bool rising_ = false;
};

struct LpFinish {
  int32_t second_phase;  // 1: the level runs the second phase
  bool stopped_early;    // the level stopped before its limit with more than 5% changing
};

// After the last loop: ch its change count over all n nodes, next_loop the
// loop number already advanced past it. Above 10^6 nodes with more than 10%
// changing the second phase is skipped.
LpFinish lpFinish(int64_t ch, int64_t nodes, int32_t next_loop, int32_t loop_limit);
