// Breadth-first traversal: the order of its callbacks on small graphs of each
// type, stopping and aborting from every slot, caller-held and private work
// arrays, the Init refusal and the checks of its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brontelk/src/paths/graph_bfs.h"
#include "core/graph/init_flag_check.h"
#include "core/graph/graph_init_flags.h"
#include "core/containers/queue.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/traversal_fixtures.h"
#include "tests/support/traversal_log.h"

namespace {

class GraphBfsTest : public GraphTest {
 protected:
  // The fixture fixes the nodes and links, and only the type varies, so one shape can be walked
  // under different adjacency rules. traversal_codes also requests the traversal flags, without
  // which the traversal refuses the graph.
  testhost::GraphHandle build_fixture(const TraversalFixture& f, int32_t type) {
    return build(f.node_count, f.links, traversal_codes(type));
  }
};

struct BfsOrderCase {
  const TraversalFixture* fixture;
  std::vector<int32_t> types;
  std::string expected;  // from source 0
};

// A node is discovered as soon as a link first reaches it, but examined only when its turn in the
// queue comes. On the type 0 triangle D1 and D2 therefore both precede X1. Of two parallel links
// the newer is scanned first, so link 1 is the tree edge and link 0 the other.
TEST_F(GraphBfsTest, CallbackOrderOnSmallGraphsOfEachType) {
  // Types 0 and 2 list every link at both ends and so walk alike; type 1
  // follows out-links only.
  const std::vector<BfsOrderCase> cases = {
      {&kPath, {0, 2}, "I0 I1 I2 D0 X0 T0:0>1 D1 F0 X1 N0:1>0 T1:1>2 D2 F1 X2 N1:2>1 F2"},
      {&kPath, {1}, "I0 I1 I2 D0 X0 T0:0>1 D1 F0 X1 T1:1>2 D2 F1 X2 F2"},
      {&kTriangle, {0, 2}, "I0 I1 I2 D0 X0 T0:0>1 D1 T2:0>2 D2 F0 X1 N0:1>0 N1:1>2 F1 X2 N2:2>0 N1:2>1 F2"},
      {&kTriangle, {1}, "I0 I1 I2 D0 X0 T0:0>1 D1 F0 X1 T1:1>2 D2 F1 X2 N2:2>0 F2"},
      {&kSelfLink, {0, 2}, "I0 I1 D0 X0 N0:0>0 T1:0>1 D1 F0 X1 N1:1>0 F1"},
      {&kSelfLink, {1}, "I0 I1 D0 X0 N0:0>0 T1:0>1 D1 F0 X1 F1"},
      {&kParallel, {0, 2}, "I0 I1 D0 X0 T1:0>1 D1 N0:0>1 F0 X1 N1:1>0 N0:1>0 F1"},
      {&kParallel, {1}, "I0 I1 D0 X0 T1:0>1 D1 N0:0>1 F0 X1 F1"},
      {&kFinished, {0, 2}, "I0 I1 I2 D0 X0 T0:0>1 D1 T1:0>2 D2 F0 X1 N0:1>0 N2:1>2 F1 X2 N1:2>0 N2:2>1 F2"},
      {&kFinished, {1}, "I0 I1 I2 D0 X0 T0:0>1 D1 T1:0>2 D2 F0 X1 F1 X2 N2:2>1 F2"},
      // In-links are adjacency entries on type 2: node 0 reaches the others.
      {&kBackward, {0, 2}, "I0 I1 I2 D0 X0 T0:0>1 D1 F0 X1 N0:1>0 T1:1>2 D2 F1 X2 N1:2>1 F2"},
      {&kBackward, {1}, "I0 I1 I2 D0 X0 F0"},
  };
  for (const BfsOrderCase& c : cases) {
    for (int32_t type : c.types) {
      SCOPED_TRACE(std::string(c.fixture->name) + " type " + std::to_string(type));
      auto graph = build_fixture(*c.fixture, type);
      TraversalLog log(graph.get(), kBfsLetters);
      const GraphBFSVisitor visitor = logging_bfs_visitor();
      // Neither 9 nor -5 is a value the traversal writes here. A colour of 0 afterwards proves
      // that the traversal initialised the array, and a pred of -5 proves that the entry was left
      // alone.
      std::vector<int32_t> colour(c.fixture->node_count, 9);
      std::vector<int32_t> pred(c.fixture->node_count, -5);
      EXPECT_EQ(GraphBFS_Traverse(graph.get(), &visitor, &settings, 0, nullptr, colour.data(), pred.data(), &log),
                kStatusOk);
      EXPECT_EQ(log.text(), c.expected);
      // Reached nodes end black with their discoverer as predecessor; the
      // others stay white and their pred entries untouched.
      for (int32_t v = 0; v < c.fixture->node_count; ++v) {
        // The log itself tells which nodes were reached. The search is by prefix, so D1 would also
        // match D10; these fixtures have at most three nodes.
        const bool reached = log.text().find("D" + std::to_string(v)) != std::string::npos;
        EXPECT_EQ(colour[v], reached ? 2 : 0) << v;
        // The source has no discoverer, so its entry stays untouched just like that of an
        // unreached node.
        if (!reached || v == 0) {
          EXPECT_EQ(pred[v], -5) << v;
        }
      }
    }
  }
}

// From node 1 the out-links lead 1>2 and then 2>0, so node 2 gets 1 and node 0 gets 2, while the
// source keeps the -1 it was filled with. Null visitor, queue and colours are all accepted.
TEST_F(GraphBfsTest, PredecessorsAreTheDiscoverers) {
  auto graph = build_fixture(kTriangle, 1);
  std::vector<int32_t> pred(3, -1);
  ASSERT_EQ(GraphBFS_Traverse(graph.get(), nullptr, &settings, 1, nullptr, nullptr, pred.data(), nullptr), kStatusOk);
  EXPECT_EQ(pred, (std::vector<int32_t>{2, -1, 1}));
}

TEST_F(GraphBfsTest, EverySlotStopsWithTwoAndAbortsWithItsValue) {
  // On the triangle of type 0 every slot is called; the run ends at the
  // answering call, which is the log's last event.
  const std::vector<std::string> first_calls = {"I0", "D0", "X0", "F0", "T0:0>1", "N0:1>0"};
  // The slots are numbered init, discover, examine, finish, tree edge and other edge, the order of
  // first_calls. An answer of 2 ends the run as a success; 7 stands for other nonzero answers and
  // comes back as the status.
  for (int slot = 0; slot < 6; ++slot) {
    for (int32_t value : {2, 7}) {
      SCOPED_TRACE("slot " + std::to_string(slot) + " answers " + std::to_string(value));
      auto graph = build_fixture(kTriangle, 0);
      TraversalLog log(graph.get(), kBfsLetters);
      log.answer(slot, value);
      const GraphBFSVisitor visitor = logging_bfs_visitor();
      // Counted once the graph and the log exist, so a difference afterwards can only come from
      // the traversal.
      const int64_t live = host.live_blocks();
      EXPECT_EQ(GraphBFS_Traverse(graph.get(), &visitor, &settings, 0, nullptr, nullptr, nullptr, &log),
                value == 2 ? kStatusOk : 7);
      const std::string& text = log.text();
      // A log of one event has no space: rfind then gives npos, adding 1 wraps to 0, and the whole
      // text is compared.
      EXPECT_EQ(text.substr(text.rfind(' ') + 1), first_calls[slot]) << text;
      EXPECT_EQ(host.live_blocks(), live) << "private queue or colours left behind";
    }
  }
}

TEST_F(GraphBfsTest, StopLeavesCallerArraysAsTheyWere) {
  auto graph = build_fixture(kPath, 0);
  TraversalLog log(graph.get(), kBfsLetters);
  log.answer(1, 2, true);  // discover stops, the source's first
  const GraphBFSVisitor visitor = logging_bfs_visitor();
  std::vector<int32_t> colour(3, 9);
  int32_t status = 0;
  // The stale 42 is no node of this graph. If the traversal did not empty the queue before using
  // it, the count below would be 1 instead of 0.
  Queue* queue = Queue_Create(&settings, 1, &status);
  Queue_Push(queue, 42);
  EXPECT_EQ(GraphBFS_Traverse(graph.get(), &visitor, &settings, 0, queue, colour.data(), nullptr, &log), kStatusOk);
  EXPECT_EQ(log.text(), "I0 I1 I2 D0");
  // Every node was whitened by the init pass, and the source turned grey before its discover
  // callback answered. No cleanup of the colours follows a stop.
  EXPECT_EQ(colour, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(queue->count, 0) << "the caller's queue is emptied first; the source is pushed after discover";
  Queue_Destroy(queue);
}

TEST_F(GraphBfsTest, CallerQueueGrowsAndIsKept) {
  // A star of 50 leaves outgrows a queue of capacity 1.
  Links star;
  // All 50 leaves are discovered while node 0 is being examined, so they wait in the queue
  // together and it has to hold at least 50 entries.
  for (int32_t leaf = 1; leaf <= 50; ++leaf) star.push_back({0, leaf});
  auto graph = build(51, star, traversal_codes(0));
  int32_t status = 0;
  Queue* queue = Queue_Create(&settings, 1, &status);
  std::vector<int32_t> colour(51, 0);
  EXPECT_EQ(GraphBFS_Traverse(graph.get(), nullptr, &settings, 0, queue, colour.data(), nullptr, nullptr), kStatusOk);
  // The capacity is read through the caller's own pointer, so growing must keep the Queue object
  // itself in place. The caller still destroys it.
  EXPECT_GE(queue->capacity, 50);
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(colour, std::vector<int32_t>(51, 2));
  Queue_Destroy(queue);
}

TEST_F(GraphBfsTest, PrivateWorkSurvivesEveryAllocationFailure) {
  auto graph = build_fixture(kTriangle, 0);
  // With null for both the queue and the colours the traversal has to allocate its own work
  // memory, which gives the sweep allocations to fail.
  sweep_allocation_failures(
      [&] { return GraphBFS_Traverse(graph.get(), nullptr, &settings, 0, nullptr, nullptr, nullptr, nullptr); });
}

TEST_F(GraphBfsTest, RefusesAGraphWithoutItsInitFlag) {
  // Built without traversal_codes, so the breadth-first flag is absent although the nodes and
  // links are in order.
  auto graph = build(3, {{0, 1}, {1, 2}});  // only the centrality flag
  std::vector<int32_t> colour(3, 9);
  EXPECT_EQ(GraphBFS_Traverse(graph.get(), nullptr, &settings, 0, nullptr, colour.data(), nullptr, nullptr),
            kStatusInitMissing);
  const auto reports = handler.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].level, 4);
  EXPECT_EQ(reports[0].code, 0x82fff0ccu);
  ASSERT_EQ(reports[0].arguments.size(), 2u);
  // The message names the missing flag first and the refusing function second.
  EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[0]), u"GraphBFS_Init");
  EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[1]), u"GraphBFS_Traverse");
  // The fill value survives, so the flag is checked before the colours are initialised.
  EXPECT_EQ(colour, std::vector<int32_t>(3, 9));
}

TEST_F(GraphBfsTest, RefusesSourcesOutsideTheGraphAndMissingArguments) {
  auto graph = build_fixture(kPath, 0);
  std::vector<int32_t> colour(3, 9);
  // The graph has nodes 0 to 2, which makes 3 the first index past the end.
  for (int32_t source : {-1, 3, INT32_MAX}) {
    EXPECT_EQ(GraphBFS_Traverse(graph.get(), nullptr, &settings, source, nullptr, colour.data(), nullptr, nullptr),
              kStatusBadArgument)
        << source;
  }
  EXPECT_EQ(colour, std::vector<int32_t>(3, 9)) << "nothing written before the checks";
  EXPECT_EQ(GraphBFS_Traverse(nullptr, nullptr, &settings, 0, nullptr, nullptr, nullptr, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphBFS_Traverse(graph.get(), nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
            kStatusBadArgument);
  // Bad arguments are told by the status alone, whereas a missing flag also sends a message.
  EXPECT_TRUE(handler.reports().empty());
}

}  // namespace
