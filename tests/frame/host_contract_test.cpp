// What a host written from the interface alone relies on, seen through the
// entry table of the loaded library: every level and code arrives as the
// sign extension of its 32-bit value.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "frame/instance.h"
#include "testhost/recorded_message.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/graph_fixture.h"

namespace {

using HostContract = BoundTableTest<GraphTest>;

// A summary (every block, progress rows), a summary by group on worker
// threads, and reach on one graph, by group and threaded, all at print
// levels that send every message they have.
TEST_F(HostContract, WholeRunsSendOnlySignExtendedWords) {
  testhost::EdgeList edges;
  std::string error;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(
      &settings, edges, {{kBuildGraphType, 0}, {kBuildSummary, 1}, {kBuildReach, 1}}, &status));
  ASSERT_EQ(status, 0);
  GraphExtSettings_SetLineSize(&settings, 40);
  ASSERT_EQ(table->set_message_handler(table, &handler), 0);
  ASSERT_EQ(table->set_line_size(table, 40), 0);

  GraphExtInstance* summary = table->create_instance(table, 1, &status);
  ASSERT_EQ(status, 0);
  for (auto [code, value] : std::vector<std::pair<int32_t, int32_t>>{{100, 4}, {161, 3}, {162, 2}, {163, 2}, {111, 5}})
    ASSERT_EQ(table->set_int_option(summary, code, value), 0);
  ASSERT_EQ(table->run_summary(summary, graph.get()), 0);

  GraphBuildOptions* build = GraphBuildOptions_Create(&settings, &status);
  GraphBuildOptions_Set(build, kBuildSummary, 1);
  GraphBuildOptions_Set(build, kBuildReach, 1);
  GraphLinkTable* links = GraphLinkTable_Create(graph.get(), build, &status);
  ASSERT_EQ(status, 0);
  std::vector<int32_t> labels(34);
  for (int32_t i = 0; i < 34; ++i) labels[i] = i % 3;
  for (auto [code, value] : std::vector<std::pair<int32_t, int32_t>>{{108, 2}, {110, 5}, {112, 1}})
    ASSERT_EQ(table->set_int_option(summary, code, value), 0);
  ASSERT_EQ(table->run_summary_by_group(summary, links, build, labels.data()), 0);

  GraphExtInstance* reach = table->create_instance(table, 2, &status);
  ASSERT_EQ(status, 0);
  for (auto [code, value] : std::vector<std::pair<int32_t, int32_t>>{{100, 2}, {180, 3}, {108, 2}})
    ASSERT_EQ(table->set_int_option(reach, code, value), 0);
  GraphReachWork* work = table->create_reach_work(reach, 34, &status);
  ASSERT_EQ(status, 0);
  const std::vector<int32_t> sources = {0, 33};
  const std::vector<int32_t> tags = {1, 2};
  EXPECT_EQ(table->run_reach(reach, graph.get(), 2, sources.data(), 1, work, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(table->run_reach_by_group(reach, links, build, labels.data(), 2, sources.data(), 1, work), 0);
  EXPECT_EQ(table->run_reach_by_group_threaded(reach, links, build, labels.data(), 2, sources.data(), tags.data(),
                                               work, nullptr),
            0);
  const std::vector<int32_t> outside = {40};
  EXPECT_EQ(table->run_reach(reach, graph.get(), 1, outside.data(), 1, work, &status), 0);

  std::set<uint32_t> codes;
  for (const auto& report : handler.reports()) {
    codes.insert(report.code);
    EXPECT_TRUE(testhost::is_sign_extended(report.code_word)) << std::hex << report.code_word;
    EXPECT_TRUE(testhost::is_sign_extended(report.level)) << report.level;
  }
  // The families the runs send: separator, summary, components, progress rows, reach notes, a refusal.
  for (uint32_t expected : {0x82fff002u, 0x82fff2a9u, 0x82fff21eu, 0x82fff222u, 0x82fff0e4u, 0x82fff0edu,
                            0x82fff2aau, 0x82fff0f0u, 0x82fff0d5u})
    EXPECT_EQ(codes.count(expected), 1u) << std::hex << expected;

  EXPECT_EQ(table->free_reach_work(reach, work), 0);
  EXPECT_EQ(table->destroy_instance(reach), 0);
  EXPECT_EQ(table->destroy_instance(summary), 0);
  GraphLinkTable_Destroy(links);
  GraphBuildOptions_Free(build);
}

}  // namespace
