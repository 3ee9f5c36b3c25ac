/*
 * Checks that a link table built from a graph holds the same links, weights and node values as the
 * graph, and that the weight checks report the right finding. Most tests take the same path: a
 * fixture helper builds a small graph, a second one builds the options naming the wanted columns,
 * the table is created from both, its columns are compared, and table and options are released
 * separately. The last test needs no graph: it fills table records by hand, so that each check
 * sees exactly the values and counts chosen for it.
 */
#include "core/link_table/link_table.h"

#include <cstring>
#include <limits>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_weight_check.h"
#include "core/link_table/link_table_weight_check.h"
#include "core/util/missing_value.h"
#include "tests/support/graph_fixture.h"

namespace {

using testhost::BuildCode;

// Copies the bit pattern as it is; a cast would convert the integer to the nearest double instead.
double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// A missing value with a payload below the top 16 bits: the table must copy it bit for bit.
const double kMissingWithPayload = from_bits(0xFFFF000000000123ull);

// Both helpers return a value, so they use EXPECT: the ASSERT macros need a void function. The
// options come back as a raw pointer that each test must pass to GraphBuildOptions_Free, while the
// graph handle cleans up when it leaves scope.
class LinkTableTest : public GraphTest {
 protected:
  // Options asking for the given codes (value 1) and graph type.
  GraphBuildOptions* options_for(int32_t type, const std::vector<int32_t>& columns) {
    int32_t status = -1;
    GraphBuildOptions* options = GraphBuildOptions_Create(&settings, &status);
    EXPECT_EQ(status, kStatusOk);
    GraphBuildOptions_Set(options, kBuildGraphType, type);
    for (int32_t code : columns) GraphBuildOptions_Set(options, code, 1);
    return options;
  }

  // Weights run parallel to the links: weights[k] belongs to links[k]. The codes are taken by
  // value because the graph type is appended to them.
  testhost::GraphHandle weighted(int32_t type, const Links& links, const std::vector<double>& weights,
                                 std::vector<BuildCode> codes = {}) {
    testhost::EdgeList edges;
    for (const auto& [from, to] : links) {
      edges.from.push_back(from);
      edges.to.push_back(to);
      // The node count is the highest index used plus one: links 0->1, 1->2, 2->3 end at 4. A node
      // above the highest linked index cannot be made with this helper.
      edges.node_count = std::max({edges.node_count, from + 1, to + 1});
    }
    edges.weights = weights;
    codes.push_back({kBuildGraphType, type});
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edges, codes, &status));
    EXPECT_EQ(status, kStatusOk);
    return graph;
  }
};

std::vector<int32_t> column(const int32_t* values, int64_t count) { return {values, values + count}; }
std::vector<uint64_t> bits_column(const double* values, int64_t count) {
  std::vector<uint64_t> out;
  for (int64_t i = 0; i < count; ++i) out.push_back(bits_of(values[i]));
  return out;
}

// The first link of a repeated pair wins and keeps its weight. With weights 5, 1, 3, 4, 9, types 0
// and 2 treat 1->0 as a repeat of 0->1, so 3 and 9 are dropped and 5, 1, 4 remain. On type 1
// direction counts, so 1->0 stays and only the 9 is dropped.
TEST_F(LinkTableTest, LinksInInsertionOrderWithoutRepeatsOnEachType) {
  struct Case {
    int32_t type;
    std::vector<int32_t> from, to;
    std::vector<double> weights;
  };
  // 2->0, 0->1, 1->0 (a repeat except on type 1), 1->2, 0->1 (a repeat everywhere).
  const Case cases[] = {
      {0, {2, 0, 1}, {0, 1, 2}, {5, 1, 4}},
      {1, {2, 0, 1, 1}, {0, 1, 0, 2}, {5, 1, 3, 4}},
      {2, {2, 0, 1}, {0, 1, 2}, {5, 1, 4}},
  };
  for (const Case& c : cases) {
    auto graph = weighted(c.type, {{2, 0}, {0, 1}, {1, 0}, {1, 2}, {0, 1}}, {5, 1, 3, 4, 9});
    GraphBuildOptions* options = options_for(c.type, {kLinkAttrWeight, kLinkAttrWeight2});
    int32_t status = -1;
    GraphLinkTable* table = GraphLinkTable_Create(graph.get(), options, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->settings, &settings);
    EXPECT_EQ(table->graph_type, c.type);
    EXPECT_EQ(table->link_count, static_cast<int64_t>(c.from.size())) << "type " << c.type;
    // With at least one link the columns are sized exactly, with no spare entries.
    EXPECT_EQ(table->link_capacity, table->link_count);
    EXPECT_EQ(table->node_count, 3);
    EXPECT_EQ(table->node_capacity, 3);
    EXPECT_EQ(column(table->from, table->link_count), c.from) << "type " << c.type;
    EXPECT_EQ(column(table->to, table->link_count), c.to) << "type " << c.type;
    EXPECT_EQ(std::vector<double>(table->link_weight, table->link_weight + table->link_count), c.weights);
    // The graph has no attribute 61: its column falls back to 60.
    EXPECT_EQ(std::vector<double>(table->link_weight2, table->link_weight2 + table->link_count), c.weights);
    // Only the columns asked for exist.
    EXPECT_EQ(table->link_value62, nullptr);
    EXPECT_EQ(table->link_value63, nullptr);
    EXPECT_EQ(table->link_value70, nullptr);
    EXPECT_EQ(table->node_weight, nullptr);
    EXPECT_EQ(table->node_weight2, nullptr);
    EXPECT_EQ(table->node_key_map, nullptr);
    EXPECT_EQ(table->reserved1, 0);
    EXPECT_EQ(table->reserved2, 0);
    EXPECT_EQ(GraphLinkTable_Destroy(table), 0);
    GraphBuildOptions_Free(options);
  }
}

TEST_F(LinkTableTest, ColumnsFallBackAndKeepMissingPatterns) {
  // The graph carries 60, 61 on links and 52, 53 on nodes; 62, 63 and 70 it does not carry.
  auto graph = weighted(0, {{0, 1}, {1, 2}, {2, 3}}, {1.5, kMissingWithPayload, -0.0},
                        {{kLinkAttrWeight2, 1}, {kNodeAttrWeight, 1}, {kNodeAttrWeight2, 1}});
  Graph* g = graph.get();
  // Stepping once from the list head gives the first entry, which is link 0.
  ListNode* entry = List_Next(Graph_LinkList(g));
  // Link 0 keeps its own 61; links 1 and 2 leave theirs unset (the graph's default).
  ASSERT_EQ(GraphLink_SetWeight2(static_cast<GraphLink*>(List_Data(entry)), g, 7.0), kStatusOk);
  ASSERT_EQ(GraphNode_SetDouble(Graph_GetNode(g, 1), g, kNodeAttrWeight, 2.5), kStatusOk);
  ASSERT_EQ(GraphNode_SetDouble(Graph_GetNode(g, 2), g, kNodeAttrWeight2, 8.0), kStatusOk);
  ASSERT_EQ(GraphNode_SetDouble(Graph_GetNode(g, 3), g, kNodeAttrWeight, kMissingWithPayload), kStatusOk);

  GraphBuildOptions* options = options_for(0, {kLinkAttrWeight, kLinkAttrWeight2, kLinkAttrValue62, kLinkAttrValue63,
                                               kLinkAttrValue70, kNodeAttrWeight, kNodeAttrWeight2});
  int32_t status = -1;
  GraphLinkTable* table = GraphLinkTable_Create(g, options, &status);
  ASSERT_NE(table, nullptr);
  const int64_t m = table->link_count;
  const int32_t n = table->node_count;
  ASSERT_EQ(m, 3);
  ASSERT_EQ(n, 4);
  // The expected bits are read back through the graph's own accessors in list order, which is also
  // the order of the table's rows.
  std::vector<uint64_t> expected60, expected61, expected_absent;
  for (ListNode* e = List_Next(Graph_LinkList(g)); e != nullptr; e = List_Next(e)) {
    const auto* link = static_cast<const GraphLink*>(List_Data(e));
    expected60.push_back(bits_of(GraphLink_Weight(link, g)));
    expected61.push_back(bits_of(GraphLink_Weight2(link, g)));
  }
  // The literal values come first: a comparison with the accessors alone would still agree if
  // graph and table had both altered a value in the same way.
  EXPECT_EQ(bits_column(table->link_weight, m),
            (std::vector<uint64_t>{bits_of(1.5), bits_of(kMissingWithPayload), bits_of(-0.0)}));
  EXPECT_EQ(bits_column(table->link_weight, m), expected60);
  EXPECT_EQ(bits_column(table->link_weight2, m), expected61);
  EXPECT_EQ(bits_of(table->link_weight2[0]), bits_of(7.0));
  // A column that was asked for but that the graph does not carry is still allocated and filled
  // with the missing value. A null pointer means only that the column was not asked for.
  for (const double* absent : {table->link_value62, table->link_value63, table->link_value70}) {
    EXPECT_EQ(bits_column(absent, m), std::vector<uint64_t>(3, kMissingValueBits)) << "the graph's default";
  }
  std::vector<uint64_t> expected52, expected53;
  for (int32_t i = 0; i < n; ++i) {
    expected52.push_back(bits_of(GraphNode_Weight(Graph_GetNode(g, i), g)));
    expected53.push_back(bits_of(GraphNode_Weight2(Graph_GetNode(g, i), g)));
  }
  EXPECT_EQ(bits_column(table->node_weight, n), expected52);
  EXPECT_EQ(bits_column(table->node_weight2, n), expected53);
  EXPECT_EQ(bits_of(table->node_weight[1]), bits_of(2.5));
  EXPECT_EQ(bits_of(table->node_weight[3]), bits_of(kMissingWithPayload));
  EXPECT_EQ(bits_of(table->node_weight2[2]), bits_of(8.0));
  GraphLinkTable_Destroy(table);
  GraphBuildOptions_Free(options);
}

// A count of zero still gives columns with room for 100 entries, so an empty graph yields usable
// pointers. Links and nodes are decided separately: three nodes without links give a link capacity
// of 100 but a node capacity of 3.
TEST_F(LinkTableTest, CapacitiesTellWhatTheColumnsHold) {
  struct Case {
    int32_t nodes;
    Links links;
    int64_t link_capacity;
    int32_t node_capacity;
  };
  const Case cases[] = {
      {0, {}, 100, 100},  // nothing at all
      {3, {}, 100, 3},    // nodes without links
      {2, {{0, 1}}, 1, 2},
  };
  for (const Case& c : cases) {
    auto graph = build(c.nodes, c.links);
    GraphBuildOptions* options = options_for(0, {kLinkAttrWeight, kNodeAttrWeight});
    int32_t status = -1;
    GraphLinkTable* table = GraphLinkTable_Create(graph.get(), options, &status);
    ASSERT_EQ(status, kStatusOk) << "an empty graph is not a failure";
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->link_count, static_cast<int64_t>(c.links.size()));
    EXPECT_EQ(table->node_count, c.nodes);
    EXPECT_EQ(table->link_capacity, c.link_capacity);
    EXPECT_EQ(table->node_capacity, c.node_capacity);
    // Every entry the capacities state is really there (the sanitizer sees any overrun).
    for (int64_t k = 0; k < table->link_capacity; ++k) {
      // The loop runs to the capacity, not the count, so for a graph without links it writes 100
      // entries. What the link entries held before is not checked.
      table->from[k] = table->to[k] = 0;
      table->link_weight[k] = 1.0;
    }
    for (int32_t i = 0; i < table->node_capacity; ++i) {
      // Node entries beyond the node count must hold the missing value too: with 0 nodes all 100
      // are looked at.
      EXPECT_EQ(bits_of(table->node_weight[i]), kMissingValueBits) << "node entry " << i;
    }
    GraphLinkTable_Destroy(table);
    GraphBuildOptions_Free(options);
  }
}

TEST_F(LinkTableTest, RefusesMissingArguments) {
  auto graph = build(2, {{0, 1}});
  GraphBuildOptions* options = options_for(0, {});
  // A shallow copy on the stack that differs only in its settings pointer. Only the original may
  // go to GraphBuildOptions_Free.
  GraphBuildOptions no_settings = *options;
  no_settings.settings = nullptr;
  struct Case {
    const Graph* graph;
    const GraphBuildOptions* options;
  };
  for (const Case& c : {Case{nullptr, options}, Case{graph.get(), nullptr}, Case{graph.get(), &no_settings}}) {
    int32_t status = 0;
    EXPECT_EQ(GraphLinkTable_Create(c.graph, c.options, &status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
  }
  // Destroying null is accepted, and the allocation sweep below relies on it when creation fails.
  EXPECT_EQ(GraphLinkTable_Destroy(nullptr), 0);
  GraphBuildOptions_Free(options);
}

TEST_F(LinkTableTest, AllocationFailuresLeaveNothingBehind) {
  // Graph and options are built outside the sweep, so only the table's own allocations are
  // counted.
  auto graph = weighted(1, {{0, 1}, {1, 2}, {2, 0}}, {1, 2, 3}, {{kNodeAttrWeight, 1}});
  GraphBuildOptions* options = options_for(1, {kLinkAttrWeight, kLinkAttrWeight2, kLinkAttrValue62, kLinkAttrValue63,
                                               kLinkAttrValue70, kNodeAttrWeight, kNodeAttrWeight2});
  const int64_t failed = sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphLinkTable* table = GraphLinkTable_Create(graph.get(), options, &status);
    // Table and status must agree: null exactly when the status is a failure.
    EXPECT_EQ(table == nullptr, status != kStatusOk);
    GraphLinkTable_Destroy(table);
    return status;
  });
  // One failure for each allocation: 1 record + 2 endpoint columns + 5 link columns + 2 node
  // columns = 10. A new column or buffer in the table changes this number.
  EXPECT_EQ(failed, 10) << "the record, from, to and seven columns";
  GraphBuildOptions_Free(options);
}

TEST(LinkTableChecks, FirstFindingDecidesInIndexOrder) {
  const double missing = MissingValue();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> values;  // absent column when empty
    int64_t count;               // entries in use; later entries are never read
    // The bound is inclusive and applies to the magnitude: at 1e20 both 1e20 and -1e20 pass, while
    // -2e20 is too large.
    double limit;
    int32_t expected;
    // Expected from GraphLinkTable_HasNegativeWeight, which does not depend on the limit: -2e20
    // gives 1 although the weight check rejects it.
    int32_t negative;
  };
  const Case cases[] = {
      {"missing before too large", {5.0, missing, 1e200}, 3, 1e20, kWeightCheckMissing, 0},
      {"too large before missing", {5.0, 1e200, missing}, 3, 1e20, kWeightCheckTooLarge, 0},
      {"the limit itself passes", {1e20, -1e20}, 2, 1e20, kWeightCheckPassed, 1},
      {"magnitude of a negative", {-2e20}, 1, 1e20, kWeightCheckTooLarge, 1},
      {"-0.0 is not negative", {-0.0, 0.0}, 2, kWeightLimit, kWeightCheckPassed, 0},
      {"missing payload", {kMissingWithPayload}, 1, kWeightLimit, kWeightCheckMissing, 0},
      {"other not-a-number", {nan}, 1, kWeightLimit, kWeightCheckMissing, 0},
      {"entries past the count", {1.0, missing, 1e300}, 1, 1e20, kWeightCheckPassed, 0},
      {"absent column", {}, 3, 1e20, kWeightCheckPassed, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> values = c.values;
    // The null is chosen explicitly because data() of an empty vector need not be null. The count
    // stays 3 in that case, so the checks must test the pointer before reading.
    double* data = values.empty() ? nullptr : values.data();
    std::vector<double> other(3, 1e300);  // another column's findings must not leak in
    {
      // The braces zero every field not set below. The columns belong to the vectors, so this
      // record must not go to GraphLinkTable_Destroy.
      GraphLinkTable table{};
      table.link_count = c.count;
      table.node_count = 3;
      table.link_weight = data;
      table.link_weight2 = other.data();
      table.node_weight = other.data();
      EXPECT_EQ(GraphLinkTable_CheckWeights(&table, c.limit), c.expected) << c.name;
      EXPECT_EQ(GraphLinkTable_HasNegativeWeight(&table), c.negative) << c.name;
    }
    {
      GraphLinkTable table{};
      table.link_count = c.count;
      table.node_count = 3;
      // The roles swap: the first weight column now holds 1e300, which would show up as too large
      // if the second check read it.
      table.link_weight = other.data();
      table.link_weight2 = data;
      EXPECT_EQ(GraphLinkTable_CheckWeights2(&table, c.limit), c.expected) << c.name;
    }
    {
      GraphLinkTable table{};
      table.link_count = 3;
      // The node check must stop at the node count, so the case's count goes here and the link
      // count stays 3. For "entries past the count", using the link count would reach the missing
      // value at index 1.
      table.node_count = static_cast<int32_t>(c.count);
      table.link_weight = other.data();
      table.node_weight = data;
      EXPECT_EQ(GraphLinkTable_CheckNodeWeights(&table, c.limit), c.expected) << c.name;
    }
  }
  // A null table counts as having nothing to report.
  EXPECT_EQ(GraphLinkTable_CheckWeights(nullptr, 1.0), kWeightCheckPassed);
  EXPECT_EQ(GraphLinkTable_HasNegativeWeight(nullptr), 0);
}

}  // namespace
