// Threaded reach by group: tagged lists and one list per node, groups dealt
// round robin and merged in thread order, hop-1 and hop-2 records, the
// notes and progress rows, overflow of a thread's output, interrupts, and
// failures of memory and threads with nothing leaked and no thread left.
#include "brontelk/src/reach/reach_threaded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "brontelk/src/reach/reach_by_group.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/reach_fixture.h"
#include "tests/support/worker_harness.h"

namespace {

// The fixture owns one set of build options, undirected and with the reach request. A test that
// needs another set frees this one and stores its own in the same member, and the destructor frees
// whichever is there at the end.
class ReachThreadedTest : public ReachRecordsTest<ThreadTest> {
 protected:
  ReachThreadedTest() { build = reach_build_options(&settings, 0); }
  ~ReachThreadedTest() override { GraphBuildOptions_Free(build); }

  // The number of pairs is taken from the nodes, so tags must be at least as long, and labels need
  // one value per node of the table. Leaving out the second record asks for a single run at the
  // hop limit of the options.
  int32_t run(const ReachTable& t, const std::vector<int32_t>& labels, const std::vector<int32_t>& nodes,
              const std::vector<int32_t>& tags, GraphReachWork* work, GraphReachWork* work2 = nullptr) {
    return GraphReach_CompByGroupThreaded(&t.table, build, options, labels.data(), static_cast<int32_t>(nodes.size()),
                                          nodes.data(), tags.data(), work, work2);
  }

  GraphBuildOptions* build = nullptr;
};

// Four groups 0 to 3 of two linked nodes each: 2g - (2g + 1).
ReachTable four_pairs() { return ReachTable(8, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {1, 2}}); }
// Node v is in group v / 2. The table's link 1 - 2 joins groups 0 and 1 and must have no effect
// inside either.
const std::vector<int32_t> kFourLabels = {0, 0, 1, 1, 2, 2, 3, 3};

// With option 184 at 1 no pairs are passed and each node becomes a list tagged with its index plus
// one. An entry reads source/tag/group/reached/unreached, so "0/1/0/2/4" is node 0 with tag 1 in
// group 0, reaching itself and node 1 and missing the other 4.
TEST_F(ReachThreadedTest, EveryNodeAListOfItsOwn) {
  ReachTable t(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  set(184, 1);
  set(108, 2);
  GraphReachWork* work = make_work(6);
  ASSERT_EQ(run(t, {0, 0, 0, 0, 0, 0}, {}, {}, work), kStatusOk);
  EXPECT_EQ(work->status, 0);
  EXPECT_EQ(entries_of(work),
            (std::vector<std::string>{"0/1/0/2/4", "1/2/0/3/3", "2/3/0/3/3", "3/4/0/3/3", "4/5/0/3/3", "5/6/0/2/4"}));
}

TEST_F(ReachThreadedTest, FourGroupsOnThreeThreadsMergeInThreadOrder) {
  ReachTable t = four_pairs();
  set(108, 3);
  GraphReachWork* work = make_work(8);
  // One list per group, tagged by group; the link 1 - 2 crosses a border.
  ASSERT_EQ(run(t, kFourLabels, {0, 2, 4, 6}, {1, 2, 3, 4}, work), kStatusOk);
  // Thread 0 holds groups 0 and 3, thread 1 group 1, thread 2 group 2.
  EXPECT_EQ(entries_of(work), (std::vector<std::string>{"0/1/0/2/0", "6/4/3/2/0", "2/2/1/2/0", "4/3/2/2/0"}));
}

TEST_F(ReachThreadedTest, TagsNameListsAndSkipWhatIsBelowOne) {
  ReachTable t = four_pairs();
  set(100, 2);
  // Tags {1, 1, 3}: lists for tags 1 and 3; tags 0 and -4 name none.
  GraphReachWork* work = make_work(8);
  // Nodes and tags pair up by position: 0 and 1 form list 1, node 4 forms list 3, and nodes 3 and
  // 2 are passed over. Group 1 therefore has no entry, although two of its nodes were given.
  ASSERT_EQ(run(t, kFourLabels, {0, 1, 4, 3, 2}, {1, 1, 3, 0, -4}, work), kStatusOk);
  EXPECT_EQ(entries_of(work), (std::vector<std::string>{"0/1/0/2/0", "1/1/0/2/0", "4/3/2/2/0"}));
  const auto notes = handler.reports_with(0x82fff194u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(notes[0].arguments[0]), 3);
  EXPECT_EQ(handler.reports_with(0x82fff197u).size(), 1u);
  EXPECT_EQ(handler.reports_with(0x82fff0e7u).size(), 1u);
  EXPECT_EQ(handler.reports_with(0x82fff0e8u).size(), 1u);
}

TEST_F(ReachThreadedTest, OneTagGivesTheEntriesOfTheRunByGroup) {
  // Groups of sizes 2, 3 and 4 in label order, so size order and label order agree.
  ReachTable t(9, {{0, 1}, {2, 3}, {3, 4}, {5, 6}, {6, 7}, {7, 8}, {1, 2}});
  const std::vector<int32_t> labels = {0, 0, 1, 1, 1, 2, 2, 2, 2};
  // The sources cover the three groups: node 0 in the first, 2 and 4 in the second, 8 and 6 in the
  // third. Each group searches its share as one list.
  const std::vector<int32_t> sources = {8, 2, 0, 6, 4};
  set(180, 2);
  set(183, 0);
  GraphReachWork* threaded = make_work(9);
  ASSERT_EQ(run(t, labels, sources, std::vector<int32_t>(sources.size(), 5), threaded), kStatusOk);
  GraphReachWork* single = make_work(9);
  // The first 5 is the number of sources and the second is the tag, the same one given to each
  // pair of the threaded run.
  ASSERT_EQ(GraphReach_CompByGroup(&t.table, build, options, labels.data(), 5, sources.data(), 5, single), kStatusOk);
  // The entries are compared unsorted, so the order of groups and of sources within a group has to
  // agree as well.
  EXPECT_EQ(entries_of(threaded), entries_of(single));
  EXPECT_EQ(threaded->entry_count, 5);
}

// Workers search each group through a compact adjacency read from the
// group's links; the run by group searches the subgraph those links build.
// Random tables with self-links and repeats both ways round, on every type,
// with and without parallel links and self-links, give the same entries.
TEST_F(ReachThreadedTest, GroupLinksReadDirectlyReachWhatTheSubgraphReaches) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> node(0, 29), pick(0, 9);
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int32_t k = 0; k < 90; ++k) {
    int32_t a = node(rng), b = node(rng);
    if (pick(rng) == 0) b = a;
    // The pair is unpacked into b and then a, so the middle link so far comes back reversed: a
    // stored (3, 8) is added again as (8, 3).
    if (pick(rng) == 1 && !links.empty()) std::tie(b, a) = links[links.size() / 2];
    links.emplace_back(a, b);
  }
  std::vector<int32_t> labels;
  // Labels go round by index, so random links often cross from one group to another and have to be
  // ignored there.
  for (int32_t i = 0; i < 30; ++i) labels.push_back(i % 3);
  const std::vector<int32_t> sources = {0, 4, 8, 13, 4, 29};
  for (int32_t type : {0, 1, 2}) {
    for (int32_t parallel : {0, 1}) {
      for (int32_t hops : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "type " << type << ", parallel " << parallel << ", hops " << hops);
        ReachTable t(30, links, {}, type);
        // The options depend on the graph type, so the old set is freed and replaced on each pass;
        // the destructor frees the last one.
        GraphBuildOptions_Free(build);
        build = reach_build_options(&settings, type);
        GraphBuildOptions_Set(build, kBuildParallelLinks, parallel);
        // One variable drives both settings: self-links are kept when parallel links are not, and
        // skipped when they are.
        GraphBuildOptions_Set(build, kBuildSkipSelfLinks, parallel);
        set(180, hops);
        GraphReachWork* threaded = make_work(30);
        ASSERT_EQ(run(t, labels, sources, std::vector<int32_t>(sources.size(), 1), threaded), kStatusOk);
        GraphReachWork* single = make_work(30);
        ASSERT_EQ(GraphReach_CompByGroup(&t.table, build, options, labels.data(), static_cast<int32_t>(sources.size()),
                                         sources.data(), 1, single),
                  kStatusOk);
        std::vector<std::string> a = entries_of(threaded), b = entries_of(single);
        // The two runs may list the groups in different orders, so this test compares the entries
        // as sorted lists.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
        EXPECT_EQ(threaded->entry_count, 6);
      }
    }
  }
}

TEST_F(ReachThreadedTest, SecondRecordTakesHopTwoWhateverTheOption) {
  ReachTable t(4, {{0, 1}, {1, 2}, {2, 3}});
  set(180, 7);
  set(108, 2);
  GraphReachWork* work = make_work(4);
  GraphReachWork* work2 = make_work(4);
  ASSERT_EQ(run(t, {0, 0, 0, 0}, {0, 3}, {1, 2}, work, work2), kStatusOk);
  // Option 180 asks for 7 hops, yet with two records the first takes hop 1 and the second hop 2.
  // From node 0 on the path that is {0, 1} and {0, 1, 2}.
  EXPECT_EQ(entries_of(work), (std::vector<std::string>{"0/1/0/2/2", "3/2/0/2/2"}));
  EXPECT_EQ(entries_of(work2), (std::vector<std::string>{"0/1/0/3/1", "3/2/0/3/1"}));
  // With the split on, every hop-2 list is refused: the second record stays empty and the status says why.
  GraphBuildOptions_Free(build);
  build = reach_build_options(&settings, 1);
  set(180, 1);
  set(182, 1);
  GraphReachWork* split = make_work(4);
  GraphReachWork* split2 = make_work(4);
  ASSERT_EQ(run(t, {0, 0, 0, 0}, {1}, {1}, split, split2), kStatusOk);
  EXPECT_EQ(split->entry_count, 1);
  EXPECT_EQ(split->entries[0].out_count, 2);
  EXPECT_EQ(split2->entry_count, 0);
  // The first record keeps its good entry and still carries -2, so this status does not mean that
  // the record is empty.
  EXPECT_EQ(split->status, -2);
}

TEST_F(ReachThreadedTest, MinimumSizeKeepsOnlyLargerGroups) {
  struct Case {
    int32_t min_group_size;
    std::vector<int32_t> labels;
    std::vector<std::string> entries;  // every node a list of its own
  };
  // A group is kept when it has more nodes than option 109 says: at 5 the group of 6 stays and the
  // group of 5 goes. The hop limit of 20 exceeds any path here, so the reached count is simply the
  // size of the group.
  const Case cases[] = {
      // Group 0 of 6 nodes, group 1 of 5.
      {5,
       {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
       {"0/1/0/6/0", "1/2/0/6/0", "2/3/0/6/0", "3/4/0/6/0", "4/5/0/6/0", "5/6/0/6/0"}},
      // Below 1 every group is kept, and the empty label 1 of the gap with it: it names no group.
      {-1, {0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {"0/1/0/2/0", "1/2/0/2/0", "2/3/2/9/0", "3/4/2/9/0", "4/5/2/9/0",
                                               "5/6/2/9/0", "6/7/2/9/0", "7/8/2/9/0", "8/9/2/9/0", "9/10/2/9/0",
                                               "10/11/2/9/0"}},
  };
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int32_t v = 0; v < 10; ++v) links.emplace_back(v, v + 1);
  ReachTable t(11, links);
  set(184, 1);
  set(108, 2);
  set(180, 20);
  for (const Case& c : cases) {
    set(109, c.min_group_size);
    GraphReachWork* work = make_work(11);
    ASSERT_EQ(run(t, c.labels, {}, {}, work), kStatusOk);
    EXPECT_EQ(entries_of(work), c.entries) << "minimum size " << c.min_group_size;
  }
}

// One list asks for three entries on a table of two nodes, more than a thread's output takes. The
// run fails and merges nothing, unlike the single-threaded run, which grows its entries for
// repeated sources.
TEST_F(ReachThreadedTest, AFullThreadOutputStopsTheMerge) {
  ReachTable t(2, {{0, 1}});
  GraphReachWork* work = make_work(2);
  ASSERT_EQ(run(t, {0, 0}, {0, 1, 0}, {1, 1, 1}, work), kStatusBadArgument);
  EXPECT_EQ(work->status, -2);
  EXPECT_EQ(work->entry_count, 0);
}

// The returned status and the record's status are listed apart because they can differ: a pair
// node outside the table returns kStatusOk and leaves -2 in the record. A code of 0 means that no
// report is expected.
struct ThreadedRefusal {
  std::string name;
  int32_t threads;
  std::vector<int32_t> labels;
  std::vector<int32_t> nodes;
  int32_t run_status;
  int32_t work_status;
  uint32_t code;
};

TEST_F(ReachThreadedTest, RefusalsBeforeAnyThreadStarts) {
  const std::vector<ThreadedRefusal> cases = {
      {"no thread", 0, {0, 0, 1}, {0}, kStatusBadArgument, -2, 0},
      {"label past the bound", 1, {0, 1 << 18, 1}, {0}, kStatusBadArgument, -2, 0x803fc003u},
      {"pair node outside", 1, {0, 0, 1}, {0, 3}, kStatusOk, -2, 0x82fff0d5u},
      {"no pair", 1, {0, 0, 1}, {}, kStatusOk, 0, 0},
  };
  ReachTable t(3, {{0, 1}, {1, 2}});
  for (const ThreadedRefusal& c : cases) {
    handler.clear();
    set(108, c.threads);
    GraphReachWork* work = make_work(3);
    EXPECT_EQ(run(t, c.labels, c.nodes, std::vector<int32_t>(c.nodes.size(), 1), work), c.run_status) << c.name;
    EXPECT_EQ(work->status, c.work_status) << c.name;
    EXPECT_EQ(work->entry_count, 0) << c.name;
    EXPECT_EQ(handler.reports_with(c.code).size(), c.code == 0 ? 0u : 1u) << c.name;
  }
  // The count covers the table of cases above, the run without a pair included, which succeeds
  // without creating a thread. It is read before the run below.
  EXPECT_EQ(host.creations(testhost::ObjectKind::thread), 0);
  GraphBuildOptions_Free(build);
  // The last argument leaves the reach request out of the build options, which the run must report
  // and mark in the record while still returning kStatusOk.
  build = reach_build_options(&settings, 0, false);
  set(108, 1);
  GraphReachWork* work = make_work(3);
  EXPECT_EQ(run(t, {0, 0, 0}, {0}, {1}, work), kStatusOk);
  EXPECT_EQ(work->status, -2);
  EXPECT_EQ(handler.reports_with(0x82fff0ccu).size(), 1u) << "a missing reach request is said";
}

TEST_F(ReachThreadedTest, InterruptEndsWithSevenAndKeepsWhatWasDone) {
  ReachTable t = four_pairs();
  set(112, 0);
  set(108, 2);
  // The interrupt has to end the run in the same way whichever value the calling thread's flag
  // has.
  for (int32_t flag : {0, 1}) {
    handler.clear();
    host.set_calling_thread_flag(flag);
    testhost::InterruptSwitch stop;
    stop.stop_after(0);
    stop.install(&settings);
    GraphReachWork* work = make_work(8);
    EXPECT_EQ(run(t, kFourLabels, {0, 2, 4, 6}, {1, 2, 3, 4}, work), kStatusOk) << "flag " << flag;
    EXPECT_EQ(work->status, 7) << "flag " << flag;
    // How many groups finish before the stop depends on the timing of the threads, so the test
    // sets only an upper bound.
    EXPECT_LE(work->entry_count, 4);
    const auto reports = handler.reports_with(0x82fff0dau);
    ASSERT_EQ(reports.size(), 1u) << "flag " << flag;
    EXPECT_EQ(reports[0].level, 3);
    // The switch lives for one pass of the loop, so the settings must let go of it before it is
    // destroyed; otherwise a later check would call into a dead object.
    settings.interrupt_check = nullptr;
    settings.interrupt_user_data = nullptr;
  }
  host.set_calling_thread_flag(0);
}

TEST_F(ReachThreadedTest, ProgressRowsNameTheRunAndCountGroups) {
  ReachTable t = four_pairs();
  set(100, 2);
  set(112, 0);
  set(108, 3);
  GraphReachWork* work = make_work(8);
  ASSERT_EQ(run(t, kFourLabels, {0, 2, 4, 6}, {1, 2, 3, 4}, work), kStatusOk);
  const auto rows = handler.reports_with(0x82fff0edu);
  // Calling back() on an empty list is undefined, so this has to stop the test first.
  ASSERT_FALSE(rows.empty());
  const auto& last = rows.back();
  EXPECT_EQ(last.level, 101);
  const std::u16string name = std::get<std::u16string>(last.arguments[0]);
  EXPECT_EQ(name.substr(0, 6), u"reach ");
  EXPECT_EQ(std::get<int64_t>(last.arguments[1]), 4);
  EXPECT_EQ(std::get<int64_t>(last.arguments[2]), 100);
  EXPECT_EQ(handler.reports_with(0x82fff198u).size(), 1u);
}

TEST_F(ReachThreadedTest, MemoryFailuresAnywhereLeaveNothingBehind) {
  ReachTable t = four_pairs();
  set(108, 3);
  set(112, 0);
  GraphReachWork* work = make_work(8);
  GraphReachWork* work2 = make_work(8);
  // The baseline is taken after both records exist, so that just the blocks of the run itself
  // count as left behind.
  const int64_t baseline = host.live_blocks();
  // Nine pairs make eight lists, with node 0 in two of them. That is one entry more than the eight
  // nodes the records were made for.
  const std::vector<int32_t> nodes = {0, 1, 2, 4, 6, 7, 0, 3, 5};
  const std::vector<int32_t> tags = {1, 1, 2, 3, 4, 5, 6, 7, 8};
  int64_t k = 1;
  // Each pass makes the next allocation fail, until k passes the last one and the run succeeds.
  // The bound of 5000 ends the loop if that never happens.
  for (; k < 5000; ++k) {
    work->entry_count = 0;
    work2->entry_count = 0;
    host.fail_allocation_at(k);
    const int32_t status = run(t, kFourLabels, nodes, tags, work, work2);
    host.fail_allocation_at(0);
    EXPECT_EQ(host.live_blocks(), baseline) << "allocation " << k;
    EXPECT_EQ(host.running_threads(), 0) << "allocation " << k;
    if (status == kStatusOk) break;
    EXPECT_EQ(status, kStatusOutOfMemory) << "allocation " << k;
    EXPECT_EQ(work->status, kStatusOutOfMemory) << "allocation " << k;
  }
  // A k above 1 proves that at least one failing run was tried before the good one.
  EXPECT_GT(k, 1);
  EXPECT_EQ(work->entry_count, 9);
  EXPECT_EQ(work2->entry_count, 9);
}

TEST_F(ReachThreadedTest, AThreadThatCannotStartStopsTheOthers) {
  ReachTable t = four_pairs();
  set(108, 3);
  // With k at 3 two threads are already running when the last cannot be created. They must be
  // ended before the call returns, and what they found is not merged.
  for (int64_t k = 1; k <= 3; ++k) {
    host.fail_creation_at(testhost::ObjectKind::thread, k);
    GraphReachWork* work = make_work(8);
    EXPECT_EQ(run(t, kFourLabels, {0, 2, 4, 6}, {1, 2, 3, 4}, work), kStatusBadArgument) << "thread " << k;
    EXPECT_EQ(work->status, -2);
    EXPECT_EQ(work->entry_count, 0);
    EXPECT_EQ(host.running_threads(), 0);
    // The planned failure is switched off again so that it does not reach beyond this pass.
    host.fail_creation_at(testhost::ObjectKind::thread, 0);
  }
}

}  // namespace
