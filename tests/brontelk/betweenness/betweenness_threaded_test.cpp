// Betweenness and closeness on worker threads: the same values as on the
// calling thread for every thread count, interrupts, failures of memory,
// pools and thread starts, and the driver's assertions.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/threads/thread_set.h"
#include "host/timer.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/betweenness_fixture.h"

namespace {

using testhost::ObjectKind;

// Each test makes a state, calls run, then reads the arrays back out of that state. Runs on one
// state write to the same arrays, so values to be compared later must be saved before the next
// run.
class ThreadedBetweennessTest : public BetweennessTest {
 protected:
  // A state whose thread set has room for the workers.
  void make_threaded_state(const Graph* g, int32_t threads, int32_t value, bool node, bool link, bool closeness) {
    // The thread count has to be in the options before make_state, or the thread set would not be
    // sized for the workers that run is asked for later.
    options->threads = threads;
    make_state(g, value, node, link, closeness);
  }

  // Every array the run writes, in a fixed order.
  std::vector<Doubles> results(bool weighted, const Graph* g) const {
    // The largest distance is wrapped as an array of one so that the same comparison loop covers
    // it. Its slot is 0 for weighted and 1 for unweighted runs, while the value argument of
    // make_threaded_state is 1 for weighted and 2 for unweighted.
    return {node(weighted, g), link(weighted, g), closeness(weighted, g), in_closeness(weighted, g),
            out_closeness(weighted, g), {state->largest_distance[weighted ? 0 : 1]}};
  }
};

// Closeness has no flag here because the test asks for it in both modes; with node and link both
// false it is computed without betweenness.
struct Mode {
  const char* name;
  bool node;
  bool link;
};

TEST_F(ThreadedBetweennessTest, EveryThreadCountGivesTheSerialValues) {
  options->normalise_betweenness = 1;
  options->normalise_closeness = 1;
  const Mode modes[] = {{"node, link and closeness", true, true}, {"closeness alone", false, false}};
  Sources every_third;
  // Sources 2, 5, 8 up to 119, which is 40 of the 120 nodes.
  for (int32_t s = 2; s < 120; s += 3) every_third.push_back(s);
  for (int32_t type : {0, 1, 2}) {
    auto g = graph(type, random_edges(120, 240, 11u + static_cast<uint32_t>(type), type != 1));
    for (const Mode& mode : modes) {
      for (bool weighted : {false, true}) {
        // A null list means every node is a source. Both casts are needed because a braced list in
        // a range-for must deduce a single element type, and nullptr and a pointer to non-const
        // Sources would not agree.
        for (const Sources* sources : {static_cast<const Sources*>(nullptr), static_cast<const Sources*>(&every_third)}) {
          SCOPED_TRACE("type " + std::to_string(type) + ", " + mode.name + (weighted ? ", weighted" : "") +
                       (sources != nullptr ? ", every third node" : ""));
          // Room for four workers serves all the runs below, including the serial one and those
          // with fewer threads.
          make_threaded_state(g.get(), 4, weighted ? 1 : 2, mode.node, mode.link, true);
          const Outcome serial = run(g.get(), weighted, sources);
          ASSERT_EQ(serial.rc, kStatusOk);
          const std::vector<Doubles> expected = results(weighted, g.get());
          for (int32_t threads : {1, 2, 3, 4}) {
            SCOPED_TRACE(threads);
            // The counter keeps growing over the test, so only the difference belongs to this run.
            // It must equal the thread count even for 1: a single worker is still a started
            // thread, not the calling thread.
            const int64_t started = host.creations(ObjectKind::thread);
            const Outcome threaded = run(g.get(), weighted, sources, threads);
            ASSERT_EQ(threaded.rc, kStatusOk);
            EXPECT_EQ(threaded.status, kStatusOk);
            EXPECT_EQ(host.creations(ObjectKind::thread) - started, threads);
            EXPECT_GT(threaded.memory, 0);
            const std::vector<Doubles> got = results(weighted, g.get());
            // The tolerance is not zero because workers may add their shares in another order than
            // the serial run, and floating-point sums depend on order. Array numbers follow
            // results: 0 is node betweenness, 5 the largest distance.
            for (size_t a = 0; a < expected.size(); ++a) expect_close(got[a], expected[a], 1e-12, "array " + std::to_string(a));
          }
        }
      }
    }
  }
}

TEST_F(ThreadedBetweennessTest, SurplusWorkersAddNothing) {
  auto g = graph(0, random_edges(40, 40, 5));
  // With five sources and eight workers, at least three workers can find no source to process.
  const Sources five{0, 1, 2, 3, 4};
  make_threaded_state(g.get(), 8, 2, true, true, true);
  ASSERT_EQ(run(g.get(), false, &five).rc, kStatusOk);
  const std::vector<Doubles> expected = results(false, g.get());
  const Outcome out = run(g.get(), false, &five, 8);
  ASSERT_EQ(out.rc, kStatusOk);
  const std::vector<Doubles> got = results(false, g.get());
  for (size_t a = 0; a < expected.size(); ++a) expect_close(got[a], expected[a], 1e-12, "array " + std::to_string(a));

  // An empty list is not the same as a null one: it means no sources at all. The state still holds
  // the values from five sources, so the zeros below also show that a run clears old results.
  const Sources none;
  EXPECT_EQ(run(g.get(), false, &none, 8).rc, kStatusOk);
  EXPECT_EQ(node(false, g.get()), Doubles(40, 0.0));
}

// An interrupt during the wait cancels the workers: status 7, no
// normalisation, whatever the check answers when the driver asks again.
TEST_F(ThreadedBetweennessTest, InterruptCancelsTheWorkers) {
  auto g = graph(0, random_edges(300, 600, 9));
  options->normalise_betweenness = 1;
  make_threaded_state(g.get(), 4, 2, true, true, true);
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  interrupt.stop_after(0);
  Outcome out = run(g.get(), false, nullptr, 4);
  // An interrupt is not an error: the return code stays ok and only the status tells that the run
  // stopped early.
  EXPECT_EQ(out.rc, kStatusOk);
  EXPECT_EQ(out.status, kStatusInterrupted);
  EXPECT_GE(interrupt.polls(), 1);

  // A lambda without captures is needed to convert to a plain function pointer, and a static can
  // be used without capturing it. The reset matters when the test is repeated in one process,
  // since the initialiser runs only once.
  static std::atomic<int> answered{0};
  answered = 0;
  // Only the first call answers yes. At least two calls are required below, so the later no has
  // really been given and the status must still be interrupted.
  settings.interrupt_check = [](void*) -> int32_t { return answered++ == 0 ? 1 : 0; };
  out = run(g.get(), false, nullptr, 4);
  settings.interrupt_check = nullptr;
  EXPECT_EQ(out.rc, kStatusOk);
  EXPECT_EQ(out.status, kStatusInterrupted);
  EXPECT_GE(answered.load(), 2);
}

TEST_F(ThreadedBetweennessTest, AllocationFailuresLeaveNothingBehind) {
  auto g = graph(2, random_edges(40, 40, 13));
  for (bool weighted : {false, true}) {
    for (bool brandes : {true, false}) {
      SCOPED_TRACE(std::string(weighted ? "weighted, " : "unweighted, ") + (brandes ? "brandes" : "closeness"));
      make_threaded_state(g.get(), 3, weighted ? 1 : 2, brandes, brandes, true);
      // The state is made outside the sweep, so the failures fall on allocations of the run
      // itself. After each attempt no worker may still be running, whichever allocation failed.
      const int64_t failures = sweep_allocation_failures([&] {
        const int32_t rc = run(g.get(), weighted, nullptr, 3).rc;
        EXPECT_EQ(host.running_threads(), 0);
        return rc;
      });
      // More failures than the three workers, so the sweep cannot pass by hardly reaching the
      // run's allocations.
      EXPECT_GT(failures, 3);
    }
  }
}

TEST_F(ThreadedBetweennessTest, HostObjectFailuresEndTheRun) {
  auto g = graph(0, random_edges(60, 60, 3));
  make_threaded_state(g.get(), 3, 2, true, false, true);
  struct Case {
    const char* name;
    ObjectKind kind;  // calling_thread: a worker's pool instead
    int32_t code;
  };
  // The failure comes after at least one object of its kind was made, so the run has something to
  // undo. For example, when the third thread fails to start, two have already been started and
  // must be ended.
  const Case cases[] = {
      {"third thread not started", ObjectKind::thread, kStatusBadArgument},
      {"second event not made", ObjectKind::event, kStatusOutOfMemory},
      {"second worker pool not made", ObjectKind::calling_thread, kStatusOutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == ObjectKind::calling_thread) {
      host.fail_pool_creation_at(2);
    } else {
      host.fail_creation_at(c.kind, c.kind == ObjectKind::thread ? 3 : 2);
    }
    const Outcome out = run(g.get(), false, nullptr, 3);
    // Position 0 disarms the failure before the next case. The pool case has no creation failure
    // of its own to disarm, so it names the thread kind instead.
    host.fail_pool_creation_at(0);
    host.fail_creation_at(c.kind == ObjectKind::calling_thread ? ObjectKind::thread : c.kind, 0);
    EXPECT_EQ(out.rc, c.code);
    EXPECT_EQ(host.running_threads(), 0);
    EXPECT_EQ(host.live_objects(ObjectKind::thread), 0);
  }
}

TEST_F(ThreadedBetweennessTest, MissingWorkspaceOrThreadsAreAssertions) {
  auto g = graph(0, 3, {{0, 1}, {1, 2}});
  make_threaded_state(g.get(), 2, 2, true, false, false);
  expected_aborts = 2;
  double largest = 0.0;
  int32_t status = -1;
  int64_t memory = 0;
  EXPECT_EQ(GraphCentr_BetweenCloseThreaded(g.get(), options, nullptr, state->threads, state->node_betweenness[1],
                                            nullptr, nullptr, nullptr, nullptr, &largest, nullptr, nullptr, 0, 0,
                                            nullptr, &status, &memory),
            kStatusBadArgument);
  // The workspace is passed this time, so the thread count of 0 is the only thing wrong and the
  // second assertion is the one reached.
  options->threads = 0;
  EXPECT_EQ(GraphCentr_BetweenCloseThreaded(g.get(), options, state->work, state->threads, state->node_betweenness[1],
                                            nullptr, nullptr, nullptr, nullptr, &largest, nullptr, nullptr, 0, 0,
                                            nullptr, &status, &memory),
            kStatusBadArgument);
  std::vector<std::string> lines;
  for (const auto& text : handler.texts()) lines.push_back(text.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"ASSERTION FILE: brontelk/src/grtcentr, LINE: 833",
                                             "ASSERTION FILE: brontelk/src/grtcentr, LINE: 834"}));
}

TEST_F(ThreadedBetweennessTest, ProgressRowsCountEverySource) {
  settings.timer_service = host_load_extension(kHostTimerName, nullptr);
  auto g = graph(0, random_edges(50, 50, 21));
  options->print_level = 2;
  make_threaded_state(g.get(), 2, 2, true, false, false);
  ASSERT_EQ(run(g.get(), false, nullptr, 2).rc, kStatusOk);
  const auto rows = handler.reports_with(0x82fff0e4u);
  ASSERT_FALSE(rows.empty());
  // With a null list all 50 nodes are sources, so the last row must show 50 done and 100 percent.
  EXPECT_EQ(std::get<int64_t>(rows.back().arguments[1]), 50);
  EXPECT_EQ(std::get<int64_t>(rows.back().arguments[2]), 100);
  EXPECT_EQ(handler.reports_with(0x82fff0ddu).size(), 1u);

  handler.clear();
  const Sources none;
  ASSERT_EQ(run(g.get(), false, &none, 2).rc, kStatusOk);
  // With no sources there is no total to divide by, so any row that appears must show 0 percent.
  // The loop also accepts a run that reports no rows.
  for (const auto& row : handler.reports_with(0x82fff0e4u)) EXPECT_EQ(std::get<int64_t>(row.arguments[2]), 0);
  host_release_extension(settings.timer_service);
  settings.timer_service = nullptr;
}

// Parallel links count a path per link, yet each step's share goes to the
// link that a lookup from its start finds: the copy listed first, which is
// the latest added, whichever copy the path took, and on type 2 whichever
// way it runs. The threaded run credits alike.
TEST_F(ThreadedBetweennessTest, ParallelLinksCreditTheCopyListedFirst) {
  // In the first case the path is 0-1-2 with two copies of 0-1. Node 1 lies between 0 and 2 in
  // both directions, giving 2. Link 0-1 serves the ordered pairs 0-1, 1-0, 0-2 and 2-0, giving 4,
  // all credited to the second copy: {0, 4, 4}. Directed, only 0-1 and 0-2 use it, giving 2. In
  // the last case those two and 1-0 make 3.
  const PairCase cases[] = {
      {"two copies, then a link on", 0, 3, {{0, 1}, {0, 1}, {1, 2}}, {}, {}, {0, 2, 0}, {0, 4, 4}},
      {"copies of equal length", 0, 3, {{0, 1}, {0, 1}, {1, 2}}, {1.0, 1.0, 1.0}, {}, {0, 2, 0}, {0, 4, 4}},
      {"only the shorter copy on the path", 0, 3, {{0, 1}, {0, 1}, {1, 2}}, {1.0, 2.0, 1.0}, {}, {0, 2, 0},
       {0, 4, 4}},
      {"copies added last", 0, 3, {{1, 2}, {0, 1}, {1, 0}}, {}, {}, {0, 2, 0}, {4, 0, 4}},
      {"directed copies", 1, 3, {{0, 1}, {0, 1}, {1, 2}}, {}, {}, {0, 1, 0}, {0, 2, 2}},
      {"type 2 copies, unweighted", 2, 3, {{0, 1}, {0, 1}, {1, 2}}, {}, {}, {0, 2, 0}, {0, 4, 4}},
      {"type 2 copies, weighted", 2, 3, {{0, 1}, {0, 1}, {1, 2}}, {1.0, 1.0, 1.0}, {}, {0, 1, 0}, {0, 2, 2}},
      {"type 2, links both ways: the later one takes both", 2, 3, {{0, 1}, {1, 0}, {1, 2}}, {1.0, 1.0, 1.0}, {},
       {0, 1, 0}, {0, 3, 2}},
  };
  options->threads = 2;
  for (const PairCase& c : cases) {
    const bool weighted = !c.weights.empty();
    auto g = graph(c.type, edge_list(c.n, c.links, c.weights), {{kBuildParallelLinks, 1}});
    // Guards the setup: if the copies were merged, the expected link arrays would not match the
    // graph's links.
    ASSERT_EQ(Graph_LinkCount(g.get()), static_cast<int64_t>(c.links.size()));
    make_state(g.get(), weighted ? 1 : 2, true, true, false);
    // A count of 0 runs on the calling thread, so both ways of running are held to the same
    // numbers.
    for (int32_t threads : {0, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
      const Outcome out = run(g.get(), weighted, nullptr, threads);
      ASSERT_EQ(out.rc, kStatusOk);
      EXPECT_EQ(out.status, kStatusOk);
      // The tolerance can be this tight because the shares here are halves or whole numbers, which
      // doubles hold exactly.
      expect_close(node(weighted, g.get()), c.node, 1e-15, "node");
      expect_close(link(weighted, g.get()), c.link, 1e-15, "link");
    }
  }
}

}  // namespace
