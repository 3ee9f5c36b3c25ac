/*
 * Exercises the life of a graph record: creation from build options or from arrays of link ends,
 * adding links one at a time, reading attribute values back, and destruction. Graph_AddLink is at
 * the centre: it refuses bad indexes, grows the nodes, applies the duplicate rule and keeps
 * adjacency ordered by the other end. Failures are checked through the returned null and status,
 * the reports the handler recorded, and the number of live host blocks, which must return to the
 * count taken before the call. Sweeps of failing allocations cover whole builds.
 */
#include <cstring>
#include <map>
#include <vector>

#include "core/containers/block_pool.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "core/graph/node_key_map.h"
#include "host/host_kernel.h"
#include "host/key_map.h"
#include "tests/support/graph_fixture.h"

namespace {

using GraphRecordTest = GraphTest;
using testhost::BuildCode;

// Types 0 and 2 treat 1 -> 0 as a repeat of 0 -> 1 unless parallel links are allowed, whereas type
// 1 takes it as new. Type 1 lists a link only at its from node, the others at both ends, and a
// self-link appears once in its node's list.
TEST_F(GraphRecordTest, AddingLinksFollowsTheDuplicateRuleAndKeepsAdjacencySorted) {
  struct Case {
    const char* name;
    int32_t type;
    bool parallel;
    Links links;
    std::vector<int32_t> statuses;
    int64_t link_count;
    std::map<int32_t, std::vector<int32_t>> adjacency;  // node: other ends in order
  };
  const Case cases[] = {
      {"repeat on type 0", 0, false, {{2, 0}, {2, 1}, {2, 0}}, {0, 0, -1}, 2, {{2, {0, 1}}, {0, {2}}, {1, {2}}}},
      {"reverse on type 0", 0, false, {{0, 1}, {1, 0}}, {0, -1}, 1, {{0, {1}}, {1, {0}}}},
      {"reverse on type 1 is a new link", 1, false, {{0, 1}, {1, 0}}, {0, 0}, 2, {{0, {1}}, {1, {0}}}},
      {"type 1 lists out-links only", 1, false, {{2, 0}, {0, 1}}, {0, 0}, 2, {{0, {1}}, {1, {}}, {2, {0}}}},
      {"reverse on type 2 is refused", 2, false, {{0, 1}, {1, 0}}, {0, -1}, 1, {{0, {1}}, {1, {0}}}},
      {"reverse on type 2 with parallel links", 2, true, {{0, 1}, {1, 0}}, {0, 0}, 2, {{0, {1, 1}}, {1, {0, 0}}}},
      {"parallel on type 0", 0, true, {{0, 1}, {0, 1}}, {0, 0}, 2, {{0, {1, 1}}, {1, {0, 0}}}},
      {"self-link on type 0", 0, false, {{1, 1}, {1, 1}, {1, 0}}, {0, -1, 0}, 2, {{1, {0, 1}}, {0, {1}}}},
      {"self-link on type 2", 2, false, {{1, 1}}, {0}, 1, {{1, {1}}}},
      {"self-link on type 1", 1, false, {{0, 0}}, {0}, 1, {{0, {0}}}},
      {"sorted by other end", 0, false, {{3, 5}, {3, 1}, {3, 4}, {3, 0}, {3, 2}}, {0, 0, 0, 0, 0}, 5,
       {{3, {0, 1, 2, 4, 5}}, {5, {3}}}},
  };
  for (const Case& c : cases) {
    auto graph = build(6, {}, {{kBuildGraphType, c.type}, {kBuildParallelLinks, c.parallel ? 1 : 0}});
    std::vector<GraphLink*> added;
    for (size_t i = 0; i < c.links.size(); ++i) {
      int32_t status = 99;
      GraphLink* link = Graph_AddLink(graph.get(), c.links[i].first, c.links[i].second, &status);
      EXPECT_EQ(status, c.statuses[i]) << c.name << ", link " << i;
      ASSERT_NE(link, nullptr) << c.name;
      // A refused repeat still returns a link, and it must be one already added, perhaps with its
      // ends the other way round: 1 -> 0 after 0 -> 1 on type 0 gives back the link from 0 to 1.
      // That is why the ends are compared only for new links.
      if (status == kStatusLinkExists) {
        EXPECT_NE(std::find(added.begin(), added.end(), link), added.end()) << c.name << ": not the existing link";
      } else {
        EXPECT_EQ(link->from->index, c.links[i].first);
        EXPECT_EQ(link->to->index, c.links[i].second);
        added.push_back(link);
      }
    }
    EXPECT_EQ(Graph_LinkCount(graph.get()), c.link_count) << c.name;
    for (const auto& [node, ends] : c.adjacency) EXPECT_EQ(neighbours(graph.get(), node), ends) << c.name << ", node " << node;
  }
}

// Both links join 0 and 1, so the other end cannot order them and the later one goes in front.
// Code that walks parallel links by position meets them newest first, the reverse of the links
// list.
TEST_F(GraphRecordTest, AmongEqualEndsTheNewestLinkComesFirst) {
  auto graph = build(2, {}, {{kBuildGraphType, 2}, {kBuildParallelLinks, 1}});
  GraphLink* first = Graph_AddLink(graph.get(), 0, 1, nullptr);
  GraphLink* second = Graph_AddLink(graph.get(), 1, 0, nullptr);
  EXPECT_EQ(GraphNode_GetLink(Graph_GetNode(graph.get(), 0), 0), second);
  EXPECT_EQ(GraphNode_GetLink(Graph_GetNode(graph.get(), 0), 1), first);
  // The links list keeps insertion order.
  EXPECT_EQ(List_Data(List_Next(Graph_LinkList(graph.get()))), first);
}

// Serials number the links that went in, not the calls: on the default type, 1 -> 0 and the second
// 0 -> 1 repeat the first link, so five calls give serials 0, 1, 2 and leave the next serial at 3.
TEST_F(GraphRecordTest, SerialsCountAddedLinksOnly) {
  auto graph = build(3, {}, {{kLinkAttrWeight, 1}, {kLinkAttrSerial, 1}});
  const Links links = {{0, 1}, {1, 2}, {1, 0}, {0, 1}, {2, 0}};
  std::vector<int64_t> serials;
  for (const auto& [from, to] : links) {
    int32_t status = 0;
    GraphLink* link = Graph_AddLink(graph.get(), from, to, &status);
    if (status == kStatusOk) serials.push_back(GraphLink_Serial(link, graph.get()));
  }
  EXPECT_EQ(serials, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(graph->next_link_serial, 3);
  // Without attribute 120 every serial reads 0 and none is consumed.
  auto plain = build(3, {{0, 1}, {1, 2}});
  EXPECT_EQ(GraphLink_Serial(GraphNode_GetLink(Graph_GetNode(plain.get(), 2), 0), plain.get()), 0);
  EXPECT_EQ(plain->next_link_serial, 0);
}

// A declared attribute starts at zero; an undeclared one reads as the missing value, or as the
// caller's default for integers. A second weight reads the first when only the first is declared.
// Bit patterns are compared because == would accept -0.0 for 0.0 and could not match a NaN.
TEST_F(GraphRecordTest, DeclaredValuesReadZeroAndUndeclaredOnesTheMissingValue) {
  auto declared = build(2, {{0, 1}}, {{kLinkAttrWeight, 1}, {kNodeAttrWeight, 1}, {kNodeAttrIndex, 1}});
  auto bare = build(2, {{0, 1}});
  const GraphLink* link = GraphNode_GetLink(Graph_GetNode(declared.get(), 0), 0);
  const GraphLink* bare_link = GraphNode_GetLink(Graph_GetNode(bare.get(), 0), 0);
  EXPECT_EQ(bits_of(GraphLink_Weight(link, declared.get())), 0u);
  EXPECT_EQ(bits_of(GraphLink_Weight2(link, declared.get())), 0u) << "61 falls back to 60";
  EXPECT_EQ(bits_of(GraphLink_Value62(link, declared.get())), kMissingValueBits);
  EXPECT_EQ(bits_of(GraphLink_Value70(link, declared.get())), kMissingValueBits);
  EXPECT_EQ(bits_of(GraphNode_Weight(Graph_GetNode(declared.get(), 1), declared.get())), 0u);
  EXPECT_EQ(bits_of(GraphNode_Weight2(Graph_GetNode(declared.get(), 1), declared.get())), 0u);
  EXPECT_EQ(GraphNode_GetInt(Graph_GetNode(declared.get(), 1), declared.get(), kNodeAttrIndex, -5), 0);
  EXPECT_EQ(bits_of(GraphLink_Weight(bare_link, bare.get())), kMissingValueBits);
  EXPECT_EQ(bits_of(GraphLink_Weight2(bare_link, bare.get())), kMissingValueBits);
  EXPECT_EQ(bits_of(GraphNode_Weight(Graph_GetNode(bare.get(), 0), bare.get())), kMissingValueBits);
  EXPECT_EQ(bits_of(GraphNode_Weight2(Graph_GetNode(bare.get(), 0), bare.get())), kMissingValueBits);
  EXPECT_EQ(GraphNode_GetInt(Graph_GetNode(bare.get(), 1), bare.get(), kNodeAttrIndex, -5), -5);
  // With no attributes declared there is nothing to store per link or node, so no row is made.
  EXPECT_EQ(bare_link->row, nullptr);
  EXPECT_EQ(Graph_GetNode(bare.get(), 0)->row, nullptr);
  EXPECT_EQ(Graph_GetType(bare.get()), 0);
  EXPECT_EQ(bare->node_key_map, nullptr);
  EXPECT_EQ(bare->build_options->settings, &settings);
}

// The third pair, 1 -> 0, repeats 0 -> 1 on the default type, so three of the four links are
// added, and the values 3.5 and -3 are dropped instead of overwriting the first link's.
TEST_F(GraphRecordTest, CreateFromLinksKeepsTheFirstOfRepeatedPairs) {
  struct Case {
    const char* name;
    std::vector<BuildCode> codes;
    bool with60, with61;
    std::vector<double> expect60, expect61;  // per added link, by insertion order
  };
  const double missing = MissingValue();
  const Case cases[] = {
      {"60 and 61 given", {{60, 1}, {61, 1}}, true, true, {1.5, 2.5, 4.5}, {-1, -2, -4}},
      {"61 defaults to 1.0", {{60, 1}, {61, 1}}, true, false, {1.5, 2.5, 4.5}, {1.0, 1.0, 1.0}},
      {"without weights60 nothing is written", {{60, 1}, {61, 1}}, false, true, {0, 0, 0}, {0, 0, 0}},
      {"without 60 in the layout nothing is written", {{61, 1}}, true, true, {missing, missing, missing}, {0, 0, 0}},
      {"61 absent reads 60", {{60, 1}}, true, true, {1.5, 2.5, 4.5}, {1.5, 2.5, 4.5}},
  };
  const int32_t from[] = {0, 1, 1, 2};
  const int32_t to[] = {1, 2, 0, 3};
  const double w60[] = {1.5, 2.5, 3.5, 4.5};
  const double w61[] = {-1, -2, -3, -4};
  for (const Case& c : cases) {
    GraphBuildOptions* options = GraphBuildOptions_Create(&settings, nullptr);
    for (const BuildCode& code : c.codes) GraphBuildOptions_Set(options, code.code, code.value);
    int32_t status = -1;
    testhost::GraphHandle graph(Graph_CreateFromLinks(nullptr, 3, 4, from, to, c.with60 ? w60 : nullptr,
                                                      c.with61 ? w61 : nullptr, options, &status));
    // Freed before the graph is read, so the graph must not rely on the caller's options.
    GraphBuildOptions_Free(options);
    ASSERT_EQ(status, kStatusOk) << c.name;
    // Stops on a wrong count, because the arrays below have room for exactly three links.
    ASSERT_EQ(Graph_LinkCount(graph.get()), 3) << c.name;
    EXPECT_EQ(Graph_NodeCount(graph.get()), 4) << c.name << ": link 2 -> 3 grows the nodes";
    EXPECT_EQ(graph->settings, &settings);
    int32_t f[3], t[3];
    double got60[3], got61[3];
    Graph_GetLinkArrays(graph.get(), f, t, got60, got61, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bits_of(got60[i]), bits_of(c.expect60[i])) << c.name << ", link " << i;
      EXPECT_EQ(bits_of(got61[i]), bits_of(c.expect61[i])) << c.name << ", link " << i;
    }
  }
}

// The first five links are good and the sixth has a negative end, so the failure comes with a
// graph partly built, and the live block count shows whether it was given back. The options exist
// before the baseline is taken and so do not disturb it.
TEST_F(GraphRecordTest, CreateFromLinksGivesNullAndLeavesNothingOnFailure) {
  GraphBuildOptions* options = GraphBuildOptions_Create(&settings, nullptr);
  GraphBuildOptions_Set(options, kLinkAttrWeight, 1);
  GraphBuildOptions_Set(options, kBuildSummary, 1);
  const int32_t from[] = {0, 1, 2, 3, 0, 4};
  const int32_t to[] = {1, 2, 3, 4, 4, -1};
  const double w[] = {1, 2, 3, 4, 5, 6};
  const int64_t baseline = host.live_blocks();
  int32_t status = 0;
  handler.clear();
  EXPECT_EQ(Graph_CreateFromLinks(nullptr, 5, 6, from, to, w, nullptr, options, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument) << "a negative index in the sixth link";
  EXPECT_EQ(handler.reports_with(kMessageAddLinkFailed).size(), 1u);
  EXPECT_EQ(host.live_blocks(), baseline) << "the partly built graph is destroyed";
  EXPECT_EQ(Graph_CreateFromLinks(nullptr, 5, 2, nullptr, to, w, nullptr, options, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(Graph_CreateFromLinks(nullptr, 5, -1, from, to, w, nullptr, options, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);

  // Only the five good links are passed this time, so a run in which no allocation fails succeeds.
  sweep_allocation_failures([&] {
    int32_t s = -1;
    Graph* graph = Graph_CreateFromLinks(nullptr, 5, 5, from, to, w, nullptr, options, &s);
    if (s == kStatusOk) {
      EXPECT_EQ(Graph_LinkCount(graph), 5);
    } else {
      EXPECT_EQ(graph, nullptr);
    }
    Graph_Destroy(graph);
    return s;
  });
  GraphBuildOptions_Free(options);
}

// A refused creation returns null, sets the status and leaves nothing allocated. The cases write
// the option fields directly instead of going through GraphBuildOptions_Set, so the checks
// exercised are those of Graph_Create itself.
TEST_F(GraphRecordTest, CreateRefusesWhatItCannotBuild) {
  GraphBuildOptions* options = GraphBuildOptions_Create(&settings, nullptr);
  // Set aside because one case clears it; it is put back before the options are used again and
  // freed.
  GraphExtSettings* saved = options->settings;
  struct Case {
    const char* name;
    int32_t type;
    int32_t n;
    bool without_settings;
  };
  const Case cases[] = {
      {"negative node count", 0, -1, false}, {"type 3", 3, 4, false},  {"type -1", -1, 4, false},
      {"no settings", 0, 4, true},
  };
  const int64_t baseline = host.live_blocks();
  for (const Case& c : cases) {
    options->graph_type = c.type;
    options->settings = c.without_settings ? nullptr : saved;
    int32_t status = 0;
    EXPECT_EQ(Graph_Create(options, c.n, &status), nullptr) << c.name;
    EXPECT_EQ(status, kStatusBadArgument) << c.name;
    EXPECT_EQ(host.live_blocks(), baseline) << c.name;
  }
  int32_t status = 0;
  EXPECT_EQ(Graph_Create(nullptr, 3, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  options->settings = saved;
  options->graph_type = 0;
  // Zero nodes make a valid graph, and both capacities start at 10, not 0.
  Graph* empty = Graph_Create(options, 0, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(Graph_NodeCount(empty), 0);
  EXPECT_EQ(empty->node_capacity, 10);
  EXPECT_EQ(empty->link_capacity, 10);
  Graph_Destroy(empty);
  GraphBuildOptions_Free(options);
  Graph_Destroy(nullptr);
}

// Each capacity is at least its hint and the node count: hint 3 with 20 nodes gives 20, hint 50
// gives 50. The link pool's block size follows the link capacity.
TEST_F(GraphRecordTest, CapacitiesFollowTheHintsAndTheNodeCount) {
  GraphBuildOptions* options = GraphBuildOptions_Create(&settings, nullptr);
  options->node_capacity = 3;
  options->link_capacity = 50;
  int32_t status = 0;
  Graph* graph = Graph_Create(options, 20, &status);
  EXPECT_EQ(graph->node_capacity, 20);
  EXPECT_EQ(graph->link_capacity, 50);
  EXPECT_EQ(graph->link_pool->items_per_block, 50);
  Graph_Destroy(graph);
  options->link_capacity = 0;
  graph = Graph_Create(options, 30, &status);
  EXPECT_EQ(graph->link_capacity, 30) << "the link hint is compared with the node count";
  for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(Graph_GetNode(graph, i)->index, i);
  Graph_Destroy(graph);
  GraphBuildOptions_Free(options);
}

// Adding 0 -> 15 to five nodes creates nodes 5 to 15 as well, since node indexes have no gaps. The
// capacity goes to 32, twice the 16 nodes now needed, and the slots past the node count stay null.
TEST_F(GraphRecordTest, ALinkBeyondTheLastNodeGrowsTheNodes) {
  auto graph = build(5, {}, {{kNodeAttrWeight, 1}});
  int32_t status = -1;
  GraphLink* link = Graph_AddLink(graph.get(), 0, 15, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(Graph_NodeCount(graph.get()), 16);
  EXPECT_EQ(graph->node_capacity, 32);
  EXPECT_EQ(link->to, Graph_GetNode(graph.get(), 15));
  for (int32_t i = 5; i < 16; ++i) {
    ASSERT_NE(Graph_GetNode(graph.get(), i), nullptr);
    EXPECT_EQ(Graph_GetNode(graph.get(), i)->index, i);
    EXPECT_NE(Graph_GetNode(graph.get(), i)->row, nullptr) << "new nodes get rows as well";
  }
  for (int64_t i = 16; i < 32; ++i) EXPECT_EQ(graph->nodes[i], nullptr);
  EXPECT_EQ(Graph_GetNode(graph.get(), 16), nullptr);
}

// A star whose centre gains one link per step, so its adjacency array is watched through each
// growth. The capacity doubles from 4 to 1024; link 1025 then takes it to 2024, link 2025 to 3024
// and link 3025 to 4024, which is why 3030 leaves are enough.
TEST_F(GraphRecordTest, AdjacencyDoublesTo1024AndThenGrowsBy1000) {
  auto graph = build(1, {}, {{kBuildNodeCapacity, 3100}, {kBuildLinkCapacity, 3100}});
  std::vector<int32_t> capacities;
  for (int32_t leaf = 1; leaf <= 3030; ++leaf) {
    int32_t status = -1;
    Graph_AddLink(graph.get(), 0, leaf, &status);
    ASSERT_EQ(status, kStatusOk);
    const int32_t capacity = Graph_GetNode(graph.get(), 0)->adjacency_capacity;
    if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 16, 32, 64, 128, 256, 512, 1024, 2024, 3024, 4024}));
  std::vector<int32_t> expected(3030);
  for (int32_t i = 0; i < 3030; ++i) expected[i] = i + 1;
  EXPECT_EQ(neighbours(graph.get(), 0), expected);
}

// A refused link leaves both counts as they were and is reported once, at level 4, with the two
// indexes. INT32_MAX is refused although it is not negative: the graph would need one node more
// than an int32_t can count.
TEST_F(GraphRecordTest, RefusedLinksAreReportedWithTheirIndexesAndChangeNothing) {
  auto graph = build(3, {{0, 1}});
  struct Case {
    int32_t from, to;
  };
  const Case cases[] = {{-1, 2}, {2, -7}, {INT32_MAX, 0}, {1, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  for (const Case& c : cases) {
    handler.clear();
    int32_t status = 0;
    EXPECT_EQ(Graph_AddLink(graph.get(), c.from, c.to, &status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
    const auto reports = handler.reports_with(kMessageAddLinkFailed);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 4);
    ASSERT_EQ(reports[0].arguments.size(), 2u);
    EXPECT_EQ(std::get<int64_t>(reports[0].arguments[0]), c.from);
    EXPECT_EQ(std::get<int64_t>(reports[0].arguments[1]), c.to);
    EXPECT_EQ(Graph_NodeCount(graph.get()), 3);
    EXPECT_EQ(Graph_LinkCount(graph.get()), 1);
  }
  // A node whose adjacency holds INT32_MAX entries can take no more.
  GraphNode* full = Graph_GetNode(graph.get(), 2);
  // Faked, since filling the list for real would take over two billion links. The node is tried as
  // the to end and then as the from end, and the count is put back before the graph is destroyed,
  // because the array does not hold that many entries.
  full->link_count = INT32_MAX;
  int32_t status = 0;
  EXPECT_EQ(Graph_AddLink(graph.get(), 0, 2, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(Graph_AddLink(graph.get(), 2, 0, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  full->link_count = 0;

  // A zeroed record with settings only: it has no nodes, but the failure can still be reported.
  // With a null graph there are no settings either, and just the result and status are checked.
  Graph no_nodes{};
  no_nodes.settings = &settings;
  handler.clear();
  EXPECT_EQ(Graph_AddLink(&no_nodes, 0, 1, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(handler.reports_with(kMessageAddLinkFailed).size(), 1u);
  EXPECT_EQ(Graph_AddLink(nullptr, 0, 1, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

// Many attributes and summaries are requested so that the sweep meets many different allocations.
// The low capacity hints serve the same end: link storage cannot start with room for all 78 links
// and has to be extended while they are added.
TEST_F(GraphRecordTest, EveryAllocationFailureLeavesNothingBehind) {
  testhost::EdgeList karate;
  std::string error;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &karate, &error)) << error;
  const std::vector<BuildCode> every_request = {
      {kBuildSummary, 1}, {kBuildCentrLinkA, 3}, {kBuildReach, 1}, {kLinkAttrWeight, 1}, {kLinkAttrWeight2, 1},
      {kNodeAttrWeight, 1}, {kNodeAttrIndex, 1}, {kLinkAttrValue64, 1}, {kBuildNodeCapacity, 4}, {kBuildLinkCapacity, 8}};
  for (int32_t type : {0, 1, 2}) {
    std::vector<BuildCode> codes = every_request;
    codes.push_back({kBuildGraphType, type});
    const int64_t failures = sweep_allocation_failures([&] {
      int32_t status = -1;
      Graph* graph = testhost::build_graph(&settings, karate, codes, &status);
      if (status == kStatusOk) {
        EXPECT_EQ(Graph_LinkCount(graph), 78);
      }
      Graph_Destroy(graph);
      return status;
    });
    // A floor on the number of failures, so the test cannot pass on a sweep that ended early.
    EXPECT_GT(failures, 30) << "type " << type;
  }
}

// Host handles that count their release.
struct CountingHandles {
  HostKeyMap map{};
  HostTextConverter converter{};
  // Static, because the capture-free lambdas below have no object to count in. The counts are
  // therefore shared between instances and outlive them, so a test resets them first.
  static inline int maps_destroyed = 0;
  static inline int converters_closed = 0;
  CountingHandles() {
    map.destroy = [](HostKeyMap*) { return ++maps_destroyed, 0; };
    converter.close = [](HostTextConverter*) { return ++converters_closed, 0; };
  }
};

TEST_F(GraphRecordTest, DestroyReleasesAKeyMapItFinds) {
  // Declared outside the inner scope, so the handles still exist when destroying the graph calls
  // them.
  CountingHandles handles;
  CountingHandles::maps_destroyed = 0;
  CountingHandles::converters_closed = 0;
  const int64_t baseline = host.live_blocks();
  {
    auto graph = build(4, {{0, 1}, {2, 3}});
    // The map is put together by hand with buffers, a pool with one item taken, a host map and a
    // converter. Once it hangs on the graph, the graph owns it, and the end of the scope must
    // release the lot.
    auto* map = static_cast<NodeKeyMap*>(host_pool_alloc(settings.pool, sizeof(NodeKeyMap), true));
    map->settings = &settings;
    map->reserved = -1;
    map->index_array = static_cast<int32_t*>(host_pool_alloc(settings.pool, 16, true));
    map->key_buffer1 = host_pool_alloc(settings.pool, 8, true);
    map->key_buffer2 = host_pool_alloc(settings.pool, 8, true);
    map->key_pool = BlockPool_Create(&settings, 16, 4);
    BlockPool_Alloc(map->key_pool);
    map->map_handle = &handles.map;
    map->text_converter = static_cast<TextConverter*>(host_pool_alloc(settings.pool, sizeof(TextConverter), true));
    map->text_converter->handle = &handles.converter;
    graph->node_key_map = map;
  }
  EXPECT_EQ(CountingHandles::maps_destroyed, 1);
  EXPECT_EQ(CountingHandles::converters_closed, 1);
  EXPECT_EQ(host.live_blocks(), baseline);

  // Null fields are skipped.
  auto* bare = static_cast<NodeKeyMap*>(host_pool_alloc(settings.pool, sizeof(NodeKeyMap), true));
  // Only settings is filled, so there is no host handle to close and the destroyed count has to
  // stay at 1.
  bare->settings = &settings;
  NodeKeyMap_Destroy(bare);
  NodeKeyMap_Destroy(nullptr);
  EXPECT_EQ(host.live_blocks(), baseline);
  EXPECT_EQ(CountingHandles::maps_destroyed, 1);
}

}  // namespace
