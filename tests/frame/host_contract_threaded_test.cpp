// What a host written from the interface alone relies on, seen through the
// entry table of the loaded library: every level and code arrives as the
// sign extension of its 32-bit value, and the runs ask of the host only what
// the interface promises (a timer's sample slot may answer anything).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "frame/instance.h"
#include "testhost/recorded_message.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/graph_fixture.h"

namespace {

using Options = std::vector<std::pair<int32_t, int32_t>>;

// Zachary's karate club as a graph and as a link table in three groups, a
// summary and a reach instance, every message to the recording handler.
class HostContract : public BoundTableTest<GraphTest> {
 protected:
  struct Outcome {
    const char* run;
    int32_t code;    // what the entry returned
    int32_t status;  // the result or work status
  };

  void SetUp() override {
    BoundTableTest<GraphTest>::SetUp();
    int32_t status = -1;
    graph.reset(testhost::build_graph(&settings, karate_edges(),
                                      {{kBuildGraphType, 0}, {kBuildSummary, 1}, {kBuildReach, 1}}, &status));
    ASSERT_EQ(status, 0);
    GraphExtSettings_SetLineSize(&settings, 40);
    ASSERT_EQ(table->set_message_handler(table, &handler), 0);
    ASSERT_EQ(table->set_line_size(table, 40), 0);
    build = GraphBuildOptions_Create(&settings, &status);
    GraphBuildOptions_Set(build, kBuildSummary, 1);
    GraphBuildOptions_Set(build, kBuildReach, 1);
    links = GraphLinkTable_Create(graph.get(), build, &status);
    ASSERT_EQ(status, 0);
    for (int32_t i = 0; i < 34; ++i) labels.push_back(i % 3);
    summary = table->create_instance(table, 1, &status);
    ASSERT_EQ(status, 0);
    reach = table->create_instance(table, 2, &status);
    ASSERT_EQ(status, 0);
  }

  void TearDown() override {
    if (work != nullptr) {
      EXPECT_EQ(table->free_reach_work(reach, work), 0);
    }
    EXPECT_EQ(table->destroy_instance(reach), 0);
    EXPECT_EQ(table->destroy_instance(summary), 0);
    GraphLinkTable_Destroy(links);
    GraphBuildOptions_Free(build);
    BoundTableTest<GraphTest>::TearDown();
  }

  void set(GraphExtInstance* instance, const Options& options) {
    for (auto [code, value] : options) {
      ASSERT_EQ(table->set_int_option(instance, code, value), 0);
    }
  }

  // A summary with every block, a summary by group on worker threads and
  // large groups, and reach on one graph, by group and threaded.
  std::vector<Outcome> run_everything(int32_t print_level) {
    std::vector<Outcome> out;
    int32_t status = -1;
    set(summary, {{100, print_level}, {161, 3}, {162, 2}, {163, 2}, {111, 5}});
    out.push_back({"summary", table->run_summary(summary, graph.get()), result_status()});
    set(summary, {{108, 2}, {110, 11}, {112, 1}});
    out.push_back({"summary by group", table->run_summary_by_group(summary, links, build, labels.data()),
                   result_status()});
    set(reach, {{100, print_level}, {180, 3}, {108, 2}});
    work = table->create_reach_work(reach, 34, &status);
    out.push_back({"reach work", status, work != nullptr ? 0 : -99});
    if (work == nullptr) return out;
    const int32_t run = table->run_reach(reach, graph.get(), 2, kSources, 1, work, &status);
    out.push_back({"reach", run == 0 ? status : run, work->status});
    out.push_back(
        {"reach by group", table->run_reach_by_group(reach, links, build, labels.data(), 2, kSources, 1, work),
         work->status});
    out.push_back({"threaded reach by group",
                   table->run_reach_by_group_threaded(reach, links, build, labels.data(), 2, kSources, kTags, work,
                                                      nullptr),
                   work->status});
    return out;
  }

  int32_t result_status() {
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(summary, 500, &value), 0);
    return value;
  }

  static constexpr int32_t kSources[] = {0, 33};
  static constexpr int32_t kTags[] = {1, 2};

  testhost::GraphHandle graph;
  GraphBuildOptions* build = nullptr;
  GraphLinkTable* links = nullptr;
  std::vector<int32_t> labels;
  GraphExtInstance* summary = nullptr;
  GraphExtInstance* reach = nullptr;
  GraphReachWork* work = nullptr;
};

TEST_F(HostContract, WholeRunsSendOnlySignExtendedWords) {
  for (const Outcome& o : run_everything(4)) EXPECT_EQ(o.code, 0) << o.run;
  const int32_t outside[] = {40};
  int32_t status = -1;
  EXPECT_EQ(table->run_reach(reach, graph.get(), 1, outside, 1, work, &status), 0);

  std::set<uint32_t> codes;
  for (const auto& report : handler.reports()) {
    codes.insert(report.code);
    EXPECT_TRUE(testhost::is_sign_extended(report.code_word)) << std::hex << report.code_word;
    EXPECT_TRUE(testhost::is_sign_extended(report.level)) << report.level;
  }
  // The families the runs send: separator, summary, components, progress rows, reach notes, a refusal.
  for (uint32_t expected : {0x82fff002u, 0x82fff2a9u, 0x82fff21eu, 0x82fff222u, 0x82fff0e4u, 0x82fff0edu,
                            0x82fff2aau, 0x82fff2b3u, 0x82fff0f0u, 0x82fff0d5u})
    EXPECT_EQ(codes.count(expected), 1u) << std::hex << expected;
}

// Answers the interface leaves to the host: a timer's sample slot answering
// other than 0, a wait's time-out under another code, a wait that fails at once.
TEST_F(HostContract, RunsCompleteWhateverTheTimerAndTheWaitsAnswer) {
  struct Case {
    const char* host;
    int32_t sample_answer;
    int32_t timeout_answer;
    int32_t wait_failure;
  };
  const Case cases[] = {
      {"sample slot answers 1", 1, 258, 0},
      {"time-out answered 1", 0, 1, 0},
      {"every wait fails at once", 0, 258, static_cast<int32_t>(0x803fc003u)},
  };
  for (const Case& c : cases) {
    host.set_timer_sample_answer(c.sample_answer);
    host.set_wait_timeout_answer(c.timeout_answer);
    host.fail_waits_at_once(c.wait_failure);
    for (const Outcome& o : run_everything(0)) {
      EXPECT_EQ(o.code, 0) << c.host << ", " << o.run;
      EXPECT_EQ(o.status, 0) << c.host << ", " << o.run;
    }
    if (work != nullptr) {
      EXPECT_EQ(table->free_reach_work(reach, work), 0);
      work = nullptr;
    }
  }
  host.fail_waits_at_once(0);
}

}  // namespace
