// Centrality by group (entry slot 44) on tables whose groups differ in size,
// so that one group state, made for the largest group of a worker or of the
// calling thread, serves smaller groups after others: every group's results
// equal slot 43's on the group's own subgraph, measure by measure, on one
// and on four threads, weighted and unweighted, undirected and directed;
// and the first tables a user tried, Les Miserables against networkx.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/graph/graph_build_options.h"
#include "core/link_table/group_subgraph.h"
#include "tests/reference/betweenness_expected.h"
#include "tests/reference/centrality_group_sizes_expected.h"
#include "tests/reference/centrality_groups_expected.h"
#include "tests/support/centrality_slot_fixture.h"
#include "tests/support/host_link_table.h"

namespace {

using SizedLabels = std::vector<int32_t>;
using ArraysByCode = std::map<int32_t, std::vector<double>>;

// Every per-node array that a run by group merges, by code.
const std::vector<int32_t> kMergedIntCodes = {920, 921};
const std::vector<int32_t> kMergedDoubleCodes = {1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108,
                                                 1109, 1112, 1113, 1114, 1115, 1116, 1117, 1118, 1119,
                                                 1120, 1121, 1122};

// Every measure of the graph type, with the selector value given (2
// unweighted, 3 both weightings).
CentralityOptionValues every_measure(int32_t type, int32_t selector) {
  CentralityOptionValues chosen = {{200, selector}, {202, selector}, {203, selector}, {204, selector},
                                   {207, selector}, {208, selector}, {209, 1},        {100, 0}};
  if (type == 1) {
    chosen.insert(chosen.end(), {{201, 3}, {205, selector}, {206, selector}});
  } else {
    chosen.push_back({201, 2});
  }
  return chosen;
}

// A table of groups of the sizes given, in that order: each group a ring
// (one link for two nodes) with a chord from every other node two steps on,
// links with fractional weights, and a link from each group to the next
// that no subgraph holds. Directed rings also carry a chord back, so that
// every group of three or more nodes has cycles of coprime lengths.
struct SizedGroups {
  int32_t node_count = 0;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<double> weights, node_weights;
  SizedLabels labels;
};

SizedGroups sized_groups(const std::vector<int32_t>& sizes, int32_t type) {
  SizedGroups made;
  auto link = [&](int32_t a, int32_t b) {
    made.links.emplace_back(a, b);
    made.weights.push_back(1.0 + 0.25 * ((7 * a + 3 * b) % 5));
  };
  for (size_t g = 0; g < sizes.size(); ++g) {
    const int32_t first = made.node_count;
    const int32_t size = sizes[g];
    for (int32_t k = 0; k < size; ++k) made.labels.push_back(static_cast<int32_t>(g));
    made.node_count += size;
    for (int32_t k = 0; k + 1 < size; ++k) link(first + k, first + k + 1);
    if (size > 2) link(first + size - 1, first);
    for (int32_t k = 0; k + 2 < size; k += 2) link(first + k, first + k + 2);
    if (type == 1 && size > 2) link(first + 2, first + 1);
    if (g + 1 < sizes.size()) link(first, first + size);
  }
  for (int32_t v = 0; v < made.node_count; ++v) made.node_weights.push_back(1.0 + 0.5 * (v % 3));
  return made;
}

// The karate club in groups of 17 (one club), 12, 3 and 2 nodes (the
// other club's members in node order).
SizedLabels karate_in_four_groups() {
  SizedLabels labels;
  int32_t seen = 0;
  for (int32_t club : kKarateClubLabels) {
    if (club == 1) {
      labels.push_back(0);
      continue;
    }
    labels.push_back(seen < 12 ? 1 : seen < 15 ? 2 : 3);
    ++seen;
  }
  return labels;
}

class CentralityGroupSizes : public CentralitySlotTest {
 protected:
  void SetUp() override {
    CentralitySlotTest::SetUp();
    int32_t status = -1;
    build = GraphBuildOptions_Create(&settings, &status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    GraphBuildOptions_Free(build);
    EXPECT_EQ(host.running_threads(), 0) << "a worker thread is still running";
    CentralitySlotTest::TearDown();
  }

  // Only the measures given.
  void select_measures(const CentralityOptionValues& chosen) {
    for (int32_t code = 200; code <= 209; ++code) select({{code, 0}});
    select(chosen);
  }
  // The subgraphs of the type, with path lengths and link serials of both
  // weightings and the table's weights when it has them.
  void build_for(int32_t type, const HostTable& t) {
    GraphBuildOptions_Reset(build);
    build->graph_type = type;
    build->centr_path_request = 3;
    build->centr_link_request_a = 3;
    build->link_weight = t.table.link_weight != nullptr ? 1 : 0;
    build->node_weight = t.table.node_weight != nullptr ? 1 : 0;
  }
  // The first n entries of every merged array of the last run; null arrays read empty.
  ArraysByCode results(int32_t n) {
    ArraysByCode arrays;
    int32_t rc = -1;
    for (int32_t code : kMergedIntCodes) {
      const int32_t* values = table->get_centrality_int_array(instance, code, &rc);
      EXPECT_EQ(rc, 0);
      arrays[code] = values == nullptr ? std::vector<double>() : std::vector<double>(values, values + n);
    }
    for (int32_t code : kMergedDoubleCodes) {
      const double* values = table->get_centrality_array(instance, code, &rc);
      EXPECT_EQ(rc, 0);
      arrays[code] = values == nullptr ? std::vector<double>() : std::vector<double>(values, values + n);
    }
    return arrays;
  }

  // Slot 44 on the table with the threads and threshold given; then, group
  // by group, slot 43 on the group's own subgraph with the threads its
  // group had (the run's for a group above the threshold, else one), whose
  // every array must equal the merged one at the group's nodes: to the bit
  // on one thread, where the sums of several threads may come in another
  // order to the last bits. Returns the merged arrays.
  ArraysByCode expect_groups_as_on_their_own(const HostTable& t, const SizedLabels& labels, int32_t threads,
                                             int32_t threshold) {
    select({{108, threads}, {110, threshold}});
    const int32_t n = t.table.node_count;
    EXPECT_EQ(table->run_centrality_by_group(instance, const_cast<GraphLinkTable*>(&t.table), build, labels.data()),
              0);
    EXPECT_EQ(status(), 0);
    const ArraysByCode together = results(n);
    std::map<int32_t, int32_t> sizes;
    for (int32_t label : labels) ++sizes[label];
    std::vector<int32_t> new_index(static_cast<size_t>(n));
    for (const auto& [group, size] : sizes) {
      SCOPED_TRACE("group " + std::to_string(group) + " of " + std::to_string(size) + " nodes");
      int32_t rc = -1;
      testhost::GraphHandle subgraph(
          GraphGroups_SubgraphByLabel(&settings, &t.table, labels.data(), group, new_index.data(), build, &rc));
      EXPECT_EQ(rc, 0);
      if (subgraph == nullptr) continue;
      const int32_t own_threads = size > threshold ? threads : 1;
      select({{108, own_threads}});
      EXPECT_EQ(table->run_centrality(instance, subgraph.get(), build, 0, nullptr), 0);
      EXPECT_EQ(status(), 0);
      for (const auto& [code, alone] : results(size)) {
        const std::vector<double>& merged = together.at(code);
        EXPECT_EQ(merged.empty(), alone.empty()) << "code " << code;
        if (merged.empty() || alone.empty()) continue;
        for (int32_t k = 0; k < size; ++k) {
          const int32_t i = GraphNode_GetInt(Graph_GetNode(subgraph.get(), k), subgraph.get(), kNodeAttrIndex, -1);
          if (own_threads == 1) {
            EXPECT_EQ(bits_of(merged[i]), bits_of(alone[k])) << "code " << code << ", node " << i << ": "
                                                             << merged[i] << " against " << alone[k];
          } else {
            EXPECT_NEAR(merged[i], alone[k], 1e-12 * std::max(1.0, std::fabs(alone[k])))
                << "code " << code << ", node " << i;
          }
        }
      }
    }
    return together;
  }

  GraphBuildOptions* build = nullptr;
};

TEST_F(CentralityGroupSizes, EveryGroupHasItsOwnResultsWhateverRanBeforeItInTheState) {
  struct Layout {
    const char* name;
    std::vector<int32_t> sizes;
    int32_t threshold;
  };
  // Groups are dealt in ascending size, round robin: on four threads the
  // second layout gives every worker two groups of different sizes.
  const std::vector<Layout> layouts = {
      {"a 3-node and a 2-node group", {3, 2}, 10000},
      {"groups of 2 to 5 nodes on the workers", {2, 3, 2, 4, 3, 5, 2, 4}, 10000},
      {"small groups on the workers, groups of 14 and 9 on the calling thread", {2, 3, 2, 4, 3, 5, 2, 4, 14, 9}, 5},
  };
  for (const Layout& layout : layouts) {
    for (int32_t type : {0, 1}) {
      const SizedGroups groups = sized_groups(layout.sizes, type);
      for (bool weighted : {false, true}) {
        const HostTable t(groups.node_count, groups.links, weighted ? groups.weights : std::vector<double>(),
                          weighted ? groups.node_weights : std::vector<double>());
        build_for(type, t);
        select_measures(every_measure(type, weighted ? 3 : 2));
        for (int32_t threads : {1, 4}) {
          SCOPED_TRACE(std::string(layout.name) + ", type " + std::to_string(type) +
                       (weighted ? ", weighted, " : ", unweighted, ") + std::to_string(threads) + " threads");
          expect_groups_as_on_their_own(t, groups.labels, threads, layout.threshold);
        }
      }
    }
  }
}

TEST_F(CentralityGroupSizes, TheTablesAUserTriedFirst) {
  std::vector<std::pair<int32_t, int32_t>> karate_links;
  const testhost::EdgeList karate = karate_edges();
  for (size_t k = 0; k < karate.from.size(); ++k) karate_links.emplace_back(karate.from[k], karate.to[k]);
  std::vector<std::pair<int32_t, int32_t>> les_links;
  for (size_t k = 0; k < kLesMiserablesFrom.size(); ++k)
    les_links.emplace_back(kLesMiserablesFrom[k], kLesMiserablesTo[k]);
  struct Case {
    const char* name;
    int32_t node_count;
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<double> weights;
    SizedLabels labels;
    CentralityOptionValues chosen;
    int32_t threads, threshold;
    ArraysByCode expected;  // the values a reference gives, where one was taken
  };
  const std::vector<Case> cases = {
      // networkx: 1 for both ends of the one link, 0 for the lone node.
      {"one link among three nodes, closeness alone", 3, {{1, 2}}, {}, {0, 1, 1}, {{202, 2}}, 1, 10000,
       {{1103, {0.0, 1.0, 1.0}}}},
      {"one link among three nodes, betweenness alone", 3, {{1, 2}}, {}, {0, 1, 1}, {{203, 2}}, 1, 10000,
       {{1109, {0.0, 0.0, 0.0}}}},
      {"groups of 2 and 3 nodes one after the other on the calling thread", 5, {{0, 1}, {2, 3}, {3, 4}}, {},
       {0, 0, 1, 1, 1}, every_measure(0, 2), 1, 1, {}},
      {"the karate club in groups of 2, 3, 12 and 17 nodes, threshold 5", karate.node_count, karate_links, {},
       karate_in_four_groups(), every_measure(0, 2), 1, 5, {}},
      {"Les Miserables in groups of 6, 10, 11, 17 and 33 nodes on 4 threads", kLesMiserablesNodes, les_links,
       kLesMiserablesWeights, kLesMiserablesGroupLabels, every_measure(0, 3), 4, 10000,
       {{1102, kLesMiserablesGroupClosenessWeighted},
        {1103, kLesMiserablesGroupCloseness},
        {1108, kLesMiserablesGroupBetweennessWeighted},
        {1109, kLesMiserablesGroupBetweenness}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostTable t(c.node_count, c.links, c.weights);
    build_for(0, t);
    select_measures(c.chosen);
    const ArraysByCode merged = expect_groups_as_on_their_own(t, c.labels, c.threads, c.threshold);
    for (const auto& [code, values] : c.expected) expect_near(merged.at(code), values, 1e-12, std::to_string(code));
  }
}

}  // namespace
