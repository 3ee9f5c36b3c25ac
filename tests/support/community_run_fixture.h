// Community run tests: options and a solution made as an instance makes
// them, link tables built as a host builds them, and the figures of a stored
// level.
#pragma once

#include <string>
#include <vector>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "core/settings/options_free.h"
#include "testhost/link_table_builder.h"
#include "tests/support/link_pages_fixture.h"

class CommunityRunTest : public LinkPagesTest {
 protected:
  void SetUp() override {
    LinkPagesTest::SetUp();
    int32_t status = -1;
    options = GraphComm_CreateOptions(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    new_solution();
  }
  void TearDown() override {
    GraphComm_FreeResults(solution);
    Options_Free(options);
    for (GraphLinkTable* table : tables) GraphLinkTable_Destroy(table);
    LinkPagesTest::TearDown();
  }

  // A fresh solution in place of the last one.
  void new_solution() {
    if (solution != nullptr) GraphComm_FreeResults(solution);
    int32_t status = -1;
    solution = initComm(options, &status);
    EXPECT_EQ(status, kStatusOk);
  }

  // Resolutions 400 and their number 248, as a host sets them.
  void use_resolutions(const std::vector<double>& values) {
    ASSERT_EQ(GraphComm_SetResolutions(options, 400, static_cast<int32_t>(values.size()), values.data()), kStatusOk);
    ASSERT_EQ(GraphComm_SetIntOption(options, 248, static_cast<int32_t>(values.size())), kStatusOk);
  }

  std::vector<double> resolutions(const CommOptions* of) const {
    return std::vector<double>(of->resolutions, of->resolutions + of->resolution_count);
  }

  // Files, pages, names, trees and tables of the run's own loads: none may be left.
  void expect_nothing_left(const std::string& where) {
    EXPECT_EQ(extensions.darse.live_files(), 0) << where;
    EXPECT_EQ(extensions.darse.live_file_objects(), 0) << where;
    EXPECT_EQ(extensions.darse.live_pages(), 0) << where;
    EXPECT_EQ(extensions.hobrint.live_names(), 0) << where;
    EXPECT_EQ(extensions.ferqon.live_trees(), 0) << where;
    EXPECT_EQ(extensions.ferqon.live_handles(), 0) << where;
    EXPECT_EQ(extensions.darse.live_handles(), 1) << where << ": the fixture's own table only";
    EXPECT_EQ(extensions.hobrint.live_handles(), 1) << where << ": the fixture's own table only";
  }

  // Freed with the test.
  GraphLinkTable* table_of(const testhost::EdgeList& edges, int32_t graph_type = 0) {
    GraphLinkTable* table = testhost::build_link_table(&settings, edges, graph_type);
    EXPECT_NE(table, nullptr);
    tables.push_back(table);
    return table;
  }

  // Level 0 as stored: community per node and size per community.
  std::vector<int32_t> level_numbers() const {
    return std::vector<int32_t>(solution->community_numbers[0], solution->community_numbers[0] + solution->nodes);
  }
  std::vector<int32_t> level_sizes() const {
    return std::vector<int32_t>(solution->community_sizes[0], solution->community_sizes[0] + solution->communities[0]);
  }

  CommOptions* options = nullptr;
  CommSolution* solution = nullptr;
  std::vector<GraphLinkTable*> tables;
};
