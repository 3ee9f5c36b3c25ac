// Reach by group on one thread: only groups with a source are computed,
// smallest first, reach stays inside its group, flags and entries come back
// in table indexes; the refusals, memory failures, and the karate club split
// by its club against networkx.
#include "brontelk/src/reach/reach_by_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/util/missing_value.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/fixed_timer.h"
#include "tests/reference/reach_expected.h"
#include "tests/support/reach_fixture.h"

namespace {

class ReachByGroupTest : public ReachTest {
 protected:
  ReachByGroupTest() { build = reach_build_options(&settings, 0); }
  ~ReachByGroupTest() override { GraphBuildOptions_Free(build); }

  int32_t run(const ReachTable& t, const std::vector<int32_t>& labels, const std::vector<int32_t>& sources,
              GraphReachWork* work, int32_t tag = 1) {
    return GraphReach_CompByGroup(&t.table, build, options, labels.data(), static_cast<int32_t>(sources.size()),
                                  sources.data(), tag, work);
  }

  GraphBuildOptions* build = nullptr;
};

TEST_F(ReachByGroupTest, OnlyGroupsWithSourcesRunAndReachStaysInside) {
  // 0 - 1 | 2 - 3 with a link across the border; label 1 is carried by no node.
  ReachTable t(4, {{0, 1}, {1, 2}, {2, 3}});
  const std::vector<int32_t> labels = {0, 0, 2, 2};
  set(180, 3);
  GraphReachWork* work = make_work(4);
  work->reached_flags[3] = 1;
  ASSERT_EQ(run(t, labels, {1}, work), kStatusOk);
  EXPECT_EQ(work->status, 0);
  EXPECT_EQ(entries_of(work), (std::vector<std::string>{"1/1/0/2/0"}));
  EXPECT_EQ((std::vector<int32_t>(work->reached_flags, work->reached_flags + 4)), (std::vector<int32_t>{1, 1, 0, 0}));
}

TEST_F(ReachByGroupTest, SmallerGroupsComeFirstAndCountTheirOwnNodes) {
  // A path of 5 nodes labelled 0 and one of 3 labelled 1.
  ReachTable t(8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}});
  const std::vector<int32_t> labels = {0, 0, 0, 0, 0, 1, 1, 1};
  set(180, 2);
  set(183, 0);
  GraphReachWork* work = make_work(8);
  ASSERT_EQ(run(t, labels, {0, 7, 4}, work, 9), kStatusOk);
  // Group 0: sources 0 and 4 reach 1, 2, 3 (sources left out); group 1: 7 reaches 6 and 5.
  EXPECT_EQ(entries_of(work), (std::vector<std::string>{"7/9/1/2/0", "0/9/0/3/0", "4/9/0/3/0"}));
}

TEST_F(ReachByGroupTest, KarateClubSidesAgreeWithNetworkx) {
  std::string error;
  testhost::EdgeList edges;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
  std::vector<std::pair<int32_t, int32_t>> links;
  for (size_t i = 0; i < edges.from.size(); ++i) links.emplace_back(edges.from[i], edges.to[i]);
  ReachTable t(34, links);
  for (const KarateReach& r : kKarateReach) {
    set(180, r.hops);
    GraphReachWork* work = make_work(34);
    ASSERT_EQ(run(t, kKarateClubs, {r.source}, work), kStatusOk);
    ASSERT_EQ(work->entry_count, 1);
    const int32_t club = kKarateClubs[static_cast<size_t>(r.source)];
    const int32_t side = static_cast<int32_t>(std::count(kKarateClubs.begin(), kKarateClubs.end(), club));
    EXPECT_EQ(work->entries[0].reached, r.in_club) << "source " << r.source << " hops " << r.hops;
    EXPECT_EQ(work->entries[0].unreached, side - r.in_club);
    EXPECT_EQ(work->entries[0].group, club);
  }
}

struct GroupRefusal {
  std::string name;
  int32_t type;
  bool reach;
  int32_t split;
  std::vector<int32_t> labels;
  std::vector<int32_t> sources;
  std::vector<double> weights;
  int32_t run_status;
  int32_t work_status;
  uint32_t code;  // 0: no message
};

TEST_F(ReachByGroupTest, RefusalsSetTheStatusAndAppendNothing) {
  const std::vector<GroupRefusal> cases = {
      {"no reach request", 1, false, 0, {0, 0, 1}, {0}, {}, kStatusOk, -2, 0x82fff0ccu},
      {"split on type 0", 0, true, 1, {0, 0, 1}, {0}, {}, kStatusOk, -2, 0x82fff191u},
      {"weight too large", 0, true, 0, {0, 0, 1}, {0}, {1.0, 1e300, 1.0}, kStatusOk, -8, 0x82fff0fcu},
      {"weight missing", 0, true, 0, {0, 0, 1}, {0}, {1.0, MissingValue(), 1.0}, kStatusOk, -9, 0x82fff101u},
      {"negative label", 0, true, 0, {0, -1, 1}, {0}, {}, kStatusBadArgument, -2, 0x803fc003u},
      {"label past the bound", 0, true, 0, {0, 1 << 18, 1}, {0}, {}, kStatusBadArgument, -2, 0x803fc003u},
      {"source outside", 0, true, 0, {0, 0, 1}, {0, 3}, {}, kStatusOk, -2, 0x82fff0d5u},
  };
  for (const GroupRefusal& c : cases) {
    handler.clear();
    GraphBuildOptions_Free(build);
    build = reach_build_options(&settings, c.type, c.reach);
    set(182, c.split);
    ReachTable t(3, {{0, 1}, {1, 2}}, c.weights, c.type);
    GraphReachWork* work = make_work(3);
    EXPECT_EQ(run(t, c.labels, c.sources, work), c.run_status) << c.name;
    EXPECT_EQ(work->status, c.work_status) << c.name;
    EXPECT_EQ(work->entry_count, 0) << c.name;
    const auto reports = handler.reports();
    if (c.code == 0) {
      EXPECT_TRUE(reports.empty()) << c.name;
    } else {
      ASSERT_EQ(reports.size(), 1u) << c.name;
      EXPECT_EQ(reports[0].code, c.code) << c.name;
      EXPECT_EQ(reports[0].level, 4) << c.name;
    }
  }
  EXPECT_EQ(GraphReach_CompByGroup(nullptr, build, options, nullptr, 0, nullptr, 1, nullptr), kStatusBadArgument);
}

TEST_F(ReachByGroupTest, EmptyListClearsTheFlagsAndRepeatedSourcesFit) {
  ReachTable t(3, {{0, 1}, {1, 2}});
  const std::vector<int32_t> labels = {0, 0, 0};
  GraphReachWork* work = make_work(3);
  std::fill(work->reached_flags, work->reached_flags + 3, 1);
  ASSERT_EQ(run(t, labels, {}, work), kStatusOk);
  EXPECT_EQ(work->entry_count, 0);
  EXPECT_EQ((std::vector<int32_t>(work->reached_flags, work->reached_flags + 3)), (std::vector<int32_t>{0, 0, 0}));
  // Five listings of one node in a group of three: more sources than nodes.
  ASSERT_EQ(run(t, labels, {1, 1, 1, 1, 1}, work), kStatusOk);
  EXPECT_EQ(work->entry_count, 5);
  EXPECT_EQ(work->entries[4].reached, 3);
}

// A group that cannot be built ends the run at once without adding its time;
// running out of memory ends it as a run, time and all.
TEST_F(ReachByGroupTest, FailuresInAGroupEndTheRunWithOrWithoutItsTime) {
  FixedTimer timer(1, 0);
  settings.timer_service = timer.extension();
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> links;
    int64_t fail_allocation;  // 0: none
    int32_t run_status;
    double added_seconds;
  };
  const Case cases[] = {
      {"a link end outside the table", {{0, 1}, {1, 7}}, 0, kStatusBadArgument, 0.0},
      {"no memory part way through", {{0, 1}, {1, 2}}, 6, kStatusOutOfMemory, 1.0},
  };
  for (const Case& c : cases) {
    ReachTable t(3, c.links);
    GraphReachWork* work = make_work(3);
    const double before = work->cpu_seconds;
    host.fail_allocation_at(c.fail_allocation);
    EXPECT_EQ(run(t, {0, 0, 0}, {0}, work), c.run_status) << c.name;
    host.fail_allocation_at(0);
    EXPECT_EQ(work->cpu_seconds - before, c.added_seconds) << c.name;
    EXPECT_EQ(work->entry_count, 0) << c.name;
  }
  settings.timer_service = nullptr;
}

// A run over many groups polls the interrupt check between groups as the work
// adds up: an answer ends it with work status 7, the warning and the entries
// of the groups done. On the host's flagged calling thread the check is the
// host's to make.
TEST_F(ReachByGroupTest, ManyGroupsAnswerTheInterruptCheck) {
  constexpr int32_t kGroups = 1000;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<int32_t> labels, sources;
  for (int32_t g = 0; g < kGroups; ++g) {
    links.emplace_back(3 * g, 3 * g + 1);
    links.emplace_back(3 * g + 1, 3 * g + 2);
    labels.insert(labels.end(), {g, g, g});
    sources.push_back(3 * g);
  }
  ReachTable t(3 * kGroups, links);
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  struct Case {
    int32_t calling_thread_flag;
    int32_t work_status;
    bool all_entries;
  };
  for (const Case& c : {Case{0, kStatusInterrupted, false}, Case{1, 0, true}}) {
    handler.clear();
    host.set_calling_thread_flag(c.calling_thread_flag);
    interrupt.stop_after(0);
    GraphReachWork* work = make_work(3 * kGroups);
    EXPECT_EQ(run(t, labels, sources, work), kStatusOk);
    EXPECT_EQ(work->status, c.work_status);
    EXPECT_EQ(work->entry_count == kGroups, c.all_entries) << work->entry_count;
    EXPECT_GT(work->entry_count, 0);
    EXPECT_EQ(handler.reports_with(0x82fff0dau).size(), c.all_entries ? 0u : 1u);
  }
  host.set_calling_thread_flag(0);
  settings.interrupt_check = nullptr;
}

TEST_F(ReachByGroupTest, MemoryFailuresLeaveNoBlock) {
  ReachTable t(6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}}, {1, 2, 3, 4, 5, 6});
  GraphBuildOptions_Free(build);
  build = reach_build_options(&settings, 0, true, true);
  const std::vector<int32_t> labels = {0, 0, 0, 1, 1, 1};
  GraphReachWork* work = make_work(6);
  const std::vector<int32_t> sources = {0, 3, 1, 4, 2, 5, 0, 3};  // grows the entries
  sweep_allocation_failures([&] {
    work->entry_count = 0;
    return run(t, labels, sources, work);
  });
  ASSERT_EQ(work->entry_count, 8);
  EXPECT_EQ(work->entries[0].reached_weight, 6.0);
  EXPECT_EQ(work->entries[0].unreached_weight, 0.0);
}

}  // namespace
