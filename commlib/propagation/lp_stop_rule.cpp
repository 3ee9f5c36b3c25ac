/*
 * Keeps a short memory of the change counts and turns each new count into a stop decision.
 * after_loop must be called once per loop and in order, since it updates that memory after
 * deciding; lpFinish keeps no state and judges the last count alone.
 */
#include "commlib/propagation/lp_stop_rule.h"

#include <cmath>

namespace {

constexpr double kSettledMove = 0.01;
constexpr double kFewChanging = 0.05;
constexpr int32_t kReversalLimit = 10;
constexpr int64_t kLargeLevel = 1000000;
constexpr double kManyChanging = 0.1;

}  // namespace

LpStopDecision LpStopRule::after_loop(int32_t k, int64_t ch) {
  LpStopDecision decision{false, false};
  const double ratio = nodes_ > 0 ? static_cast<double>(ch) / static_cast<double>(nodes_) : 0.0;
  if (ch == 0) {
    decision.stop = true;
  } else if (k >= loop_limit_) {
    decision.stop = true;
    decision.limit_with_changes = true;
  } else {
    // The moves tested here end with the previous loop. Loop 1 records a move of 1 when labels
    // changed, so this test cannot hold before loop 5.
    const bool settled =
        history_[0] < kSettledMove && history_[1] < kSettledMove && history_[2] < kSettledMove;
    decision.stop = stop_ratio_ > ratio || settled || (ratio < kFewChanging && reversals_ >= kReversalLimit);
  }
  history_[0] = history_[1];
  history_[1] = history_[2];
  // The move is relative to the new count: from 1000 to 800 it is 200 / 800 = 0.25.
  if (ch > 0) history_[2] = std::fabs(static_cast<double>(previous_ - ch)) / static_cast<double>(ch);
  const bool rising = ch > previous_ && previous_ != 0;
  if (rising != rising_) ++reversals_;
  rising_ = rising;
  previous_ = ch;
  return decision;
}

LpFinish lpFinish(int64_t ch, int64_t nodes, int32_t next_loop, int32_t loop_limit) {
  const double r = nodes > 0 ? static_cast<double>(ch) / static_cast<double>(nodes) : 0.0;
  if (r <= kFewChanging) return {1, false};
  return {nodes > kLargeLevel && r > kManyChanging ? 0 : 1, next_loop < loop_limit};
}
