// Community runs through entry slots 31 and 32 of the loaded library, as a
// host drives them: fresh results on every run, read back by result code.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "frame/instance.h"
#include "testhost/interrupt_switch.h"
#include "testhost/link_table_builder.h"
#include "tests/reference/label_propagation_expected.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/community_host_fixture.h"

namespace {

using testhost::EngineOffer;

// Drives algorithm 12 with a scripted engine, so each test decides what the engine reports and
// checks only how the slots pass it on. The instance and the link table are made afresh for each
// test.
class CommunitySlots : public BoundTableTest<CommunityHostTest> {
 protected:
  void SetUp() override {
    BoundTableTest<CommunityHostTest>::SetUp();
    extensions.offer_engine(host, EngineOffer::scripted);
    int32_t status = -1;
    instance = table->create_instance(table, 4, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(table->inst_set_message_handler(instance, &handler), 0);
    ASSERT_EQ(table->set_int_option(instance, 105, 12), 0);
    // A path of four nodes, 0-1-2-3. Its structure hardly matters, as the scripted engine supplies
    // the levels.
    links = testhost::build_link_table(&settings, edge_list(4, {{0, 1}, {1, 2}, {2, 3}}), 0);
    ASSERT_NE(links, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(table->destroy_instance(instance), 0);
    GraphLinkTable_Destroy(links);
    // Checked after the instance is gone, so an engine still held by it would show as a load
    // without a release. A test that never loads the engine passes with 0 on both sides.
    EXPECT_EQ(extensions.engine.loads(), extensions.engine.releases());
    BoundTableTest<CommunityHostTest>::TearDown();
  }

  int32_t int_result(int32_t code) {
    // A value none of the tests expects, so a call that returns 0 without writing is noticed.
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(instance, code, &value), 0);
    return value;
  }
  // Codes such as 720 are doubles but are read through get_ptr_result, which writes to the address
  // it is given, so the variable has to be a double.
  double double_result(int32_t code) {
    double value = -99.0;
    EXPECT_EQ(table->get_ptr_result(instance, code, &value), 0);
    return value;
  }

  GraphExtInstance* instance = nullptr;
  GraphLinkTable* links = nullptr;
};

TEST_F(CommunitySlots, EveryRunHasFreshResults) {
  // The one scripted level comes back by code: 2 communities as 520 and modularity 0.25 as 720.
  extensions.engine.script(0, 0, {{1.0, 2, 0.25}});
  ASSERT_EQ(table->run_community_links(instance, links), 0);
  // Valid only until the next run on this instance, which releases this solution, so it is not
  // touched again below.
  auto* first = static_cast<CommSolution*>(table->get_results(instance));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(int_result(500), 0);
  EXPECT_EQ(int_result(520), 2);
  EXPECT_EQ(double_result(720), 0.25);
  EXPECT_EQ(extensions.engine.runs().back().handler, &handler) << "the instance's handler in the engine's slot 10";
  // Counted while the first solution is live. If the second run kept that solution and added its
  // own, the count at the end would be higher.
  const int64_t pools = host.live_pools();

  // No levels this time: the slot still returns 0, and only result 500 tells that the run ended
  // with status 7.
  extensions.engine.script(7, 7);
  testhost::GraphHandle graph(testhost::build_graph(&settings, edge_list(3, {{0, 1}, {1, 2}}), {{3, 0}}, nullptr));
  ASSERT_EQ(table->run_community(instance, graph.get()), 0);
  EXPECT_EQ(int_result(500), 7);
  EXPECT_EQ(int_result(520), 0) << "nothing of the last run's levels";
  EXPECT_EQ(host.live_pools(), pools) << "the last run's solution and its pools went first";
  EXPECT_EQ(extensions.engine.runs().size(), 2u);
}

TEST_F(CommunitySlots, ASolutionThatCannotBeMadeStopsTheRunButStays) {
  // The first pool the run asks for is refused, so it fails while its solution is being made.
  host.fail_pool_creation_at(1);
  EXPECT_EQ(table->run_community_links(instance, links), kStatusOutOfMemory);
  EXPECT_NE(table->get_results(instance), nullptr) << "stored for the host to read";
  EXPECT_EQ(int_result(500), -2) << "not as a run done";
  EXPECT_EQ(handler.reports_with(HostCode(kStatusOutOfMemory)).size(), 1u);
  // The run gave up before it came to load the engine.
  EXPECT_EQ(extensions.engine.loads(), 0);
}

// The library's own algorithms through the slots: karate against networkx
// and igraph, and every interrupt and allocation failure of a run, nested
// solves of the oversize reduction included.
class LocalCommunitySlots : public BoundTableTest<CommunityHostTest> {
 protected:
  void SetUp() override {
    BoundTableTest<CommunityHostTest>::SetUp();
    // With no engine on offer, algorithms 10 and 11 have to work from the library alone.
    extensions.offer_engine(host, EngineOffer::none);
    new_instance();
    testhost::EdgeList karate;
    std::string error;
    ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &karate, &error)) << error;
    karate_links = testhost::build_link_table(&settings, karate, 0);
    ASSERT_NE(karate_links, nullptr);
    // Built from the same edge list as the link table, so both slots get the same input.
    karate_graph.reset(testhost::build_graph(&settings, karate, {{3, 0}}, nullptr));
    ASSERT_TRUE(karate_graph);
  }
  void TearDown() override {
    EXPECT_EQ(table->destroy_instance(instance), 0);
    GraphLinkTable_Destroy(karate_links);
    // Released by hand because the handle is a member: left alone, it would free the graph only
    // when the fixture is destroyed, after the base's TearDown.
    karate_graph.reset();
    BoundTableTest<CommunityHostTest>::TearDown();
  }

  // Replaces the instance, which drops its options and results together. In SetUp there is none to
  // destroy yet, hence the null check.
  void new_instance() {
    if (instance != nullptr) { EXPECT_EQ(table->destroy_instance(instance), 0); }
    int32_t status = -1;
    instance = table->create_instance(table, 4, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(table->inst_set_message_handler(instance, &handler), 0);
    ASSERT_EQ(table->set_int_option(instance, 100, 0), 0);
  }

  // Each algorithm of the library on a link table (slot 32) and on a graph (slot 31).
  struct RunKind {
    int32_t algorithm;
    bool on_table;
  };
  static constexpr RunKind kRunKinds[] = {{10, true}, {10, false}, {11, true}, {11, false}};

  // A fresh instance for the kind with one option set.
  void start(const RunKind& kind, int32_t code, int32_t value) {
    // Has to come first, as options set on the old instance would be lost with it.
    new_instance();
    ASSERT_EQ(table->set_int_option(instance, 105, kind.algorithm), 0);
    ASSERT_EQ(table->set_int_option(instance, code, value), 0);
  }

  // Also called before a first run and twice in a row by the sweeps below, and has to return 0
  // each time.
  void free_results() {
    EXPECT_EQ(table->free_community_results(instance, static_cast<CommSolution*>(table->get_results(instance))), 0);
  }

  int32_t run(bool on_table) {
    return on_table ? table->run_community_links(instance, karate_links)
                    : table->run_community(instance, karate_graph.get());
  }

  int32_t status() {
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(instance, 500, &value), 0);
    return value;
  }

  // Follows each node down the levels. The first level maps nodes to communities, and each later
  // one maps the communities of the level before: if level 0 sends node 5 to 2 and level 1 sends 2
  // to 0, node 5 ends in 0. Without levels each node keeps its own number. The instance must hold
  // a solution.
  std::vector<int32_t> final_communities() {
    const auto* solution = static_cast<const CommSolution*>(table->get_results(instance));
    std::vector<int32_t> out;
    for (int32_t v = 0; v < solution->nodes; ++v) {
      int32_t k = v;
      for (int32_t level = 0; level < solution->levels; ++level) k = solution->community_numbers[level][k];
      out.push_back(k);
    }
    return out;
  }

  GraphExtInstance* instance = nullptr;
  GraphLinkTable* karate_links = nullptr;
  testhost::GraphHandle karate_graph;
};

TEST_F(LocalCommunitySlots, KarateModularityAndSharesAgreeWithNetworkxAndIgraph) {
  struct KarateCase {
    int32_t algorithm;
    const KaratePartition* expected;
  };
  for (const KarateCase& c : {KarateCase{10, &kKarateMultilevel}, KarateCase{11, &kKarateLabelPropagation}}) {
    SCOPED_TRACE(c.algorithm);
    ASSERT_EQ(table->set_int_option(instance, 105, c.algorithm), 0);
    ASSERT_EQ(table->set_int_option(instance, 246, 1), 0);
    ASSERT_EQ(table->run_community_links(instance, karate_links), 0);
    ASSERT_EQ(status(), 0);
    // Compares the labels themselves, so the numbering of the communities has to match as well as
    // the grouping.
    EXPECT_EQ(final_communities(), c.expected->communities);
    double q = 0.0;
    ASSERT_EQ(table->get_ptr_result(instance, 720, &q), 0);
    EXPECT_NEAR(q, c.expected->networkx_modularity, 1e-12);
    EXPECT_NEAR(q, c.expected->igraph_modularity, 1e-12);
    const auto* solution = static_cast<const CommSolution*>(table->get_results(instance));
    // An ASSERT because the loop below indexes the expected shares by row: with more rows than
    // shares it would read past their end.
    ASSERT_EQ(solution->overlap_rows, static_cast<int32_t>(c.expected->shares.size()));
    // Rows of one node come in no set order: compare them sorted by community.
    std::vector<KarateShare> rows;
    for (int32_t r = 0; r < solution->overlap_rows; ++r)
      rows.push_back({solution->overlap_nodes[r], solution->overlap_communities[r], solution->overlap_intensities[r]});
    // Node and then community gives the rows a fixed order, which the expected shares have to
    // follow too.
    std::sort(rows.begin(), rows.end(), [](const KarateShare& a, const KarateShare& b) {
      return a.node != b.node ? a.node < b.node : a.community < b.community;
    });
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].node, c.expected->shares[r].node) << r;
      EXPECT_EQ(rows[r].community, c.expected->shares[r].community) << r;
      EXPECT_NEAR(rows[r].share, c.expected->shares[r].share, 1e-12) << r;
    }
  }
}

// Interrupted after k polls for every k until a run completes: status 7 and
// code 0 with the interruption message, or done; nothing of the run left.
TEST_F(LocalCommunitySlots, EveryInterruptLeavesStatusSevenAndNothingLive) {
  for (const RunKind& kind : kRunKinds) {
    SCOPED_TRACE(testing::Message() << kind.algorithm << (kind.on_table ? " table" : " graph"));
    start(kind, 241, 2);  // estimates and nested solves poll too
    // Starts at 7 so that the loop is entered. The limit of 1000 ends a sweep that never
    // completes, and the check for 0 after the loop then fails.
    int32_t run_status = 7;
    int64_t k = 0;
    for (; run_status == 7 && k < 1000; ++k) {
      testhost::InterruptSwitch interrupt;
      // With k at 0 the first poll already interrupts, with 1 the second, and so on until k
      // exceeds the polls of a whole run.
      interrupt.stop_after(k);
      ASSERT_EQ(table->inst_set_interrupt_check(instance, &interrupt, testhost::InterruptSwitch::check), 0);
      handler.clear();
      // The last results go before the counts are taken, so that the counts after this run's
      // results are freed can be compared with them.
      free_results();
      const int64_t pools = host.live_pools();
      const int64_t blocks = host.live_blocks();
      // An interrupt is no error to the caller: the slot returns 0, and the status tells the two
      // endings apart.
      ASSERT_EQ(run(kind.on_table), 0) << k;
      run_status = status();
      // An estimate's summary says it was interrupted too.
      if (run_status == 7) { EXPECT_GE(handler.reports_with(0x82fff0dau).size(), 1u) << k; }
      if (run_status != 7) { EXPECT_EQ(handler.reports_with(0x82fff0dau).size(), 0u) << k; }
      // The switch lives for one pass of the loop, so the instance must let go of it before the
      // pass ends.
      ASSERT_EQ(table->inst_set_interrupt_check(instance, nullptr, nullptr), 0);
      free_results();
      EXPECT_EQ(extensions.live_objects(), 0) << k;
      EXPECT_EQ(host.live_pools(), pools) << k;
      EXPECT_EQ(host.live_blocks(), blocks) << k;
    }
    EXPECT_EQ(run_status, 0);
    // The loop steps k once more after the run that completes. A value of 3 therefore means
    // completion at k = 2, with interrupts at 0 and 1 before it.
    EXPECT_GT(k, 2) << "interrupted at more than one place";
  }
}

// The k-th allocation or pool creation fails, for every k until a run
// completes: code 0x803fc002 and status -2, nothing of the run left.
TEST_F(LocalCommunitySlots, EveryAllocationFailureIsOutOfMemoryAndLeavesNothing) {
  for (const RunKind& kind : kRunKinds) {
    // Blocks and pools are swept apart, each on a fresh instance, so just one kind of failure is
    // armed at a time.
    for (const bool pool_fault : {false, true}) {
      SCOPED_TRACE(testing::Message() << kind.algorithm << (kind.on_table ? " table" : " graph")
                                      << (pool_fault ? ", pools" : ", blocks"));
      start(kind, 240, 5);  // nested solves
      int32_t code = kStatusOutOfMemory;
      // Counts from 1, since 0 is the value that disarms a failure.
      for (int64_t k = 1; code != 0 && k < 20000; ++k) {
        free_results();
        const int64_t pools = host.live_pools();
        const int64_t blocks = host.live_blocks();
        if (pool_fault)
          host.fail_pool_creation_at(k);
        else
          host.fail_allocation_at(k);
        code = run(kind.on_table);
        // Disarmed before anything is checked: when the run needed fewer than k allocations, the
        // pending failure would otherwise strike a later call.
        host.fail_allocation_at(0);
        host.fail_pool_creation_at(0);
        EXPECT_EQ(extensions.live_objects(), 0) << k;
        // Leaves before free_results, because the status of the completed run is still read after
        // the loop.
        if (code == 0) break;
        EXPECT_EQ(code, kStatusOutOfMemory) << k;
        // Results can be null when the refused allocation was the solution's own; if a solution
        // exists, it has to carry -2.
        if (table->get_results(instance) != nullptr) { EXPECT_EQ(status(), -2) << k; }
        free_results();
        EXPECT_EQ(host.live_pools(), pools) << k;
        EXPECT_EQ(host.live_blocks(), blocks) << k;
      }
      EXPECT_EQ(code, 0);
      EXPECT_EQ(status(), 0);
    }
  }
}

}  // namespace
