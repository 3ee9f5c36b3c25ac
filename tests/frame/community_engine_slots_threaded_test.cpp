// Community algorithm 12 through entry slots 31 and 32 of the bound library,
// with the engine library of this build loaded by the host under its name:
// what a host sees of a whole run.
#include <functional>
#include <string>
#include <vector>

#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "frame/instance.h"
#include "testhost/engine_library.h"
#include "testhost/interrupt_switch.h"
#include "testhost/link_table_builder.h"
#include "tests/reference/engine_levels_expected.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/community_host_fixture.h"
#include "tests/support/engine_levels.h"

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr uint32_t kInterruptedWarning = 0x82fff0dau;

class EngineSlots : public BoundTableTest<CommunityHostTest> {
 protected:
  void SetUp() override {
    BoundTableTest<CommunityHostTest>::SetUp();
    extensions.offer_engine(host, testhost::EngineOffer::library);
    int32_t status = -1;
    instance = table->create_instance(table, 4, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(table->inst_set_message_handler(instance, &handler), 0);
    ASSERT_EQ(table->set_int_option(instance, 105, 12), 0);
    ASSERT_EQ(table->set_int_option(instance, 108, 4), 0);
    links = testhost::build_link_table(&settings, karate_weighted(), 0);
    ASSERT_NE(links, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(table->destroy_instance(instance), 0);
    GraphLinkTable_Destroy(links);
    expect_no_run_left("teardown");
    BoundTableTest<CommunityHostTest>::TearDown();
  }

  void expect_no_run_left(const std::string& where) {
    EXPECT_EQ(host.running_threads(), 0) << where;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::thread), 0) << where;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::event), 0) << where;
    EXPECT_EQ(host.engine_library().live(), 0) << where << ": the engine record is released";
  }
  const CommSolution& results() { return *static_cast<CommSolution*>(table->get_results(instance)); }
  int32_t status_result() {
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(instance, 500, &value), 0);
    return value;
  }

  GraphExtInstance* instance = nullptr;
  GraphLinkTable* links = nullptr;
};

// Three resolutions on the weighted karate club, as a link table and as a
// graph with weights: every level is the reference's partition with
// networkx's modularity, and the results by code read the last level.
TEST_F(EngineSlots, LevelsOfALinkTableAndOfAGraph) {
  const double resolutions[] = {1.0, 0.5, 2.0};
  ASSERT_EQ(table->set_int_option(instance, 248, 3), 0);
  ASSERT_EQ(table->set_double_list_option(instance, 400, 3, resolutions), 0);
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(&settings, karate_weighted(), {{3, 0}}, &status));
  ASSERT_NE(graph, nullptr) << status;
  struct Input {
    const char* what;
    std::function<int32_t()> run;
  };
  const Input inputs[] = {{"link table", [&] { return table->run_community_links(instance, links); }},
                          {"graph", [&] { return table->run_community(instance, graph.get()); }}};
  for (const Input& input : inputs) {
    ASSERT_EQ(input.run(), 0) << input.what;
    const CommSolution& s = results();
    ASSERT_EQ(s.status, 0) << input.what;
    ASSERT_EQ(s.levels, 3) << input.what;
    for (int32_t k = 0; k < 3; ++k) {
      const std::string where = std::string(input.what) + " level " + std::to_string(k);
      EXPECT_EQ(s.resolutions[k], resolutions[k]) << where;
      EXPECT_EQ(label_hash(level_labels(s, k)), kKarateLevels[k].label_hash) << where;
      EXPECT_EQ(s.communities[k], kKarateLevels[k].communities) << where;
      EXPECT_NEAR(s.modularity[k], kKarateLevels[k].modularity, 1e-12) << where;
    }
    EXPECT_EQ(status_result(), 0);
    int32_t communities = -1;
    double modularity = -1.0;
    EXPECT_EQ(table->get_int_result(instance, 520, &communities), 0);
    EXPECT_EQ(table->get_ptr_result(instance, 720, &modularity), 0);
    EXPECT_EQ(communities, kKarateLevels[2].communities) << input.what;
    EXPECT_NEAR(modularity, kKarateLevels[2].modularity, 1e-12) << input.what;
    expect_no_run_left(input.what);
  }
}

// How a run that does not finish reads through the slot: the engine's
// failures leave status -2 with their code, its interrupt status 7 with the
// warning and a return of 0, and nothing of the engine outlives the run.
TEST_F(EngineSlots, RunsThatDoNotFinish) {
  testhost::InterruptSwitch interrupt;
  struct Case {
    const char* what;
    std::function<void()> arm;
    int32_t code;
    int32_t status;
  };
  const Case cases[] = {
      {"no worker threads", [&] { ASSERT_EQ(table->set_int_option(instance, 108, 0), 0); }, kOutOfMemory, -2},
      {"interrupted at the first poll",
       [&] {
         interrupt.stop_after(0);
         ASSERT_EQ(table->inst_set_interrupt_check(instance, &interrupt, testhost::InterruptSwitch::check), 0);
       },
       0, 7},
      {"a worker thread refused", [&] { host.fail_creation_at(testhost::ObjectKind::thread, 2); }, kOutOfMemory, -2},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(table->set_int_option(instance, 108, 4), 0);
    ASSERT_EQ(table->inst_set_interrupt_check(instance, nullptr, nullptr), 0);
    c.arm();
    const size_t warnings = handler.reports_with(kInterruptedWarning).size();
    EXPECT_EQ(table->run_community_links(instance, links), c.code) << c.what;
    host.fail_creation_at(testhost::ObjectKind::thread, 0);
    EXPECT_EQ(status_result(), c.status) << c.what;
    EXPECT_EQ(handler.reports_with(kInterruptedWarning).size() - warnings, c.status == 7 ? 1u : 0u) << c.what;
    expect_no_run_left(c.what);
  }
}

// Every allocation of a run refused in turn, from the instance's fresh
// results to the engine's last level, until a run needs no more than it
// gets: out of memory each time (-1 when the engine library's record cannot
// be made), status -2 once a solution exists, and nothing of the engine left
// running.
TEST_F(EngineSlots, EveryAllocationRefusedInTurn) {
  ASSERT_EQ(table->set_int_option(instance, 246, 1), 0);
  ASSERT_EQ(table->set_int_option(instance, 247, 1), 0);
  int64_t failed = 0, in_engine = 0;
  for (int64_t k = 1;; ++k, ++failed) {
    const int64_t loads = host.engine_library().loads();
    host.fail_allocation_at(k);
    const int32_t code = table->run_community_links(instance, links);
    host.fail_allocation_at(0);
    const std::string where = "allocation " + std::to_string(k);
    expect_no_run_left(where);
    if (code == 0) {
      EXPECT_EQ(status_result(), 0) << where;
      break;
    }
    const bool engine_asked = host.engine_library().loads() > loads;
    in_engine += engine_asked;
    if (code != kOutOfMemory) { ASSERT_TRUE(code == -1 && engine_asked) << where << ": code " << code; }
    if (table->get_results(instance) != nullptr) { EXPECT_EQ(status_result(), -2) << where; }
  }
  EXPECT_GT(in_engine, 0);
}

}  // namespace
