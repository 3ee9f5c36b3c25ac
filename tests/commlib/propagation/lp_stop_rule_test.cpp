/*
 * Checks when LpStopRule ends a level and what lpFinish decides from the final counts. The first
 * test replays a list of change counts through a fresh rule for each case; the second calls
 * lpFinish directly. Failures carry the case name and do not end the test, so one bad row does not
 * hide the others.
 */
#include <string>
#include <vector>

#include "commlib/propagation/lp_stop_rule.h"
#include "gtest/gtest.h"

namespace {

struct Case {
  std::string name;
  std::vector<int64_t> counts;  // change counts of loops 1, 2, ...
  int64_t nodes;
  int32_t limit;
  double stop_ratio;
  int32_t stop_loop;       // the loop that stops the level
  int32_t limit_notes;     // loops that reached the limit with changes
};

// Feeds the counts loop by loop until the rule stops.
TEST(LpStopRule, StopsAtTheLoopItsTestsSay) {
  // From loop 3 on, every count reverses the direction of the one before, so the tenth reversal
  // falls on loop 12. Of 10000 nodes the counts are 1% and 2%, against 10% and 20%, and 30 of them
  // outlast the limit of 20.
  std::vector<int64_t> alternating, alternating_high;
  for (int k = 0; k < 30; ++k) {
    alternating.push_back(k % 2 == 0 ? 100 : 200);
    alternating_high.push_back(k % 2 == 0 ? 1000 : 2000);
  }
  const Case cases[] = {
      {"no change stops the first loop", {0}, 10, 20, 0.001, 1, 0},
      {"the limit with labels changing", {5, 5, 5, 5}, 10, 3, 0.001, 3, 1},
      {"a last loop without change at the limit", {5, 5, 0}, 10, 3, 0.001, 3, 0},
      {"counts settle: the history stops loop 6", {1000, 10, 10, 10, 10, 10, 10}, 100000, 20, 0.0, 6, 0},
      {"the stop ratio stops loop 2", {1000, 10, 10}, 100000, 20, 0.001, 2, 0},
      {"ten reversals below 5% stop loop 12", alternating, 10000, 20, 0.0, 12, 0},
      {"reversals at 10% and more run to the limit", alternating_high, 10000, 20, 0.0, 20, 1},
  };
  for (const Case& c : cases) {
    LpStopRule rule(c.limit, c.stop_ratio, c.nodes);
    // Loops are numbered from 1, so 0 means not stopped; counts that run out first leave it at 0
    // and fail the comparison.
    int32_t stopped = 0;
    int32_t notes = 0;
    for (size_t i = 0; i < c.counts.size() && stopped == 0; ++i) {
      const LpStopDecision decision = rule.after_loop(static_cast<int32_t>(i + 1), c.counts[i]);
      notes += decision.limit_with_changes;
      if (decision.stop) stopped = static_cast<int32_t>(i + 1);
    }
    EXPECT_EQ(stopped, c.stop_loop) << c.name;
    EXPECT_EQ(notes, c.limit_notes) << c.name;
  }
}

TEST(LpStopRule, FinishDecidesTheSecondPhaseAndTheEarlyStopNote) {
  struct Finish {
    std::string name;
    int64_t ch, nodes;
    int32_t next_loop, limit;
    int32_t second_phase;
    bool stopped_early;
  };
  // A next loop of 21 under a limit of 20 means the limit ended the level. 400000 of 2000000 and
  // 200000 of 1000000 are both 20%, so only the node count tells those rows apart.
  const Finish cases[] = {
      {"no change", 0, 10, 2, 20, 1, false},
      {"5% changing is few", 50, 1000, 3, 20, 1, false},
      {"20% changing at loop 2", 200, 1000, 3, 20, 1, true},
      {"20% of 2e6 nodes skips the second phase", 400000, 2000000, 3, 20, 0, true},
      {"10% of 2e6 nodes keeps it", 200000, 2000000, 3, 20, 1, true},
      {"20% of exactly 1e6 nodes keeps it", 200000, 1000000, 3, 20, 1, true},
      {"stopped by the limit: no early-stop note", 400000, 2000000, 21, 20, 0, false},
      {"no nodes", 0, 0, 2, 20, 1, false},
  };
  for (const Finish& c : cases) {
    const LpFinish finish = lpFinish(c.ch, c.nodes, c.next_loop, c.limit);
    EXPECT_EQ(finish.second_phase, c.second_phase) << c.name;
    EXPECT_EQ(finish.stopped_early, c.stopped_early) << c.name;
  }
}

}  // namespace
