#include <string>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/partition.h"

namespace {

// Algorithm 12 with a community size limit (option 240) through the engine's run entry.
class EngineSizeLimitTest : public EngineRunTest {
 protected:
  // Each node's community at the last level.
  std::vector<int32_t> last_level() const {
    const int32_t level = solution->levels - 1;
    return std::vector<int32_t>(solution->community_numbers[level],
                                solution->community_numbers[level] + solution->nodes);
  }
  std::vector<int32_t> sizes_of_last_level() const {
    const int32_t level = solution->levels - 1;
    return std::vector<int32_t>(solution->community_sizes[level],
                                solution->community_sizes[level] + solution->communities[level]);
  }
  // Two cliques of seven joined by a link, and a ring of 24 triangles.
  static testhost::EdgeList fixture() {
    std::vector<std::pair<int32_t, int32_t>> links;
    for (int32_t c = 0; c < 2; ++c)
      for (int32_t a = 0; a < 7; ++a)
        for (int32_t b = a + 1; b < 7; ++b) links.push_back({7 * c + a, 7 * c + b});
    links.push_back({6, 7});
    for (int32_t t = 0; t < 24; ++t) {
      const int32_t a = 14 + 3 * t;
      links.insert(links.end(), {{a, a + 1}, {a + 1, a + 2}, {a, a + 2}, {a + 2, 14 + (3 * t + 3) % 72}});
    }
    return edge_list(86, links);
  }
};

TEST_F(EngineSizeLimitTest, CommunitiesWithinTheLimitOrOneWarningAfterTheLastLevel) {
  struct Case {
    std::string name;
    int32_t limit;
    size_t warnings;
  };
  const Case cases[] = {
      {"limit 7: every community within it", 7, 0},
      {"limit 3: the cliques stay whole, one warning", 3, 1},
  };
  options->resolution_count = 3;
  const double resolutions[] = {1.0, 0.5, 0.25};
  for (int32_t r = 0; r < 3; ++r) options->resolutions[r] = resolutions[r];
  GraphLinkTable* table = table_of(fixture());
  for (const Case& c : cases) {
    options->size_limit = c.limit;
    handler.clear();
    ASSERT_EQ(run_engine(table), 0) << c.name;
    ASSERT_EQ(solution->status, 0) << c.name;
    // The options copy came back whole after each level: three levels at their own resolutions.
    ASSERT_EQ(solution->levels, 3) << c.name;
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(solution->resolutions[r], resolutions[r]) << c.name;
    for (int32_t size : sizes_of_last_level())
      if (c.warnings == 0) { EXPECT_LE(size, c.limit) << c.name; }
    EXPECT_EQ(handler.reports_with(kMessageEngineStillTooLarge).size(), c.warnings) << c.name;
    expect_nothing_left(c.name.c_str());
  }
}

// A limit above every community, or none, or one below 0: the same levels as a run without.
TEST_F(EngineSizeLimitTest, NoLargeCommunityOrANegativeLimitChangesNothing) {
  GraphLinkTable* table = table_of(fixture());
  options->size_limit = 0;
  ASSERT_EQ(run_engine(table), 0);
  const std::vector<int32_t> plain = last_level();
  for (int32_t limit : {1000, -5}) {
    options->size_limit = limit;
    ASSERT_EQ(run_engine(table), 0) << limit;
    EXPECT_EQ(canonical_partition(last_level()), canonical_partition(plain)) << limit;
  }
}

TEST_F(EngineSizeLimitTest, ThreadCountsAndReleasedColumnsGiveTheSamePartition) {
  options->size_limit = 3;
  options->engine_threads = 1;
  ASSERT_EQ(run_engine(table_of(fixture())), 0);
  const std::vector<int32_t> one = canonical_partition(last_level());
  options->engine_threads = 4;
  ASSERT_EQ(run_engine(table_of(fixture())), 0);
  EXPECT_EQ(canonical_partition(last_level()), one);
  options->free_link_arrays = 1;
  ASSERT_EQ(run_engine(table_of(fixture())), 0);
  EXPECT_EQ(canonical_partition(last_level()), one);
}

// An interrupt after each poll of a clean run in turn: 7, never status 0,
// no thread left running.
TEST_F(EngineSizeLimitTest, InterruptedAtEveryPoll) {
  options->size_limit = 3;
  GraphLinkTable* table = table_of(fixture());
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  ASSERT_EQ(run_engine(table), 0);
  const int64_t polls = interrupt.polls();
  for (int64_t k = 0; k < polls; ++k) {
    interrupt.stop_after(interrupt.polls() + k);
    const int32_t code = run_engine(table);
    interrupt.never();
    EXPECT_EQ(host.running_threads(), 0) << k;
    EXPECT_EQ(code, kStatusInterrupted) << k;
    EXPECT_NE(solution->status, 0) << k;
  }
  expect_nothing_left("interrupts");
}

// Each allocation of a run with the limit refused in turn: out of memory (or
// no thread, when a recursion worker finds none), never status 0, nothing left.
TEST_F(EngineSizeLimitTest, EveryAllocationRefusedInTurn) {
  options->size_limit = 3;
  GraphLinkTable* table = table_of(fixture());
  for (int64_t k = 1;; ++k) {
    ASSERT_LT(k, 5000);
    const int32_t code = run_engine(table, [&] { host.fail_allocation_at(k); });
    host.fail_allocation_at(0);
    if (code == 0) break;
    EXPECT_TRUE(code == kStatusOutOfMemory || code == kStatusNoThread) << k << ": " << code;
    EXPECT_NE(solution->status, 0) << k;
    EXPECT_EQ(host.running_threads(), 0) << k;
  }
  EXPECT_EQ(solution->status, 0);
  expect_nothing_left("allocations");
}

}  // namespace
