/*
 * Runs the engine on small link tables and compares the node lists, weights, node ranges and
 * messages it produces with values worked out by hand, by a plain sequential model or by networkx.
 * Many tests go through one helper that copies the engine's state into a plain value from inside a
 * callback of the run, so the comparisons can wait until the run is over. The others inspect the
 * state directly, or stop the run or hand it a damaged table and look at the returned code and the
 * solution's status. Options set on the fixture stay in force for later runs of the same test.
 */
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "commlib/base/comm_worker.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/engine_node_weight_expected.h"
#include "tests/support/engine_fixture.h"

namespace {

// What a run returns for a table it refuses; the solution's status is then -2, so the tests check
// both.
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

// Shared by the tests below: a run's input is taken out as one value, in which lists can be looked
// up by node.
class ReadLinkDataTest : public EngineTest {
 protected:
  // Node weights, ranges and records of a run's input.
  struct Input {
    int32_t nodes = 0;
    int64_t links = 0;
    double total_weight = 0;
    double unit = 0;  // what every weight was read divided by
    int32_t max_neighs = 0;
    std::vector<double> node_weight;
    // One inclusive pair of first and last node for each thread; a thread without nodes has {0,
    // -1}.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<WalkedRecord> records;
  };

  // Copies values and keeps no pointer into the app, so the result stays usable after the run. A
  // failed run is reported but does not end the test, and what comes back may then hold only the
  // defaults.
  Input read(GraphLinkTable* table) {
    Input input;
    const int32_t code = run_inspecting(table, [&input](CommApp& app) {
      const CommEngineState& s = app.engine_state;
      input.nodes = app.nodes;
      input.links = app.links;
      input.total_weight = app.total_weight;
      input.unit = s.link_weight_unit;
      input.max_neighs = s.max_neighs;
      input.node_weight.assign(s.node_weight, s.node_weight + app.nodes);
      for (int32_t k = 0; k < app.thread_count; ++k) input.ranges.emplace_back(s.thread_first_node[k], s.thread_last_node[k]);
      input.records = walk_all(app);
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(solution->status, 0);
    return input;
  }

  // Finds a node's record by its number and not by its position. The node must have a record,
  // because the result of the search is dereferenced directly.
  static const WalkedRecord& of(const Input& input, int32_t node) {
    return *std::find_if(input.records.begin(), input.records.end(),
                         [node](const WalkedRecord& r) { return r.node == node; });
  }
};

// Undirected links at both ends in link order, a self-link twice, W twice
// the weight sum; the weights in the run's unit, their mean magnitude 2.
TEST_F(ReadLinkDataTest, UndirectedLinksAreListedAtBothEnds) {
  // The weights sum to 8 over 4 links, so the mean and the unit are 2 and the links read as 0.75,
  // 2, 1 and 0.25. Each counts at both ends: W is 2 * 4 = 8, and node 2 weighs 2 + 2 + 1 = 5 with
  // its self-link taken twice.
  GraphLinkTable* table = table_of(edge_list(4, {{0, 1}, {2, 2}, {1, 2}, {3, 0}}, {1.5, 4.0, 2.0, 0.5}));
  const Input input = read(table);
  EXPECT_EQ(input.links, 8);
  EXPECT_EQ(input.unit, 2.0);
  EXPECT_EQ(input.total_weight, 8.0);
  EXPECT_EQ(input.node_weight, (std::vector<double>{1.0, 1.75, 5.0, 0.25}));
  ASSERT_EQ(input.records.size(), 4u);
  EXPECT_EQ(of(input, 0).neighbours, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(of(input, 0).weights, (std::vector<double>{0.75, 0.25}));
  EXPECT_EQ(of(input, 2).neighbours, (std::vector<int32_t>{2, 2, 1})) << "a self-link stays, twice";
  EXPECT_EQ(of(input, 2).weights, (std::vector<double>{2.0, 2.0, 1.0}));
  EXPECT_EQ(input.max_neighs, 3);
  // Records also come in node order, which later tests rely on when they index them by node.
  for (size_t i = 0; i < input.records.size(); ++i) EXPECT_EQ(input.records[i].node, static_cast<int32_t>(i));
  expect_nothing_left("undirected");
}

TEST_F(ReadLinkDataTest, DirectedLinksAreListedAtTheirFromNode) {
  // The last argument selects a directed graph. The link from -1 is left out of the lists and the
  // total, (1 + 2 + 3) / 2 = 3, but its weight still counts in the mean, 15 / 4 = 3.75, and the
  // link itself in the link count.
  GraphLinkTable* table = table_of(edge_list(4, {{0, 1}, {2, 0}, {0, 3}, {-1, 2}}, {1.0, 2.0, 3.0, 9.0}), 1);
  const Input input = read(table);
  EXPECT_EQ(input.links, 4);
  EXPECT_EQ(input.unit, 2.0) << "the power of two at or below the mean magnitude, 3.75";
  EXPECT_EQ(input.total_weight, 3.0) << "a link with a negative from is skipped";
  EXPECT_EQ(of(input, 0).neighbours, (std::vector<int32_t>{1, 3}));
  EXPECT_TRUE(of(input, 1).neighbours.empty()) << "only incoming links";
  EXPECT_EQ(of(input, 2).neighbours, (std::vector<int32_t>{0}));
}

// A missing weight column must act as a column of ones, without one being added to the caller's
// table.
TEST_F(ReadLinkDataTest, WithoutWeightsEveryLinkWeighsOne) {
  struct Case {
    const char* name;
    int32_t graph_type;
    testhost::EdgeList edges;
    double total_weight;
    std::vector<double> node_weight;
  };
  const Case cases[] = {
      {"undirected", 0, edge_list(3, {{0, 1}, {1, 2}}), 4.0, {1.0, 2.0, 1.0}},
      {"directed, one link dropped", 1, edge_list(3, {{0, 1}, {-1, 2}, {1, 2}, {1, 0}}), 3.0, {1.0, 2.0, 0.0}},
  };
  for (const Case& c : cases) {
    GraphLinkTable* table = table_of(c.edges, c.graph_type);
    const Input input = read(table);
    EXPECT_EQ(input.total_weight, c.total_weight) << c.name;
    EXPECT_EQ(input.node_weight, c.node_weight) << c.name;
    // In both cases node 1 has exactly two list entries, so one expectation serves them both.
    EXPECT_EQ(of(input, 1).weights, (std::vector<double>{1.0, 1.0})) << c.name;
    EXPECT_EQ(table->link_weight, nullptr) << c.name << ": the table stays without weights";
    expect_nothing_left(c.name);
  }
}

// The volume of a node is the length of its list, and a list is not split between threads. With
// the heavy node 0, four of the eight entries sit in one list: the first thread gets nothing, the
// second nodes 0 to 2 with six entries, the third the last two. On the path both threads get three
// entries.
TEST_F(ReadLinkDataTest, NodesAreDealtByListVolume) {
  struct Case {
    const char* name;
    int32_t threads;
    testhost::EdgeList edges;
    std::vector<std::pair<int32_t, int32_t>> ranges;
  };
  const Case cases[] = {
      {"fewer entries than threads", 5, edge_list(4, {{0, 1}, {2, 3}}), {{0, 3}, {0, -1}, {0, -1}, {0, -1}, {0, -1}}},
      {"heavy node 0", 3, edge_list(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}), {{0, -1}, {0, 2}, {3, 4}}},
      {"a path", 2, edge_list(4, {{0, 1}, {1, 2}, {2, 3}}), {{0, 1}, {2, 3}}},
      {"no links", 3, edge_list(3, {}), {{0, 2}, {0, -1}, {0, -1}}},
  };
  for (const Case& c : cases) {
    options->engine_threads = c.threads;
    const Input input = read(table_of(c.edges));
    EXPECT_EQ(input.ranges, c.ranges) << c.name;
    // Nodes without links still get a record, also when the table has no links and the first
    // thread takes every node.
    EXPECT_EQ(static_cast<int32_t>(input.records.size()), c.edges.node_count) << c.name;
  }
}

// Links over several of the workers' gathering stretches, with hubs,
// self-links and (directed) dropped links: every list holds its links in
// link order and every node its weight (in the run's unit: 2, at or below
// a mean of about 2.9), whatever the thread count; a bad node in any
// worker's share of the links refuses the table.
TEST_F(ReadLinkDataTest, ListsKeepLinkOrderWhateverTheThreadCount) {
  constexpr int32_t kNodes = 300;
  constexpr int32_t kLinks = 2600;
  // A fixed seed gives the same links on each execution. The state runs on from the undirected
  // graph into the directed one, so the two differ.
  uint32_t state = 12345;
  const auto next = [&state](uint32_t bound) {
    // Unsigned arithmetic wraps by definition. The shift discards the low bits, which repeat with
    // short periods in a generator of this kind.
    state = state * 1664525u + 1013904223u;
    return static_cast<int32_t>((state >> 8) % bound);
  };
  for (int32_t type : {0, 1}) {
    testhost::EdgeList edges;
    edges.node_count = kNodes;
    for (int32_t k = 0; k < kLinks; ++k) {
      // Every seventh link starts at one of the first eight nodes, which makes those the hubs.
      const int32_t a = k % 7 == 0 ? next(8) : next(kNodes);
      edges.from.push_back(type == 1 && k % 97 == 5 ? -1 : a);
      edges.to.push_back(k % 89 == 3 ? a : next(kNodes));
      // Weights are quarters from 1.0 to 4.75. Halved by the unit they are multiples of 1/8, so
      // their sums are exact in a double and can be compared for equality whatever order the
      // threads add them in.
      edges.weights.push_back(1.0 + next(16) / 4.0);
    }
    std::vector<WalkedRecord> expected(kNodes);
    std::vector<double> node_weight(kNodes, 0.0);
    // Adds one entry to the model's list of a node. An undirected self-link calls it twice for the
    // same node, which gives the two entries the engine lists.
    const auto list = [&](int32_t at, int32_t other, double weight) {
      expected[at].neighbours.push_back(other);
      expected[at].weights.push_back(weight);
      node_weight[at] += weight;
    };
    for (int32_t k = 0; k < kLinks; ++k) {
      // Only the directed graph has negative from nodes; such a link adds nothing to the model.
      if (edges.from[k] < 0) continue;
      list(edges.from[k], edges.to[k], edges.weights[k] / 2.0);
      if (type == 0) list(edges.to[k], edges.from[k], edges.weights[k] / 2.0);
    }
    for (int32_t threads : {1, 2, 3, 7}) {
      options->engine_threads = threads;
      const Input input = read(table_of(edges, type));
      EXPECT_EQ(input.unit, 2.0);
      EXPECT_EQ(input.node_weight, node_weight) << "type " << type << " on " << threads;
      ASSERT_EQ(input.records.size(), expected.size());
      for (int32_t n = 0; n < kNodes; ++n) {
        EXPECT_EQ(input.records[n].node, n);
        EXPECT_EQ(input.records[n].neighbours, expected[n].neighbours) << "node " << n << " on " << threads;
        EXPECT_EQ(input.records[n].weights, expected[n].weights) << "node " << n << " on " << threads;
      }
    }
    // The first, the middle and the last link, with three threads. None of the three is a dropped
    // link, so each bad node has to be noticed. Node 300 is the first number past the valid range
    // 0 to 299.
    for (int32_t bad : {0, kLinks / 2, kLinks - 1}) {
      testhost::EdgeList broken = edges;
      broken.to[bad] = kNodes;
      options->engine_threads = 3;
      EXPECT_EQ(run_to_levels(table_of(broken, type)), kBadArgument) << "type " << type << ", link " << bad;
      EXPECT_EQ(solution->status, -2);
      expect_nothing_left("bad node");
    }
  }
}

// networkx's weighted degrees, in the run's unit.
TEST_F(ReadLinkDataTest, NodeWeightsAreNetworkxWeightedDegrees) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t nodes;
    const std::vector<int32_t>& from;
    const std::vector<int32_t>& to;
    const std::vector<double>& weights;
    const std::vector<double>& expected;
  };
  const Case cases[] = {
      {"karate", 0, kKarateWeightedNodes, kKarateWeightedFrom, kKarateWeightedTo, kKarateWeightedWeights,
       kKarateWeightedNodeWeights},
      {"directed", 1, kDirectedFixtureNodes, kDirectedFixtureFrom, kDirectedFixtureTo, kDirectedFixtureWeights,
       kDirectedFixtureNodeWeights},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      testhost::EdgeList edges;
      edges.node_count = c.nodes;
      edges.from = c.from;
      edges.to = c.to;
      edges.weights = c.weights;
      const Input input = read(table_of(edges, c.type));
      // In the run's unit, a power of two: dividing by it is exact.
      std::vector<double> in_unit = c.expected;
      // The reference degrees are in the table's own weights, so they are brought to the unit the
      // run reports before comparing.
      for (double& weight : in_unit) weight /= input.unit;
      EXPECT_EQ(input.node_weight, in_unit) << c.name << " on " << threads;
      // A node weighs the sum of its list, so the node weights add up to the total in both graph
      // types.
      EXPECT_EQ(input.total_weight, std::accumulate(in_unit.begin(), in_unit.end(), 0.0)) << c.name;
    }
  }
}

TEST_F(ReadLinkDataTest, ReleasedColumnsLeaveNoPointerBehind) {
  options->free_link_arrays = 1;
  GraphLinkTable* table = table_of(edge_list(3, {{0, 1}, {1, 2}}, {2.0, 3.0}));
  // Looks while the run is still going: the engine's column pointers are already null, yet the
  // lists can be walked. The mean of 2 and 3 is 2.5, so the unit is 2 and node 1 reads 1.0 and
  // 1.5.
  const int32_t code = run_inspecting(table, [](CommApp& app) {
    EXPECT_EQ(app.engine_state.link_from, nullptr);
    EXPECT_EQ(app.engine_state.link_to, nullptr);
    EXPECT_EQ(app.engine_state.link_weight, nullptr);
    EXPECT_EQ(walk_all(app)[1].weights, (std::vector<double>{1.0, 1.5})) << "the pages keep them, in the unit 2";
    return 0;
  });
  EXPECT_EQ(code, 0);
  // The caller's table is cleared as well, so later use of it meets null and not a released
  // column.
  EXPECT_EQ(table->from, nullptr);
  EXPECT_EQ(table->to, nullptr);
  EXPECT_EQ(table->link_weight, nullptr);
}

// The table is read in place, every weight divided by the weights' unit:
// their common magnitude (each then weighs exactly 1), else the power of two
// at or below their mean magnitude; the resolutions are divided by the same
// unit. The table keeps its own weights.
TEST_F(ReadLinkDataTest, WeightsAreReadInTheirUnitAndTheTableKeepsItsOwn) {
  // Equal weights are divided by themselves: 0.3 reads as exactly 1, where the power of two 0.25
  // would give 1.2. For 1.0, 2.5 and 7.0 the mean is 3.5, so the unit is 2 and they read as 0.5,
  // 1.25 and 3.5.
  const struct {
    const char* name;
    std::vector<double> weights;  // of the path 0-1-2-3; none: every link weighs 1
    double unit;
    std::vector<double> read;  // as the run reads them
  } cases[] = {
      {"no weights", {}, 1.0, {1.0, 1.0, 1.0}},
      {"unit weights", {1.0, 1.0, 1.0}, 1.0, {1.0, 1.0, 1.0}},
      {"all 1e-11", {1e-11, 1e-11, 1e-11}, 1e-11, {1.0, 1.0, 1.0}},
      {"all 0.3", {0.3, 0.3, 0.3}, 0.3, {1.0, 1.0, 1.0}},
      {"all 1.3e154", {1.3e154, 1.3e154, 1.3e154}, 1.3e154, {1.0, 1.0, 1.0}},
      {"mean 3.5", {1.0, 2.5, 7.0}, 2.0, {0.5, 1.25, 3.5}},
      {"mean 0.375", {0.125, 0.25, 0.75}, 0.25, {0.5, 1.0, 3.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GraphLinkTable* table = table_of(edge_list(4, {{0, 1}, {1, 2}, {2, 3}}, c.weights));
    // Kept to show afterwards that the table still points to the same column, with the same
    // numbers in it.
    const double* column = table->link_weight;
    double unit_of_resolutions = 0.0;
    std::vector<WalkedRecord> records;
    double total = 0.0;
    EXPECT_EQ(run_inspecting(table, [&](CommApp& app) {
      unit_of_resolutions = app.engine_state.mean_link_weight;
      records = walk_all(app);
      total = app.total_weight;
      return 0;
    }), 0);
    EXPECT_EQ(unit_of_resolutions, c.unit);
    ASSERT_EQ(records.size(), 4u);
    // On the path, node 1 touches links 0 and 1 and node 2 touches links 1 and 2, so together
    // these two lists show all three weights.
    EXPECT_EQ(records[1].weights, (std::vector<double>{c.read[0], c.read[1]}));
    EXPECT_EQ(records[2].weights, (std::vector<double>{c.read[1], c.read[2]}));
    EXPECT_EQ(total, 2.0 * (c.read[0] + c.read[1] + c.read[2]));
    EXPECT_EQ(table->link_weight, column);
    if (column != nullptr) {
      EXPECT_EQ(std::vector<double>(column, column + 3), c.weights);
    }
    expect_nothing_left(c.name);
  }
}

TEST_F(ReadLinkDataTest, PrintLevelTwoSendsOnlyTheLongestList) {
  GraphLinkTable* table = table_of(edge_list(3, {{0, 1}, {0, 2}}));
  for (int32_t level : {1, 2}) {
    // Drops what the previous level left, so that each level is judged by its own messages.
    handler.clear();
    options->print_level = level;
    read(table);
    const auto reports = handler.reports();
    if (level == 1) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 0x85ffe011u);
    // Node 0 has the longest list, with two entries; the length arrives as a double.
    EXPECT_EQ(std::get<double>(reports[0].arguments[0]), 2.0);
  }
  EXPECT_TRUE(handler.texts().empty()) << "debug level 0";
}

TEST_F(ReadLinkDataTest, DebugLinesFollowTheSteps) {
  options->debug_level = 1;
  options->engine_threads = 2;
  read(table_of(edge_list(3, {{0, 1}, {0, 2}})));
  std::vector<std::string> heads;
  // Cuts each line at its first digit, since times and page counts vary between runs. A line
  // without a digit is kept whole.
  for (const auto& text : handler.texts()) heads.push_back(text.text.substr(0, text.text.find_first_of("0123456789")));
  // The order of the steps is part of the expectation. The page line appears twice because the run
  // has two threads.
  EXPECT_EQ(heads, (std::vector<std::string>{"soloist read data time ", "count neighs time ", "alloc neighLinkIds time ",
                                              "populate neighLinkIds time ", "write pages time ", "nPages in thread ",
                                              "nPages in thread ", "captain build neigh array time ",
                                              "readLinkData time "}));
}

TEST_F(ReadLinkDataTest, AnInterruptAtTheFirstPollEndsTheRun) {
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  // With 0 the very first poll already reports the interrupt. The poll count of 1 below shows that
  // the run does not ask again on its way out.
  interrupt.stop_after(0);
  EXPECT_EQ(run_to_levels(table_of(edge_list(3, {{0, 1}, {1, 2}}))), 7);
  EXPECT_EQ(solution->status, 7);
  EXPECT_EQ(interrupt.polls(), 1);
  expect_nothing_left("interrupted");
}

TEST_F(ReadLinkDataTest, TablesTheRunCannotReadAreRefused) {
  struct Case {
    const char* name;
    testhost::EdgeList edges;
    int32_t type;
  };
  // A negative from is refused only in an undirected graph; in a directed one it marks a link to
  // skip.
  const Case cases[] = {
      {"from past the nodes", edge_list(3, {{0, 1}, {3, 2}}), 0},
      {"to below 0", edge_list(3, {{0, -1}}), 0},
      {"negative from, undirected", edge_list(3, {{-1, 1}}), 0},
      {"to past the nodes, directed", edge_list(3, {{0, 3}}), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_to_levels(table_of(c.edges, c.type)), kBadArgument) << c.name;
    EXPECT_EQ(solution->status, -2) << c.name;
    expect_nothing_left(c.name);
  }
  GraphLinkTable* table = table_of(edge_list(3, {{0, 1}}));
  struct Damage {
    const char* name;
    void (*apply)(GraphLinkTable*);
  };
  // The count of 2^31 is the first that an int32 cannot hold. The column behind it still has one
  // link, so the count must be refused before any link is read by it.
  const Damage damages[] = {
      {"negative node count", [](GraphLinkTable* t) { t->node_count = -1; }},
      {"negative link count", [](GraphLinkTable* t) { t->link_count = -1; }},
      {"more links than int32", [](GraphLinkTable* t) { t->link_count = int64_t{1} << 31; }},
      {"no to column", [](GraphLinkTable* t) { t->to = nullptr; }},
  };
  for (const Damage& d : damages) {
    // The copy shares the columns with the good table, so each damage changes only the copy's own
    // fields and the next case starts from a sound table.
    GraphLinkTable copy = *table;
    d.apply(&copy);
    EXPECT_EQ(run_to_levels(&copy), kBadArgument) << d.name;
    EXPECT_EQ(solution->status, -2) << d.name;
  }
  // Even without a table the solution receives its status.
  EXPECT_EQ(run_to_levels(nullptr), kBadArgument);
  EXPECT_EQ(solution->status, -2);
}

}  // namespace
