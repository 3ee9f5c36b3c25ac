// Group labels as a host numbers them, through the entry table: summary,
// reach (one list, and threaded) and centrality by group count the largest
// label + 1 groups, past the node count too, and a value no node carries
// yields nothing; a label at or past max(n, 2^18), or a negative one where
// no group takes it, is refused with 0x803fc003, status -2 and the same
// code as a level-4 message.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "brontelk/src/reach/reach_work.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_build_options.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/host_link_table.h"

namespace {

using LabelList = std::vector<int32_t>;

constexpr int32_t kLargestAcceptedLabel = (1 << 18) - 1;
constexpr uint32_t kMessageLabelRefused = 0x803fc003u;
constexpr uint32_t kMessageProgressRow = 0x82fff0edu;

// A path over n nodes as a host's link table.
std::vector<std::pair<int32_t, int32_t>> path_links(int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int32_t v = 0; v + 1 < n; ++v) links.emplace_back(v, v + 1);
  return links;
}

class GroupLabelRuns : public BoundTableTest<GraphTest> {
 protected:
  void SetUp() override {
    BoundTableTest<GraphTest>::SetUp();
    int32_t status = -1;
    build = GraphBuildOptions_Create(&settings, &status);
    ASSERT_EQ(status, 0);
    GraphBuildOptions_Set(build, kBuildSummary, 1);
    GraphBuildOptions_Set(build, kBuildReach, 1);
    for (int32_t kind : {1, 2, 3}) {
      instances[kind - 1] = table->create_instance(table, kind, &status);
      ASSERT_EQ(status, 0);
      ASSERT_EQ(table->inst_set_message_handler(instances[kind - 1], &handler), 0);
    }
    ASSERT_EQ(table->set_int_option(reach(), 180, 1), 0);
    ASSERT_EQ(table->set_int_option(centrality(), 201, 2), 0);
  }
  void TearDown() override {
    for (GraphExtInstance* instance : instances) EXPECT_EQ(table->destroy_instance(instance), 0);
    GraphBuildOptions_Free(build);
    BoundTableTest<GraphTest>::TearDown();
  }

  GraphExtInstance* summary() { return instances[0]; }
  GraphExtInstance* reach() { return instances[1]; }
  GraphExtInstance* centrality() { return instances[2]; }

  void set_everywhere(int32_t code, int32_t value) {
    for (GraphExtInstance* instance : instances) ASSERT_EQ(table->set_int_option(instance, code, value), 0);
  }

  int32_t result_status(GraphExtInstance* instance) {
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(instance, 500, &value), 0);
    return value;
  }

  // The run's code and status, then its refusal messages or its results.
  std::string outcome(int32_t code, int32_t status, const std::string& results) {
    std::ostringstream out;
    out << "code " << (code == 0 ? std::string("0") : hex(code)) << ", status " << status;
    const auto refusals = handler.reports_with(kMessageLabelRefused);
    for (const auto& report : refusals) {
      EXPECT_EQ(report.level, 4);
      EXPECT_TRUE(report.arguments.empty());
      out << ", refused";
    }
    if (refusals.empty()) out << results;
    handler.clear();
    return out.str();
  }
  static std::string hex(int32_t code) {
    std::ostringstream out;
    out << "0x" << std::hex << static_cast<uint32_t>(code);
    return out.str();
  }

  // Group count, how many entries hold no node (each all zero), and
  // label:nodes of the others.
  std::string run_summary(HostTable& t, const LabelList& labels) {
    const int32_t code = table->run_summary_by_group(summary(), &t.table, build, labels.data());
    const int32_t status = result_status(summary());
    int32_t groups = -1;
    EXPECT_EQ(table->get_int_result(summary(), 506, &groups), 0);
    const auto* entries = static_cast<const GraphSummaryCounts*>(table->get_summary_group_counts(summary()));
    std::ostringstream results;
    int32_t empty = 0;
    std::string filled;
    for (int32_t g = 0; entries != nullptr && g < groups; ++g) {
      if (entries[g].nodes == 0) {
        EXPECT_EQ(entries[g].group, 0) << "entry " << g;
        EXPECT_EQ(entries[g].links, 0) << "entry " << g;
        ++empty;
        continue;
      }
      EXPECT_EQ(entries[g].group, g);
      filled += " " + std::to_string(g) + ":" + std::to_string(entries[g].nodes);
    }
    results << ", groups " << groups << " (" << empty << " empty):" << filled;
    return outcome(code, status, results.str());
  }

  // Every node a source of one list: source@group of each entry; the run on
  // one thread and the threaded run must agree.
  std::string run_reach(HostTable& t, const LabelList& labels) {
    const int32_t n = t.table.node_count;
    LabelList sources, tags(n, 1);
    for (int32_t v = 0; v < n; ++v) sources.push_back(v);
    int32_t status = -1;
    GraphReachWork* work = table->create_reach_work(reach(), n, &status);
    EXPECT_EQ(status, 0);
    if (work == nullptr) return "no work record";
    const int32_t code = table->run_reach_by_group(reach(), &t.table, build, labels.data(), n, sources.data(), 1, work);
    const std::string one = outcome(code, work->status, entries_of(work));
    GraphReachWork* threaded = table->create_reach_work(reach(), n, &status);
    EXPECT_EQ(status, 0);
    const int32_t threaded_code = table->run_reach_by_group_threaded(reach(), &t.table, build, labels.data(), n,
                                                                     sources.data(), tags.data(), threaded, nullptr);
    EXPECT_EQ(outcome(threaded_code, threaded->status, entries_of(threaded)), one) << "threaded";
    EXPECT_EQ(table->free_reach_work(reach(), threaded), 0);
    EXPECT_EQ(table->free_reach_work(reach(), work), 0);
    return one;
  }
  // In source order: the two runs walk the groups in orders of their own.
  static std::string entries_of(const GraphReachWork* work) {
    std::vector<std::pair<int32_t, int32_t>> entries;
    for (int32_t e = 0; e < work->entry_count; ++e)
      entries.emplace_back(work->entries[e].source, work->entries[e].group);
    std::sort(entries.begin(), entries.end());
    std::string out = ":";
    for (const auto& [source, group] : entries) out += " " + std::to_string(source) + "@" + std::to_string(group);
    return out;
  }

  // Each node's degree within its group (code 921).
  std::string run_centrality(HostTable& t, const LabelList& labels) {
    const int32_t code = table->run_centrality_by_group(centrality(), &t.table, build, labels.data());
    const int32_t status = result_status(centrality());
    int32_t rc = -1;
    const int32_t* degrees = table->get_centrality_int_array(centrality(), 921, &rc);
    std::string results = ", degrees";
    for (int32_t v = 0; degrees != nullptr && v < t.table.node_count; ++v) results += " " + std::to_string(degrees[v]);
    return outcome(code, status, results);
  }

  GraphBuildOptions* build = nullptr;
  GraphExtInstance* instances[3] = {};
};

TEST_F(GroupLabelRuns, LabelsPastTheNodesCountTheirGroupsUpToTheBound) {
  struct Case {
    const char* name;
    int32_t nodes;  // a path over them
    LabelList labels;
    std::string summary, reach, centrality;
  };
  const std::string refused = "code 0x803fc003, status -2, refused";
  const Case cases[] = {
      {"0, 2: a value no node carries", 2, {0, 2}, "code 0, status 0, groups 3 (1 empty): 0:1 2:1",
       "code 0, status 0: 0@0 1@2", "code 0, status 0, degrees 0 0"},
      {"2, 2: one group numbered past the nodes", 2, {2, 2}, "code 0, status 0, groups 3 (2 empty): 2:2",
       "code 0, status 0: 0@2 1@2", "code 0, status 0, degrees 1 1"},
      {"the largest label accepted", 2, {kLargestAcceptedLabel, 0},
       "code 0, status 0, groups 262144 (262142 empty): 0:1 262143:1", "code 0, status 0: 0@262143 1@0",
       "code 0, status 0, degrees 0 0"},
      {"one past it", 2, {0, kLargestAcceptedLabel + 1}, refused, refused, refused},
      {"2^31 - 1", 2, {0, INT_MAX}, refused, refused, refused},
      // Centrality by group alone lets a node join no group.
      {"a negative label", 3, {-1, 0, 0}, refused, refused, "code 0, status 0, degrees 0 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostTable t(c.nodes, path_links(c.nodes));
    EXPECT_EQ(run_summary(t, c.labels), c.summary);
    EXPECT_EQ(run_reach(t, c.labels), c.reach);
    EXPECT_EQ(run_centrality(t, c.labels), c.centrality);
  }
}

// With minimum size 0 the values no node carries stay among the groups: the
// threaded runs count them done, so the last progress row reads 100 %.
TEST_F(GroupLabelRuns, ValuesNoNodeCarriesCountAsDoneInTheProgressRows) {
  set_everywhere(100, 2);
  set_everywhere(108, 2);
  HostTable t(2, path_links(2));
  const LabelList labels = {kLargestAcceptedLabel, 0};
  const int32_t sources[] = {0, 1};
  const int32_t tags[] = {1, 1};
  int32_t status = -1;
  GraphReachWork* work = table->create_reach_work(reach(), 2, &status);
  ASSERT_NE(work, nullptr);
  struct Run {
    const char* name;
    std::function<int32_t()> run;
    int64_t done;  // the last row's: centrality counts only the groups with nodes
  };
  const Run runs[] = {
      {"summary", [&] { return table->run_summary_by_group(summary(), &t.table, build, labels.data()); },
       kLargestAcceptedLabel + 1},
      {"threaded reach",
       [&] {
         return table->run_reach_by_group_threaded(reach(), &t.table, build, labels.data(), 2, sources, tags, work,
                                                   nullptr);
       },
       kLargestAcceptedLabel + 1},
      {"centrality", [&] { return table->run_centrality_by_group(centrality(), &t.table, build, labels.data()); }, 2},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    handler.clear();
    EXPECT_EQ(r.run(), 0);
    const auto rows = handler.reports_with(kMessageProgressRow);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::get<int64_t>(rows.back().arguments.at(1)), r.done);
    EXPECT_EQ(std::get<int64_t>(rows.back().arguments.at(2)), 100);
  }
  EXPECT_EQ(table->free_reach_work(reach(), work), 0);
}

}  // namespace
