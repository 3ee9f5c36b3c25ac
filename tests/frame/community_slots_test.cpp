// Community runs through entry slots 31 and 32 of the loaded library, as a
// host drives them: fresh results on every run, read back by result code.
#include <cstring>
#include <vector>

#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "frame/instance.h"
#include "testhost/link_table_builder.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/community_host_fixture.h"

namespace {

using testhost::EngineOffer;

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
    links = testhost::build_link_table(&settings, edge_list(4, {{0, 1}, {1, 2}, {2, 3}}), 0);
    ASSERT_NE(links, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(table->destroy_instance(instance), 0);
    GraphLinkTable_Destroy(links);
    EXPECT_EQ(extensions.engine.loads(), extensions.engine.releases());
    BoundTableTest<CommunityHostTest>::TearDown();
  }

  int32_t int_result(int32_t code) {
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(instance, code, &value), 0);
    return value;
  }
  double double_result(int32_t code) {
    double value = -99.0;
    EXPECT_EQ(table->get_ptr_result(instance, code, &value), 0);
    return value;
  }

  GraphExtInstance* instance = nullptr;
  GraphLinkTable* links = nullptr;
};

TEST_F(CommunitySlots, EveryRunHasFreshResults) {
  extensions.engine.script(0, 0, {{1.0, 2, 0.25}});
  ASSERT_EQ(table->run_community_links(instance, links), 0);
  auto* first = static_cast<CommSolution*>(table->get_results(instance));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(int_result(500), 0);
  EXPECT_EQ(int_result(520), 2);
  EXPECT_EQ(double_result(720), 0.25);
  EXPECT_EQ(extensions.engine.runs().back().handler, &handler) << "the instance's handler in the engine's slot 10";
  const int64_t pools = host.live_pools();

  extensions.engine.script(7, 7);
  testhost::GraphHandle graph(testhost::build_graph(&settings, edge_list(3, {{0, 1}, {1, 2}}), {{3, 0}}, nullptr));
  ASSERT_EQ(table->run_community(instance, graph.get()), 0);
  EXPECT_EQ(int_result(500), 7);
  EXPECT_EQ(int_result(520), 0) << "nothing of the last run's levels";
  EXPECT_EQ(host.live_pools(), pools) << "the last run's solution and its pools went first";
  EXPECT_EQ(extensions.engine.runs().size(), 2u);
}

TEST_F(CommunitySlots, ASolutionThatCannotBeMadeStopsTheRunButStays) {
  host.fail_pool_creation_at(1);
  EXPECT_EQ(table->run_community_links(instance, links), kStatusOutOfMemory);
  EXPECT_NE(table->get_results(instance), nullptr) << "stored for the host to read";
  EXPECT_EQ(handler.reports_with(HostCode(kStatusOutOfMemory)).size(), 1u);
  EXPECT_EQ(extensions.engine.loads(), 0);
}

}  // namespace
