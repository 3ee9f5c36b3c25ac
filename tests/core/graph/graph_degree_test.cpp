/*
 * Checks in- and out-degree counting against networkx figures for a real network and against small
 * graphs worked out by hand. Each test builds a graph of a given type, presets the result arrays
 * with a value no degree can take, calls Graph_InDegrees and Graph_OutDegrees, and compares the
 * arrays, so a skipped or stray write shows up as well as a wrong count. Type 0 gives the same
 * figure for in and out, while types 1 and 2 count by link direction.
 */
#include <vector>

#include "core/containers/attr_layout.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_degree.h"
#include "tests/support/graph_fixture.h"

namespace {

using GraphDegreeTest = GraphTest;
using testhost::BuildCode;

// Zachary's karate club by networkx 2.8, from
//   python3 tests/reference/graph_degree_reference.py data/karate.txt
// "Extra" adds self-links at 0 and 33, a second 0-1 link and a reverse 1 -> 0
// link (parallel links allowed). networkx counts an undirected self-link twice
// (kExtraNetworkxDegree); the graph lists it once, so kExtraDegree is
// networkx's figure less the node's self-links. Directed self-links count one
// in and one out in both.
const std::vector<int32_t> kKarateDegree = {16, 9, 10, 6, 3, 4, 4, 4, 5, 2, 3, 1, 2, 5, 2, 2, 2, 2, 2, 3, 2, 2, 2, 5, 3, 3, 2, 4, 3, 4, 4, 6, 12, 17};
// In and out split the undirected degree: node 1 has 1 in and 8 out, which make its 9 above, and
// the in-degrees add up to the 78 links.
const std::vector<int32_t> kKarateIn = {0, 1, 2, 3, 1, 1, 3, 4, 2, 1, 3, 1, 2, 4, 0, 0, 2, 2, 0, 2, 0, 2, 0, 0, 0, 2, 0, 3, 1, 2, 2, 4, 11, 17};
const std::vector<int32_t> kKarateOut = {16, 8, 8, 3, 2, 3, 1, 0, 3, 1, 0, 0, 0, 1, 2, 2, 0, 0, 2, 1, 2, 0, 2, 5, 3, 1, 2, 1, 2, 2, 2, 2, 1, 0};
const std::vector<int32_t> kExtraNetworkxDegree = {20, 11, 10, 6, 3, 4, 4, 4, 5, 2, 3, 1, 2, 5, 2, 2, 2, 2, 2, 3, 2, 2, 2, 5, 3, 3, 2, 4, 3, 4, 4, 6, 12, 19};
const std::vector<int32_t> kExtraDegree = {19, 11, 10, 6, 3, 4, 4, 4, 5, 2, 3, 1, 2, 5, 2, 2, 2, 2, 2, 3, 2, 2, 2, 5, 3, 3, 2, 4, 3, 4, 4, 6, 12, 18};
// The extras give node 0 two more in (its self-link and 1 -> 0) and two more out (its self-link
// and the second 0 -> 1), so 0 and 16 become 2 and 18.
const std::vector<int32_t> kExtraIn = {2, 2, 2, 3, 1, 1, 3, 4, 2, 1, 3, 1, 2, 4, 0, 0, 2, 2, 0, 2, 0, 2, 0, 0, 0, 2, 0, 3, 1, 2, 2, 4, 11, 18};
const std::vector<int32_t> kExtraOut = {18, 9, 8, 3, 2, 3, 1, 0, 3, 1, 0, 0, 0, 1, 2, 2, 0, 0, 2, 1, 2, 0, 2, 5, 3, 1, 2, 1, 2, 2, 2, 2, 1, 1};

std::vector<int32_t> all_nodes(int32_t n) {
  std::vector<int32_t> list(n);
  for (int32_t i = 0; i < n; ++i) list[i] = i;
  return list;
}

TEST_F(GraphDegreeTest, KarateClubDegreesAgreeWithNetworkx) {
  testhost::EdgeList karate;
  std::string error;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &karate, &error)) << error;
  ASSERT_EQ(karate.node_count, 34);
  ASSERT_EQ(karate.from.size(), 78u);
  testhost::EdgeList extra = karate;
  for (auto [from, to] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {33, 33}, {0, 1}, {1, 0}}) {
    extra.from.push_back(from);
    extra.to.push_back(to);
  }
  EXPECT_EQ(kExtraNetworkxDegree[0] - kExtraDegree[0], 1) << "networkx counts the self-link at 0 twice";

  struct Case {
    const char* name;
    const testhost::EdgeList* edges;
    int32_t type;
    int64_t links;
    const std::vector<int32_t>* in;
    const std::vector<int32_t>* out;
  };
  const Case cases[] = {
      {"club, type 0", &karate, 0, 78, &kKarateDegree, &kKarateDegree},
      {"club, type 1", &karate, 1, 78, &kKarateIn, &kKarateOut},
      {"club, type 2", &karate, 2, 78, &kKarateIn, &kKarateOut},
      {"club and extras, type 0", &extra, 0, 82, &kExtraDegree, &kExtraDegree},
      {"club and extras, type 1", &extra, 1, 82, &kExtraIn, &kExtraOut},
      {"club and extras, type 2", &extra, 2, 82, &kExtraIn, &kExtraOut},
  };
  const std::vector<int32_t> list = all_nodes(34);
  for (const Case& c : cases) {
    int32_t status = -1;
    // Parallel links must be allowed, or the second 0-1 link and, on types 0 and 2, the reverse
    // one would be refused and the count would stay below 82.
    testhost::GraphHandle graph(
        testhost::build_graph(&settings, *c.edges, {{kBuildGraphType, c.type}, {kBuildParallelLinks, 1}}, &status));
    ASSERT_EQ(status, kStatusOk) << c.name;
    EXPECT_EQ(Graph_LinkCount(graph.get()), c.links) << c.name;
    std::vector<int32_t> in(34, -1), listed_in(34, -1), out(34, -1);
    // A null list with count 0 still asks for the in-degrees of all nodes, so it has to match the
    // listed call that follows.
    Graph_InDegrees(graph.get(), in.data(), 0, nullptr);
    Graph_InDegrees(graph.get(), listed_in.data(), 34, list.data());
    Graph_OutDegrees(graph.get(), out.data(), 34, list.data());
    EXPECT_EQ(in, *c.in) << c.name;
    EXPECT_EQ(listed_in, *c.in) << c.name;
    EXPECT_EQ(out, *c.out) << c.name;
  }
}

// A self-link adds one to its node, not two. On type 0 the links 0-1, 1-0 and 1-1 give node 1
// three entries and node 0 two; on types 1 and 2 node 1 has one in from node 0 and one from
// itself.
TEST_F(GraphDegreeTest, SelfLinksAndParallelLinksCountOncePerEntry) {
  struct Case {
    const char* name;
    int32_t type;
    Links links;
    std::vector<int32_t> in, out;
  };
  const Case cases[] = {
      {"type 2, reverse pair and self-link", 2, {{0, 1}, {1, 0}, {1, 1}}, {1, 2}, {1, 2}},
      {"type 1, reverse pair and self-link", 1, {{0, 1}, {1, 0}, {1, 1}}, {1, 2}, {1, 2}},
      {"type 0, reverse pair and self-link", 0, {{0, 1}, {1, 0}, {1, 1}}, {2, 3}, {2, 3}},
      {"type 0, self-link alone", 0, {{0, 0}}, {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    auto graph = build(2, c.links, {{kBuildGraphType, c.type}, {kBuildParallelLinks, 1}});
    std::vector<int32_t> in(2, -1), out(2, -1);
    const int32_t list[] = {0, 1};
    Graph_InDegrees(graph.get(), in.data(), 2, list);
    Graph_OutDegrees(graph.get(), out.data(), 2, list);
    EXPECT_EQ(in, c.in) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// Negative, so it cannot be mistaken for a degree; an entry that still holds it was not written.
constexpr int32_t kUntouched = -77;

// The list may name nodes the graph lacks, and the array may be shorter than the node count, so
// where a call writes matters as much as what. Type 1 in-degrees fill one entry per node and need
// room for all six; the other calls write only at valid listed indexes.
TEST_F(GraphDegreeTest, ListedDegreesStayInsideTheCallersArray) {
  // A star into node 2 plus 4 -> 5 on six nodes.
  const Links links = {{0, 2}, {1, 2}, {3, 2}, {4, 5}, {5, 3}};
  struct Case {
    const char* name;
    int32_t type;
    std::vector<int32_t> list;
    std::vector<int32_t> in;  // the caller's array, then a guard
  };
  const Case cases[] = {
      // One pass over the links counts every node's in-degree, whatever the list names.
      {"type 1, two nodes", 1, {1, 3}, {0, 0, 3, 1, 0, 1, kUntouched}},
      {"type 1, out-of-range indexes skipped", 1, {-1, 2, 6, 100}, {0, 0, 3, 1, 0, 1, kUntouched}},
      {"type 1, nothing valid listed", 1, {6, -1}, {0, 0, 3, 1, 0, 1, kUntouched}},
      // Elsewhere the listed entries only: the array needs the largest valid listed index + 1.
      {"type 2, listed only", 2, {1, 3}, {kUntouched, 0, kUntouched, 1, kUntouched}},
      {"type 0, out-of-range indexes skipped", 0, {6, 2, -3}, {kUntouched, kUntouched, 3, kUntouched}},
  };
  for (const Case& c : cases) {
    auto graph = build(6, links, {{kBuildGraphType, c.type}});
    // Sized from the expectation: for type 2 and the list {1, 3} that is four entries and a guard,
    // so a write for node 4 would hit the guard.
    std::vector<int32_t> in(c.in.size(), kUntouched);
    Graph_InDegrees(graph.get(), in.data(), static_cast<int32_t>(c.list.size()), c.list.data());
    EXPECT_EQ(in, c.in) << c.name;
    std::vector<int32_t> out(c.in.size(), kUntouched);
    Graph_OutDegrees(graph.get(), out.data(), static_cast<int32_t>(c.list.size()), c.list.data());
    // Out-degrees keep to the listed entries on type 1 too, unlike the in-degrees; only the
    // unlisted entries are checked here.
    for (size_t v = 0; v < out.size(); ++v) {
      const bool listed = std::find(c.list.begin(), c.list.end(), static_cast<int32_t>(v)) != c.list.end();
      if (!listed) {
        EXPECT_EQ(out[v], kUntouched) << c.name << ", node " << v;
      }
    }
  }
  auto graph = build(6, links);
  std::vector<int32_t> out(6, kUntouched);
  Graph_OutDegrees(graph.get(), out.data(), 6, nullptr);
  EXPECT_EQ(out, std::vector<int32_t>(6, kUntouched)) << "out-degrees need a list";
}

// The graph is built as type 1, whose adjacency holds out-links only, and its type is overwritten
// afterwards. In-degrees then fall back to the adjacency length: node 0 reads 2 for its two
// out-links, where counting as type 1 would give {0, 1, 1, 1}.
TEST_F(GraphDegreeTest, AGraphOfAnUnknownTypeStillGetsEveryDegree) {
  auto graph = build(4, {{0, 1}, {0, 2}, {3, 3}}, {{kBuildGraphType, 1}});
  // A host may hand in a graph whose type attribute holds anything.
  auto* type = static_cast<int32_t*>(AttrLayout_Slot(graph->graph_layout, graph->graph_row, kGraphAttrType));
  *type = 7;
  ASSERT_EQ(Graph_GetType(graph.get()), 7);
  std::vector<int32_t> in(4, kUntouched), out(4, kUntouched);
  const int32_t list[] = {0, 1, 2, 3};
  Graph_InDegrees(graph.get(), in.data(), 0, nullptr);
  Graph_OutDegrees(graph.get(), out.data(), 4, list);
  EXPECT_EQ(in, (std::vector<int32_t>{2, 0, 0, 1})) << "the adjacency lengths";
  EXPECT_EQ(out, (std::vector<int32_t>{2, 0, 0, 1}));
}

}  // namespace
