/*
 * Checks the record of build options and what its codes make a new graph declare. The first tests
 * treat the record as raw bytes, using a table of code and offset pairs to show that creating,
 * setting, reading, copying and resetting touch the right field and no other. The later ones build
 * small graphs from lists of codes and compare the attribute ids found in the graph, node and link
 * layouts with the expected sets.
 */
#include <cstring>
#include <set>
#include <vector>

#include "core/containers/attr_layout.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_init_flags.h"
#include "tests/support/graph_fixture.h"

namespace {

using GraphBuildOptionsTest = GraphTest;
using testhost::BuildCode;

// Every code with the byte offset of its field, in the record's field order.
struct CodeOffset {
  // Codes are not in numeric order in the record: 40 to 42 sit before 25.
  int32_t code;
  size_t offset;
};
// The fields are packed int32 values from byte 8 to byte 135, 32 in all, so moving or inserting a
// member of the record breaks this table.
const CodeOffset kCodeOffsets[] = {
    {1, 8},    {2, 12},   {3, 16},   {4, 20},   {5, 24},   {6, 28},   {20, 32},  {21, 36},
    {22, 40},  {23, 44},  {24, 48},  {40, 52},  {41, 56},  {42, 60},  {25, 64},  {26, 68},
    {27, 72},  {50, 76},  {51, 80},  {52, 84},  {53, 88},  {54, 92},  {100, 96}, {101, 100},
    {60, 104}, {61, 108}, {62, 112}, {63, 116}, {64, 120}, {70, 124}, {120, 128}, {121, 132},
};

// Reads by offset instead of by member name, so the table alone says where a code's value must be.
int32_t field_at(const GraphBuildOptions* options, size_t offset) {
  int32_t value;
  std::memcpy(&value, reinterpret_cast<const char*>(options) + offset, sizeof(value));
  return value;
}

TEST_F(GraphBuildOptionsTest, CreateGivesTheDefaults) {
  int32_t status = -1;
  GraphBuildOptions* options = GraphBuildOptions_Create(&settings, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(options->settings, &settings);
  for (const CodeOffset& c : kCodeOffsets) {
    // Codes 1 and 2 start at 10 and code 5 at 1; all the others start at 0.
    const int32_t expected = c.code == 1 || c.code == 2 ? 10 : c.code == 5 ? 1 : 0;
    EXPECT_EQ(field_at(options, c.offset), expected) << "code " << c.code;
  }
  GraphBuildOptions_Free(options);
  EXPECT_EQ(host.live_blocks(), 0);

  EXPECT_EQ(GraphBuildOptions_Create(nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  // Creation makes a single allocation, hence one failure. The free is called in the failing run
  // as well, so it has to accept what a failed creation returns.
  const int64_t failures = sweep_allocation_failures([&] {
    int32_t s = -1;
    GraphBuildOptions* o = GraphBuildOptions_Create(&settings, &s);
    GraphBuildOptions_Free(o);
    return s;
  });
  EXPECT_EQ(failures, 1);
}

TEST_F(GraphBuildOptionsTest, EachCodeSetsOnlyItsOwnField) {
  GraphBuildOptions* options = GraphBuildOptions_Create(&settings, nullptr);
  // Each code gets its own value, from 1001 to 1032. None equals a default or another code's
  // value, so a write that lands in the wrong field cannot pass unseen.
  int32_t value = 1000;
  for (const CodeOffset& c : kCodeOffsets) {
    GraphBuildOptions before;
    std::memcpy(&before, options, sizeof(before));
    ASSERT_EQ(GraphBuildOptions_Set(options, c.code, ++value), kStatusOk) << "code " << c.code;
    EXPECT_EQ(field_at(options, c.offset), value) << "code " << c.code;
    int32_t read = 0;
    EXPECT_EQ(GraphBuildOptions_Get(options, c.code, &read), kStatusOk);
    EXPECT_EQ(read, value);
    // Puts the expected change into the old snapshot. Comparing all the bytes then shows that
    // nothing else in the record moved, the settings pointer included.
    std::memcpy(reinterpret_cast<char*>(&before) + c.offset, &value, sizeof(value));
    EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0) << "code " << c.code << " touched another field";
  }
  // No range checks: a negative capacity or an odd type is stored as given.
  EXPECT_EQ(GraphBuildOptions_Set(options, kBuildGraphType, 9), kStatusOk);
  EXPECT_EQ(options->graph_type, 9);
  EXPECT_TRUE(handler.reports().empty());

  // By now each field holds a value other than its default, so this proves that the reset covers
  // them, while the settings pointer is kept.
  GraphBuildOptions_Reset(options);
  EXPECT_EQ(options->settings, &settings);
  EXPECT_EQ(options->node_capacity, 10);
  EXPECT_EQ(options->skip_self_links, 1);
  EXPECT_EQ(options->graph_type, 0);
  EXPECT_EQ(options->reserved121, 0);
  GraphBuildOptions_Free(options);
}

TEST_F(GraphBuildOptionsTest, AnUnknownCodeIsReportedOnceAndChangesNothing) {
  GraphBuildOptions* options = GraphBuildOptions_Create(&settings, nullptr);
  // Moves one field off its default, so the final comparison would also notice a refused code that
  // reset the record.
  GraphBuildOptions_Set(options, kBuildLinkSerials, 1);
  GraphBuildOptions before;
  std::memcpy(&before, options, sizeof(before));
  // Many of these sit right beside a valid code, such as 7 after 6, 19 before 20 and 122 after
  // 121. 201 is the id of a graph attribute but not a build code.
  for (int32_t code : {7, 0, -1, 19, 28, 43, 55, 102, 119, 122, 201}) {
    // Cleared for each code, so the size check below counts the reports of this one call.
    handler.clear();
    EXPECT_EQ(GraphBuildOptions_Set(options, code, 1), kStatusBadArgument) << "code " << code;
    const auto reports = handler.reports();
    ASSERT_EQ(reports.size(), 1u) << "code " << code;
    EXPECT_EQ(reports[0].level, 4);
    EXPECT_EQ(reports[0].code, 0x803fc003u);
    EXPECT_TRUE(reports[0].arguments.empty());
    int32_t read = 77;
    EXPECT_EQ(GraphBuildOptions_Get(options, code, &read), kStatusBadArgument);
    // A refused read leaves the caller's variable as it was.
    EXPECT_EQ(read, 77);
  }
  EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0);

  // Without a message handler the refusal is silent.
  settings.message_handler = nullptr;
  handler.clear();
  EXPECT_EQ(GraphBuildOptions_Set(options, 7, 1), kStatusBadArgument);
  EXPECT_TRUE(handler.reports().empty());
  EXPECT_EQ(GraphBuildOptions_Set(nullptr, 3, 1), kStatusBadArgument);
  GraphBuildOptions_Free(options);
}

TEST_F(GraphBuildOptionsTest, CopyTakesTheValuesAndTheGivenSettings) {
  GraphBuildOptions* source = GraphBuildOptions_Create(&settings, nullptr);
  // Three times the code differs for each field, so two fields swapped by the copy would show.
  for (const CodeOffset& c : kCodeOffsets) GraphBuildOptions_Set(source, c.code, c.code * 3);
  GraphExtSettings other{};
  // The copy is allocated through the settings passed in, so these need a pool, and sharing the
  // fixture's keeps both records in one place.
  other.pool = settings.pool;
  int32_t status = -1;
  GraphBuildOptions* copy = GraphBuildOptions_Copy(&other, source, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(copy->settings, &other);
  for (const CodeOffset& c : kCodeOffsets) EXPECT_EQ(field_at(copy, c.offset), c.code * 3);
  GraphBuildOptions_Free(copy);
  EXPECT_EQ(GraphBuildOptions_Copy(&settings, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  GraphBuildOptions_Free(source);
}

// What the Init declaration leaves in the three layouts.
struct Declared {
  std::set<int32_t> graph;
  std::set<int32_t> node;
  std::set<int32_t> link;
};

Declared declared_in(const Graph* graph) {
  Declared d;
  // The bound only has to lie above the ids in use; the highest one expected below is 211.
  for (int32_t id = 0; id < 300; ++id) {
    if (Graph_HasGraphAttr(graph, id)) d.graph.insert(id);
    if (Graph_HasNodeAttr(graph, id)) d.node.insert(id);
    if (Graph_HasLinkAttr(graph, id)) d.link.insert(id);
  }
  return d;
}

// The sets are compared whole, so an attribute declared without need fails just like one left out.
// Ids 3 and 207 stand in each graph set because they are declared whatever is requested.
TEST_F(GraphBuildOptionsTest, RequestsDeclareTheirInitFlagsAndWorkAttributes) {
  struct Case {
    const char* name;
    std::vector<BuildCode> codes;  // the graph type is code 3
    std::set<int32_t> graph, node, link;
  };
  // The value of a code can matter as well as its presence. Code 41 with 2 declares graph 204,
  // node 101 and link 120; with 3 it adds graph 208; with 4 it declares nothing extra. The graph
  // type matters too: components use 201 and 206 on type 0 but 202 and 205 on types 1 and 2,
  // whereas undirected connectivity gives the same sets on types 0 and 1.
  const Case cases[] = {
      {"default, type 0", {}, {3, 207}, {}, {}},
      {"default, type 2", {{3, 2}}, {3, 207}, {}, {}},
      {"components, type 0", {{22, 1}}, {3, 201, 206, 207}, {101}, {121}},
      {"components, type 1", {{3, 1}, {22, 1}}, {3, 202, 205, 207}, {101}, {}},
      {"components, type 2", {{3, 2}, {22, 1}}, {3, 202, 205, 207}, {101}, {}},
      {"biconnected", {{23, 1}}, {3, 203, 205, 207}, {101}, {120}},
      {"centrality links unweighted", {{41, 2}}, {3, 204, 207}, {101}, {120}},
      {"centrality links weighted", {{42, 1}}, {3, 207, 208}, {}, {120}},
      {"centrality links both", {{41, 3}}, {3, 204, 207, 208}, {101}, {120}},
      {"centrality links, other value", {{41, 4}}, {3, 207}, {}, {}},
      {"centrality paths weighted", {{40, 1}}, {3, 207, 208}, {}, {}},
      {"centrality paths unweighted", {{40, 2}}, {3, 204, 207}, {101}, {}},
      {"shortest paths", {{20, 1}}, {3, 204, 207, 208}, {101}, {}},
      {"reach", {{21, 1}}, {3, 204, 207, 209}, {101}, {}},
      {"summary, type 0", {{24, 1}}, {3, 201, 203, 204, 205, 206, 207, 208, 210}, {101}, {120, 121}},
      {"summary, type 1", {{3, 1}, {24, 1}}, {3, 202, 204, 205, 207, 208, 210}, {101}, {}},
      {"summary, type 2", {{3, 2}, {24, 1}}, {3, 202, 204, 205, 207, 208, 210}, {101}, {}},
      {"depth-first, type 0", {{25, 1}}, {3, 206, 207, 211}, {101}, {121}},
      {"depth-first, type 2", {{3, 2}, {25, 1}}, {3, 205, 207, 211}, {101}, {}},
      {"link serials", {{26, 1}}, {3, 207}, {}, {120}},
      {"undirected connectivity, type 0", {{27, 1}}, {3, 201, 206, 207}, {101}, {120, 121}},
      {"undirected connectivity, type 1", {{3, 1}, {27, 1}}, {3, 201, 206, 207}, {101}, {120, 121}},
      {"node attributes", {{52, 1}, {53, 1}, {54, 1}, {100, 1}}, {3, 207}, {52, 53, 54, 100}, {}},
      {"link attributes", {{60, 1}, {61, 1}, {62, 1}, {63, 1}, {64, 1}, {70, 1}, {120, 1}}, {3, 207}, {},
       {60, 61, 62, 63, 64, 70, 120}},
      {"stored codes declare nothing", {{4, 1}, {50, 1}, {51, 8}, {101, 1}, {121, 1}, {5, 0}, {6, 1}}, {3, 207}, {}, {}},
  };
  for (const Case& c : cases) {
    auto graph = build(3, {{0, 1}}, c.codes);
    ASSERT_NE(graph, nullptr) << c.name;
    const Declared d = declared_in(graph.get());
    EXPECT_EQ(d.graph, c.graph) << c.name;
    EXPECT_EQ(d.node, c.node) << c.name;
    EXPECT_EQ(d.link, c.link) << c.name;
    // A serial is an int64 however it was asked for; flags and marks are int32.
    const AttrLayout* links = graph->link_layout;
    const std::pair<int32_t, int32_t> types[] = {{120, kAttrTypeInt64}, {121, kAttrTypeInt32}, {64, kAttrTypeWord2}};
    for (const auto& [id, type] : types) {
      // Only a declared id has a meaningful type in the layout, so the others are skipped.
      if (c.link.count(id) != 0) {
        EXPECT_EQ(links->offsets[id].type, type) << c.name << ", link " << id;
      }
    }
    EXPECT_EQ(graph->graph_layout->offsets[207].type, kAttrTypeInt32) << c.name;
  }
}

// Both pointers are required; the second call passes a valid record so that only the null graph
// can cause the refusal.
TEST_F(GraphBuildOptionsTest, DeclaringIntoAMissingRecordIsRefused) {
  auto graph = build(2, {});
  EXPECT_EQ(Graph_DeclareInits(graph.get(), nullptr), kStatusBadArgument);
  EXPECT_EQ(Graph_DeclareInits(nullptr, graph->build_options), kStatusBadArgument);
}

}  // namespace
