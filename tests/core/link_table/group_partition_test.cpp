/*
 * Tests splitting a host link table into groups by node label, then building a graph out of one
 * group. The partition yields label and size pairs sorted by size, node and link lists per group,
 * and a view, which is either all the pairs or a filtered copy narrowed by a minimum size or a
 * selection. The second fixture feeds those lists to GraphGroups_Subgraph and compares the graph
 * with the one GraphGroups_SubgraphByLabel builds from the labels alone. Bad indexes and failed
 * allocations must give null and an error status.
 */
#include "core/link_table/group_partition.h"

#include <algorithm>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/util/array_sort.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/group_size_histogram.h"
#include "core/link_table/group_subgraph.h"
#include "core/util/int_pair.h"
#include "core/containers/int_vector.h"
#include "core/link_table/link_table.h"
#include "core/settings/separator_report.h"
#include "tests/support/graph_equality.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/host_link_table.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> pairs_of(const IntPair* pairs, int32_t count) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < count; ++i) out.emplace_back(pairs[i].first, pairs[i].second);
  return out;
}

// A missing list reads as empty, so a test that cares about the difference has to check the
// pointer itself.
std::vector<int32_t> items_of(const IntVector* list) {
  if (list == nullptr) return {};
  return {list->items, list->items + list->count};
}

// "level code: args" per report, doubles as %g, texts as their length.
std::vector<std::string> rendered(const std::vector<testhost::RecordedReport>& reports) {
  std::vector<std::string> out;
  for (const auto& r : reports) {
    std::ostringstream line;
    line << r.level << " " << std::hex << r.code << std::dec << ":";
    for (const auto& a : r.arguments) {
      if (const auto* i = std::get_if<int64_t>(&a)) line << " " << *i;
      if (const auto* d = std::get_if<double>(&a)) line << " " << *d << "%";
      if (const auto* s = std::get_if<std::u16string>(&a)) line << " [" << s->size() << "]";
    }
    out.push_back(line.str());
  }
  return out;
}

class GroupPartitionTest : public GraphTest {
 protected:
  // The caller frees the result. A null selection means that the view is not narrowed by position.
  // Success is expected here unless status_out is passed, in which case the caller judges the
  // status and may get null.
  GroupPartition* partition(const HostTable& t, const std::vector<int32_t>& labels, int32_t print_level = 0,
                            int32_t minimum_size = 0, const std::vector<int32_t>* selection = nullptr,
                            int32_t* status_out = nullptr) {
    int32_t status = -1;
    GroupPartition* p = GraphGroups_Partition(&settings, print_level, &t.table, labels.data(), minimum_size,
                                              selection != nullptr ? static_cast<int32_t>(selection->size()) : 0,
                                              selection != nullptr ? selection->data() : nullptr, &status);
    if (status_out != nullptr) {
      *status_out = status;
    } else {
      EXPECT_EQ(status, kStatusOk);
      EXPECT_NE(p, nullptr);
    }
    return p;
  }
};

const std::string kSeparator = "2 82fff002: [14]";  // line width 20

// Links 0 and 3 lie in group 0, link 2 is a self-link in group 1, and link 1 crosses and appears
// in no list. Pairs come smallest first, so group 1 with one node precedes group 0 with two. With
// neither minimum nor selection there is no filtered copy, and the view is the pairs array itself.
TEST_F(GroupPartitionTest, ThreeNodesTwoGroups) {
  GraphExtSettings_SetLineSize(&settings, 20);
  HostTable t(3, {{0, 1}, {1, 2}, {2, 2}, {1, 0}});
  GroupPartition* p = partition(t, {0, 0, 1}, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->settings, &settings);
  EXPECT_EQ(p->group_count, 2);
  EXPECT_EQ(pairs_of(p->pairs, 2), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {0, 2}}));
  EXPECT_EQ(p->filtered, nullptr);
  EXPECT_EQ(p->view, p->pairs);
  EXPECT_EQ(p->view_count, 2);
  EXPECT_EQ(items_of(p->node_lists[0]), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(items_of(p->node_lists[1]), (std::vector<int32_t>{2}));
  EXPECT_EQ(items_of(p->link_lists[0]), (std::vector<int32_t>{0, 3})) << "link 1 joins the groups";
  EXPECT_EQ(items_of(p->link_lists[1]), (std::vector<int32_t>{2})) << "a self-link stays inside";
  EXPECT_EQ(rendered(handler.reports()),
            (std::vector<std::string>{"2 82fff2bd: 2", "101 82fff2be: 2 0 2 100%", kSeparator}));
  GraphGroups_Free(p);
}

// Both bounds of a class belong to it. Sizes 0, 1 and 2 put three of the 15 groups, or 20%, in the
// first class; the others get two each. Size 1 comes last in the array, so the count must not
// depend on sorted input.
TEST_F(GroupPartitionTest, HistogramClassesAndTheirBounds) {
  // Sizes at both edges of every class.
  const IntPair pairs[] = {{0, 0},      {1, 2},       {2, 3},       {3, 10},          {4, 11},
                           {5, 100},    {6, 101},     {7, 1000},    {8, 1001},        {9, 10000},
                           {10, 10001}, {11, 100000}, {12, 100001}, {13, 2147483647}, {14, 1}};
  GroupSizes_ReportHistogram(&settings, pairs, 15);
  auto rows = rendered(handler.reports());
  std::ostringstream two, three;
  // Streamed the same way as in rendered, so that 13.3333 is rounded alike on both sides.
  two << 2 * 100.0 / 15 << "%";
  three << 3 * 100.0 / 15 << "%";
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "2 82fff2bd: 15", "101 82fff2be: 3 0 2 " + three.str(), "101 82fff2be: 2 3 10 " + two.str(),
                      "101 82fff2be: 2 11 100 " + two.str(), "101 82fff2be: 2 101 1000 " + two.str(),
                      "101 82fff2be: 2 1001 10000 " + two.str(), "101 82fff2be: 2 10001 100000 " + two.str(),
                      "101 82fff2be: 2 100001 2147483647 " + two.str()}));
}

// The minimum is exclusive: with 1, the groups of sizes 1, 1, 2 and 3 keep only those of 2 and 3
// nodes. The reports give the histogram of all groups, the number dropped, and the histogram of
// those kept, 50% in each of two classes. With minimum 3 even the group of three goes, so the
// dropped count is 4.
TEST_F(GroupPartitionTest, MinimumSizeDropsSmallGroupsAndReportsThem) {
  GraphExtSettings_SetLineSize(&settings, 20);
  HostTable t(7, {});
  GroupPartition* p = partition(t, {0, 1, 1, 2, 3, 3, 3}, 2, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pairs_of(p->filtered, p->filtered_count), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 3}}));
  EXPECT_EQ(p->view, p->filtered);
  EXPECT_EQ(p->view_count, 2);
  EXPECT_EQ(rendered(handler.reports()),
            (std::vector<std::string>{"2 82fff2bd: 4", "101 82fff2be: 3 0 2 75%", "101 82fff2be: 1 3 10 25%",
                                      kSeparator, "2 82fff2bf: 2", kSeparator, "2 82fff2bd: 2",
                                      "101 82fff2be: 1 0 2 50%", "101 82fff2be: 1 3 10 50%", kSeparator}));
  GraphGroups_Free(p);

  // Nothing kept: no histogram of kept groups and no closing separator.
  handler.clear();
  p = partition(t, {0, 1, 1, 2, 3, 3, 3}, 2, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->view_count, 0);
  EXPECT_EQ(rendered(handler.reports()),
            (std::vector<std::string>{"2 82fff2bd: 4", "101 82fff2be: 3 0 2 75%", "101 82fff2be: 1 3 10 25%",
                                      kSeparator, "2 82fff2bf: 4", kSeparator}));
  GraphGroups_Free(p);

  // Below print level 2, or without a line width, the partition is quiet or has no separators.
  handler.clear();
  GraphGroups_Free(partition(t, {0, 1, 1, 2, 3, 3, 3}, 1, 1));
  EXPECT_TRUE(handler.reports().empty());
  GraphExtSettings_SetLineSize(&settings, 0);
  GraphGroups_Free(partition(t, {0, 1, 1, 2, 3, 3, 3}, 2, 3));
  EXPECT_EQ(rendered(handler.reports()), (std::vector<std::string>{"2 82fff2bd: 4", "101 82fff2be: 3 0 2 75%",
                                                                   "101 82fff2be: 1 3 10 25%", "2 82fff2bf: 4"}));
}

// Groups of equal size come in whatever order Array_Sort leaves them, and callers see that order
// through the pairs, so a different sort would change results even with the sizes right.
TEST_F(GroupPartitionTest, SizeOrderIsTheSortsOrder) {
  // Few groups: the insertion range keeps ties in label order.
  HostTable small(6, {});
  GroupPartition* p = partition(small, {0, 0, 1, 2, 2, 3});
  EXPECT_EQ(pairs_of(p->pairs, 4), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 1}, {0, 2}, {2, 2}}));
  GraphGroups_Free(p);

  // Many groups with many ties: exactly the order Array_Sort leaves, which here is not the stable one.
  std::vector<int32_t> labels;
  std::vector<IntPair> unsorted;
  for (int32_t g = 0; g < 45; ++g) {
    // Sizes cycle through 4, 3, 2, 1, which gives 45 groups only four sizes and hence many ties.
    const int32_t size = 1 + (g * 7 + 3) % 4;
    unsorted.push_back({g, size});
    labels.insert(labels.end(), size, g);
  }
  std::vector<IntPair> expected = unsorted;
  Array_Sort(expected.data(), static_cast<int64_t>(expected.size()), sizeof(IntPair), IntPair_CompareSecond);
  std::vector<IntPair> stable = unsorted;
  std::stable_sort(stable.begin(), stable.end(),
                   [](const IntPair& a, const IntPair& b) { return a.second < b.second; });
  // If both sorts gave the same order here, the check below would also pass for a stable sort and
  // prove nothing.
  ASSERT_NE(pairs_of(expected.data(), 45), pairs_of(stable.data(), 45)) << "the fixture must tell the sorts apart";
  HostTable big(static_cast<int32_t>(labels.size()), {});
  p = partition(big, labels);
  EXPECT_EQ(pairs_of(p->pairs, p->group_count), pairs_of(expected.data(), 45));
  GraphGroups_Free(p);
}

TEST_F(GroupPartitionTest, LinkListsGrowPastTheirFirstRoom) {
  // 300 links inside a group of two nodes: past twice the node count and past 200.
  std::vector<std::pair<int32_t, int32_t>> links;
  // Links 0, 3, 6 and so on join nodes 0 and 2 in group 0, and the rest are self-links of node 1
  // in group 1: 100 and 200 entries.
  for (int32_t k = 0; k < 300; ++k) links.push_back(k % 3 == 0 ? std::make_pair(0, 2) : std::make_pair(1, 1));
  HostTable t(3, links);
  GroupPartition* p = partition(t, {0, 1, 0});
  std::vector<int32_t> expected0, expected1;
  for (int32_t k = 0; k < 300; ++k) (k % 3 == 0 ? expected0 : expected1).push_back(k);
  EXPECT_EQ(items_of(p->link_lists[0]), expected0);
  EXPECT_EQ(items_of(p->link_lists[1]), expected1);
  GraphGroups_Free(p);
}

// A selection holds positions in the size-sorted pairs, not labels, and without a minimum the view
// follows its order: {3, 2, 1, 0} turns the pairs round.
TEST_F(GroupPartitionTest, SelectionsReadSortedPositions) {
  HostTable t(7, {});
  const std::vector<int32_t> labels = {0, 1, 1, 2, 3, 3, 3};  // sorted: (0,1) (2,1) (1,2) (3,3)
  const std::vector<int32_t> reversed = {3, 2, 1, 0};
  GroupPartition* p = partition(t, labels, 0, 0, &reversed);
  EXPECT_EQ(pairs_of(p->view, p->view_count),
            (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {1, 2}, {2, 1}, {0, 1}}));
  EXPECT_EQ(p->view, p->filtered);
  GraphGroups_Free(p);

  // With a minimum as well, both conditions must hold. Position 3 is group 3 with three nodes and
  // stays; position 0 is group 0 with one node, which is not above the minimum of 1.
  const std::vector<int32_t> first_and_last = {3, 0};
  p = partition(t, labels, 0, 1, &first_and_last);
  EXPECT_EQ(pairs_of(p->view, p->view_count), (std::vector<std::pair<int32_t, int32_t>>{{3, 3}}))
      << "position 0 is marked but too small; positions 1 and 2 are not marked";
  GraphGroups_Free(p);

  // A selection of no groups selects nothing.
  const int32_t unused = 0;
  int32_t status = -1;
  // Called without the helper, because data() of an empty vector may be null, and a null selection
  // leaves all groups in view. A real pointer with count 0 narrows the view to nothing, while
  // group_count still says 4.
  p = GraphGroups_Partition(&settings, 0, &t.table, labels.data(), 0, 0, &unused, &status);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->view_count, 0);
  EXPECT_EQ(p->group_count, 4);
  GraphGroups_Free(p);
}

// No node has label 1, yet the count is the largest label + 1 = 3. The unused group's pair is {0,
// 0}, not {1, 0}, so its first number repeats label 0 and only the size of 0 tells the two apart.
TEST_F(GroupPartitionTest, LabelsNoNodeCarriesLeaveZeroPairsWithoutLists) {
  HostTable t(3, {{0, 1}, {1, 2}});
  GroupPartition* p = partition(t, {2, 2, 0});
  ASSERT_EQ(p->group_count, 3);
  EXPECT_EQ(pairs_of(p->pairs, 3), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {2, 2}}));
  EXPECT_EQ(p->node_lists[1], nullptr);
  EXPECT_EQ(p->link_lists[1], nullptr);
  EXPECT_EQ(items_of(p->node_lists[0]), (std::vector<int32_t>{2}));
  EXPECT_EQ(items_of(p->link_lists[2]), (std::vector<int32_t>{0}));
  GraphGroups_Free(p);

  // Labels past the node count: G is still the largest + 1.
  HostTable two(2, {{0, 1}});
  p = partition(two, {0, 2}, 0, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->group_count, 3);
  EXPECT_EQ(p->view_count, 3);
  EXPECT_EQ(pairs_of(p->view, 3), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {2, 1}}));
  EXPECT_EQ(p->node_lists[1], nullptr);
  EXPECT_EQ(items_of(p->node_lists[2]), (std::vector<int32_t>{1}));
  // The link 0-1 crosses from group 0 to group 2, so group 0 has a node but no links.
  EXPECT_EQ(items_of(p->link_lists[0]), (std::vector<int32_t>{}));
  GraphGroups_Free(p);
  // Both nodes carry label 262143, the highest allowed for so small a table. The 262143 unused
  // groups have size 0, and the minimum of 1 drops them from the view, leaving one pair.
  p = partition(two, {(1 << 18) - 1, (1 << 18) - 1}, 0, 1);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->group_count, 1 << 18);
  EXPECT_EQ(pairs_of(p->view, p->view_count), (std::vector<std::pair<int32_t, int32_t>>{{(1 << 18) - 1, 2}}));
  EXPECT_EQ(items_of(p->link_lists[(1 << 18) - 1]), (std::vector<int32_t>{0}));
  GraphGroups_Free(p);

  HostTable empty(0, {});
  // Having no nodes is not an error: the partition exists and holds no groups.
  p = partition(empty, {});
  EXPECT_EQ(p->group_count, 0);
  EXPECT_EQ(p->view_count, 0);
  GraphGroups_Free(p);
  GraphGroups_Free(nullptr);
}

// Labels, link ends and selected positions come from the host and serve as indexes, so one out of
// range must be refused, with nothing left allocated. Two groups, for instance, allow positions 0
// and 1, and a selection of {0, 2} fails.
TEST_F(GroupPartitionTest, HostIndexesAreChecked) {
  struct Case {
    const char* name;
    int32_t n;
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<int32_t> labels;
    std::vector<int32_t> selection;
    bool with_selection;
  };
  const Case cases[] = {
      {"negative label", 3, {}, {0, -1, 0}, {}, false},
      {"label at the bound", 3, {}, {0, 1 << 18, 0}, {}, false},
      {"label 2^31 - 1", 3, {}, {0, std::numeric_limits<int32_t>::max(), 0}, {}, false},
      {"link end past the nodes", 3, {{0, 3}}, {0, 0, 0}, {}, false},
      {"negative link end", 3, {{-1, 0}}, {0, 0, 0}, {}, false},
      {"selection past the groups", 3, {}, {0, 1, 0}, {0, 2}, true},
      {"negative selection", 3, {}, {0, 1, 0}, {-1}, true},
  };
  const int64_t live = host.live_blocks();
  for (const Case& c : cases) {
    HostTable t(c.n, c.links);
    int32_t status = 0;
    EXPECT_EQ(partition(t, c.labels, 2, 0, c.with_selection ? &c.selection : nullptr, &status), nullptr) << c.name;
    EXPECT_EQ(status, kStatusBadArgument) << c.name;
    EXPECT_EQ(host.live_blocks(), live) << c.name;
  }
  HostTable t(2, {});
  const int32_t labels[] = {0, 0};
  const int32_t selection[] = {0};
  int32_t status = 0;
  EXPECT_EQ(GraphGroups_Partition(&settings, 0, &t.table, labels, 0, -1, selection, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  // A null selection is fine with count 0, but not when the count promises an entry.
  EXPECT_EQ(GraphGroups_Partition(&settings, 0, &t.table, labels, 0, 1, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphGroups_Partition(&settings, 0, &t.table, nullptr, 0, 0, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphGroups_Partition(nullptr, 0, &t.table, labels, 0, 0, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

// Print level 2, a selection and both minimums take the partition through filtering and reporting
// while allocations fail. All 20 links lie in group 0, so its link list is the one that fills.
TEST_F(GroupPartitionTest, AllocationFailuresLeaveNothingBehind) {
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int32_t k = 0; k < 20; ++k) links.push_back({k % 4, (k + 1) % 4});
  HostTable t(6, links);
  const std::vector<int32_t> labels = {0, 0, 0, 0, 1, 2};
  const std::vector<int32_t> selection = {2, 1, 0};
  for (int32_t minimum : {0, 1}) {
    const int64_t failed = sweep_allocation_failures([&] {
      int32_t status = -1;
      GroupPartition* p = partition(t, labels, 2, minimum, &selection, &status);
      // Null must come with a failed status and only then, or a caller that tests just one of them
      // would be misled.
      EXPECT_EQ(p == nullptr, status != kStatusOk);
      GraphGroups_Free(p);
      return status;
    });
    EXPECT_GT(failed, 8) << "record, pairs, marks, list arrays, lists, growth, filtered";
  }
}

// The subgraph as text: attribute 100 of each node, then each link with its weight.
std::string describe(const Graph* graph) {
  std::ostringstream out;
  out << "nodes";
  for (int32_t k = 0; k < Graph_NodeCount(graph); ++k) {
    out << " " << GraphNode_GetInt(Graph_GetNode(graph, k), graph, kNodeAttrIndex, -1);
  }
  out << "; links";
  // The list head carries no link, so the walk starts at the entry after it and goes in insertion
  // order.
  for (ListNode* e = List_Next(Graph_LinkList(graph)); e != nullptr; e = List_Next(e)) {
    const auto* link = static_cast<const GraphLink*>(List_Data(e));
    out << " " << link->from->index << "-" << link->to->index;
    if (Graph_HasLinkAttr(graph, kLinkAttrWeight)) out << ":" << GraphLink_Weight(link, graph);
  }
  return out.str();
}

// Adds one set of build options to the partition fixture, kept in options_ so that a test that
// stops early still has it freed.
class GroupSubgraphTest : public GroupPartitionTest {
 protected:
  // Only the latest set is kept in options_, so a test that asks for another frees the current one
  // first.
  GraphBuildOptions* options(std::vector<std::pair<int32_t, int32_t>> codes) {
    int32_t status = -1;
    GraphBuildOptions* o = GraphBuildOptions_Create(&settings, &status);
    for (const auto& [code, value] : codes) GraphBuildOptions_Set(o, code, value);
    options_ = o;
    return o;
  }
  void TearDown() override {
    GraphBuildOptions_Free(options_);
    GroupPartitionTest::TearDown();
  }

  // Builds group g both ways, checks they agree, and describes the result.
  std::string both_ways(const HostTable& t, const std::vector<int32_t>& labels, int32_t g, const GraphBuildOptions* o,
                        std::vector<int32_t>* new_index) {
    GroupPartition* p = partition(t, labels);
    // The filler -7 shows which entries were written: the index array is filled for the group's
    // nodes and left alone for the rest.
    std::vector<int32_t> by_lists(labels.size(), -7);
    int32_t status = -1;
    Graph* from_lists = GraphGroups_Subgraph(&settings, &t.table, labels.data(), g, by_lists.data(), p->node_lists[g],
                                             p->link_lists[g], o, &status);
    EXPECT_EQ(status, kStatusOk);
    new_index->assign(labels.size(), -7);
    Graph* by_label = GraphGroups_SubgraphByLabel(&settings, &t.table, labels.data(), g, new_index->data(), o, &status);
    EXPECT_EQ(status, kStatusOk);
    const std::string text = describe(by_label);
    EXPECT_EQ(describe(from_lists), text);
    EXPECT_EQ(by_lists, *new_index);
    // Attribute 100 is there even if the options did not ask for it; it leads from a new node back
    // to its index in the table.
    EXPECT_EQ(Graph_HasNodeAttr(by_label, kNodeAttrIndex), 1);
    Graph_Destroy(from_lists);
    Graph_Destroy(by_label);
    GraphGroups_Free(p);
    return text;
  }

  GraphBuildOptions* options_ = nullptr;
};

TEST_F(GroupSubgraphTest, GroupNodesLinksAndColumns) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> codes;
    std::string group0;
    std::string group1;
  };
  // Nodes 0, 2, 3 form group 0 and 1, 4 group 1; link 2 crosses, link 3 is a self-link,
  // links 0 and 4 are parallel.
  HostTable t(5, {{0, 2}, {1, 4}, {2, 1}, {3, 3}, {2, 0}, {3, 0}}, {1, 2, 3, 4, 5, 6});
  // Group 0's nodes 0, 2, 3 become 0, 1, 2. By default link 4 (2-0) repeats link 0 (0-2): the
  // first link stays with its ends but takes the later weight, so it reads 0-1:5 and not 0-1:1.
  // Graph_CreateFromLinks, by contrast, keeps the first weight of a repeated pair.
  const std::vector<int32_t> labels = {0, 1, 0, 0, 1};
  const Case cases[] = {
      {"defaults skip self-links, one of a parallel pair",
       {{kLinkAttrWeight, 1}},
       "nodes 0 2 3; links 0-1:5 2-0:6",
       "nodes 1 4; links 0-1:2"},
      {"self-links kept",
       {{kLinkAttrWeight, 1}, {kBuildSkipSelfLinks, 0}},
       "nodes 0 2 3; links 0-1:5 2-2:4 2-0:6",
       "nodes 1 4; links 0-1:2"},
      {"parallel links kept",
       {{kLinkAttrWeight, 1}, {kBuildParallelLinks, 1}},
       "nodes 0 2 3; links 0-1:1 1-0:5 2-0:6",
       "nodes 1 4; links 0-1:2"},
      {"directed: 2->0 is no repeat of 0->2",
       {{kLinkAttrWeight, 1}, {kBuildGraphType, 1}},
       "nodes 0 2 3; links 0-1:1 1-0:5 2-0:6",
       "nodes 1 4; links 0-1:2"},
      {"no weight attribute", {}, "nodes 0 2 3; links 0-1 2-0", "nodes 1 4; links 0-1"},
      // Capacities the host gives for the whole graph are no measure of a group.
      {"capacities of the whole table",
       {{kBuildNodeCapacity, std::numeric_limits<int32_t>::max()},
        {kBuildLinkCapacity, std::numeric_limits<int32_t>::max()}},
       "nodes 0 2 3; links 0-1 2-0",
       "nodes 1 4; links 0-1"},
  };
  for (const Case& c : cases) {
    const GraphBuildOptions* o = options(c.codes);
    std::vector<int32_t> new_index;
    EXPECT_EQ(both_ways(t, labels, 0, o, &new_index), c.group0) << c.name;
    EXPECT_EQ(new_index, (std::vector<int32_t>{0, -7, 1, 2, -7})) << c.name;
    EXPECT_EQ(both_ways(t, labels, 1, o, &new_index), c.group1) << c.name;
    EXPECT_EQ(new_index, (std::vector<int32_t>{-7, 0, -7, -7, 1})) << c.name;
    // The next case makes its own options; clearing the pointer keeps TearDown from freeing this
    // set a second time.
    GraphBuildOptions_Free(options_);
    options_ = nullptr;
  }
}

// Nodes 0 and 3 carry label 1 and become 0 and 1, so new node 1 must have the weight of table node
// 3, which is 3.5, not that of table node 1.
TEST_F(GroupSubgraphTest, NodeColumnsFollowAttribute100) {
  HostTable t(4, {{0, 3}}, {}, {0.5, 1.5, 2.5, 3.5});
  const std::vector<int32_t> labels = {1, 0, 0, 1};
  std::vector<int32_t> new_index(4, -7);
  int32_t status = -1;
  Graph* g = GraphGroups_SubgraphByLabel(&settings, &t.table, labels.data(), 1, new_index.data(),
                                         options({{kNodeAttrWeight, 1}}), &status);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphNode_Weight(Graph_GetNode(g, 0), g), 0.5);
  EXPECT_EQ(GraphNode_Weight(Graph_GetNode(g, 1), g), 3.5);
  Graph_Destroy(g);

  // A node column the options do not declare cannot be carried: the build fails whole.
  const int64_t live = host.live_blocks();
  // The old options are still counted in live. Freeing them and creating another set in the call
  // below balances out, so a difference would come from the failed graph.
  GraphBuildOptions_Free(options_);
  g = GraphGroups_SubgraphByLabel(&settings, &t.table, labels.data(), 1, new_index.data(), options({}), &status);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(host.live_blocks(), live);
}

// The table is sound but the lists handed in are not, so GraphGroups_Subgraph has to check them
// itself. Link 1 joins node 1 to node 2, which has label 1, so listing it for group 0 fails the
// build instead of being skipped.
TEST_F(GroupSubgraphTest, IndexesOutsideTheirRangeFailWithoutAGraph) {
  HostTable t(4, {{0, 1}, {1, 2}, {2, 3}});
  const std::vector<int32_t> labels = {0, 0, 1, 1};
  const GraphBuildOptions* o = options({});
  // These borrow the storage of the vectors in the loop, so they are not freed as lists.
  IntVector nodes{nullptr, 0, 0};
  IntVector links{nullptr, 0, 0};
  struct Case {
    const char* name;
    std::vector<int32_t> node_items;
    std::vector<int32_t> link_items;
  };
  const Case cases[] = {
      {"node past the table", {0, 4}, {0}},
      {"negative node", {-1}, {}},
      {"link past the table", {0, 1}, {3}},
      {"link leaving the group", {0, 1}, {0, 1}},
  };
  const int64_t live = host.live_blocks();
  for (const Case& c : cases) {
    std::vector<int32_t> node_items = c.node_items;
    std::vector<int32_t> link_items = c.link_items;
    nodes.items = node_items.data();
    nodes.count = nodes.capacity = static_cast<int64_t>(node_items.size());
    links.items = link_items.data();
    links.count = links.capacity = static_cast<int64_t>(link_items.size());
    std::vector<int32_t> new_index(4, -7);
    int32_t status = 0;
    EXPECT_EQ(GraphGroups_Subgraph(&settings, &t.table, labels.data(), 0, new_index.data(), &nodes, &links, o, &status),
              nullptr)
        << c.name;
    EXPECT_EQ(status, kStatusBadArgument) << c.name;
    EXPECT_EQ(host.live_blocks(), live) << c.name;
  }
  // Without lists the fault lies in the table: its link ends at node 5 although there are only two
  // nodes.
  HostTable bad_end(2, {{0, 5}});
  int32_t status = 0;
  std::vector<int32_t> new_index(2, -7);
  const std::vector<int32_t> two = {0, 0};
  EXPECT_EQ(GraphGroups_SubgraphByLabel(&settings, &bad_end.table, two.data(), 0, new_index.data(), o, &status),
            nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphGroups_SubgraphByLabel(&settings, &bad_end.table, two.data(), 0, nullptr, o, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

// Node 5 belongs to group 0 without a link, so a full build has four nodes and three links; link 4
// (0-3) crosses and is left out. One link column and one node column are carried along.
TEST_F(GroupSubgraphTest, AllocationFailuresLeaveNoGraph) {
  HostTable t(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {0, 3}}, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1});
  const std::vector<int32_t> labels = {0, 0, 0, 1, 1, 0};
  const GraphBuildOptions* o = options({{kLinkAttrWeight, 1}, {kNodeAttrWeight, 1}});
  std::vector<int32_t> new_index(6, -7);
  const int64_t failed = sweep_allocation_failures([&] {
    int32_t status = -1;
    Graph* g = GraphGroups_SubgraphByLabel(&settings, &t.table, labels.data(), 0, new_index.data(), o, &status);
    EXPECT_EQ(g == nullptr, status != kStatusOk);
    if (g != nullptr) {
      EXPECT_EQ(describe(g), "nodes 0 1 2 5; links 0-1:1 1-2:2 2-0:3");
    }
    Graph_Destroy(g);
    return status;
  });
  EXPECT_GT(failed, 3);
}

// The subgraph as one Graph_AddLink per candidate link builds it, each
// link's columns copied after it is added.
Graph* subgraph_link_by_link(GraphExtSettings* settings, const GraphLinkTable& table, const std::vector<int32_t>& labels,
                             int32_t g, const GraphBuildOptions* options) {
  // Works on a copy so that the caller's options stay as they are. Attribute 100 is switched on
  // whatever they say, to match the builds under test.
  GraphBuildOptions copy = *options;
  copy.settings = settings;
  copy.node_index = 1;
  std::vector<int32_t> index, members;
  for (int32_t i = 0; i < table.node_count; ++i) {
    // The size of members before the push is the node's new index: labels 1, 0, 1 with g = 1 give
    // 0, -1, 1.
    index.push_back(labels[i] == g ? static_cast<int32_t>(members.size()) : -1);
    if (labels[i] == g) members.push_back(i);
  }
  copy.node_capacity = copy.link_capacity = static_cast<int32_t>(members.size());
  int32_t status = -1;
  Graph* graph = Graph_Create(&copy, static_cast<int32_t>(members.size()), &status);
  for (size_t k = 0; k < members.size(); ++k) {
    GraphNode* node = Graph_GetNode(graph, static_cast<int32_t>(k));
    GraphNode_SetInt(node, graph, kNodeAttrIndex, members[k]);
    if (table.node_weight != nullptr) GraphNode_SetDouble(node, graph, kNodeAttrWeight, table.node_weight[members[k]]);
  }
  for (int64_t k = 0; k < table.link_count; ++k) {
    const int32_t a = index[table.from[k]], b = index[table.to[k]];
    if (a < 0 || b < 0 || (copy.skip_self_links != 0 && a == b)) continue;
    // For a repeat this returns the existing link, so the columns written below replace that
    // link's values and the last repeat wins. The one-pass builds have to end with the same
    // values.
    GraphLink* link = Graph_AddLink(graph, a, b, &status);
    // The four link columns are read without a null check, so the table must have them all; node
    // weights are optional.
    GraphLink_SetWeight(link, graph, table.link_weight[k]);
    GraphLink_SetWeight2(link, graph, table.link_weight2[k]);
    GraphLink_SetValue62(link, graph, table.link_value62[k]);
    GraphLink_SetValue63(link, graph, table.link_value63[k]);
  }
  return graph;
}

// Random tables of three groups (self-links, repeats both ways round, every
// column), each group built by label and from the partition's lists, on every
// type, with and without parallel links and self-links.
TEST_F(GroupSubgraphTest, OnePassBuildEqualsOneAddLinkPerLink) {
  // The fixed seed gives the same table on each run, so a failure can be repeated.
  std::mt19937 rng(77);
  std::uniform_int_distribution<int32_t> node(0, 35), label(0, 2), pick(0, 9);
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<double> w60, w61, v62, v63, node_weights;
  for (int32_t k = 0; k < 300; ++k) {
    int32_t a = node(rng), b = node(rng);
    if (pick(rng) == 0) b = a;
    // Copies the middle one of the links so far with its ends swapped, so the table has reverse
    // repeats beyond those that arise by chance.
    if (pick(rng) == 1 && !links.empty()) std::tie(b, a) = links[links.size() / 2];
    links.emplace_back(a, b);
    w60.push_back(k + 0.5);
    w61.push_back(-k);
    v62.push_back(2.0 * k);
    v63.push_back(3.0 * k);
  }
  std::vector<int32_t> labels;
  for (int32_t i = 0; i < 36; ++i) {
    labels.push_back(label(rng));
    node_weights.push_back(i * 0.25);
  }
  HostTable t(36, links, w60, node_weights);
  // The table points into these vectors, which therefore must live, and not grow, until the last
  // build.
  t.table.link_weight2 = w61.data();
  t.table.link_value62 = v62.data();
  t.table.link_value63 = v63.data();
  // One partition serves all the builds below, as it depends on the table and labels but not on
  // the build options.
  GroupPartition* p = partition(t, labels);
  // Three types, with parallel links and self-link skipping each on or off, make 12 option sets,
  // each run on three groups.
  for (int32_t type : {0, 1, 2}) {
    for (int32_t parallel : {0, 1}) {
      for (int32_t skip : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "type " << type << ", parallel " << parallel << ", skip " << skip);
        const GraphBuildOptions* o = options({{kBuildGraphType, type}, {kBuildParallelLinks, parallel},
                                              {kBuildSkipSelfLinks, skip}, {kLinkAttrWeight, 1},
                                              {kLinkAttrWeight2, 1}, {kLinkAttrValue62, 1}, {kLinkAttrValue63, 1},
                                              {kLinkAttrSerial, 1}, {kNodeAttrWeight, 1}, {kBuildReach, 1}});
        for (int32_t g = 0; g < 3; ++g) {
          std::vector<int32_t> new_index(36, -7);
          int32_t status = -1;
          testhost::GraphHandle expected(subgraph_link_by_link(&settings, t.table, labels, g, o));
          testhost::GraphHandle by_label(
              GraphGroups_SubgraphByLabel(&settings, &t.table, labels.data(), g, new_index.data(), o, &status));
          ASSERT_EQ(status, kStatusOk);
          testhost::GraphHandle by_lists(GraphGroups_Subgraph(&settings, &t.table, labels.data(), g,
                                                              new_index.data(), p->node_lists[g], p->link_lists[g],
                                                              o, &status));
          ASSERT_EQ(status, kStatusOk);
          ExpectSameGraph(expected.get(), by_label.get());
          ExpectSameGraph(expected.get(), by_lists.get());
        }
        GraphBuildOptions_Free(options_);
        options_ = nullptr;
      }
    }
  }
  GraphGroups_Free(p);
}

}  // namespace
