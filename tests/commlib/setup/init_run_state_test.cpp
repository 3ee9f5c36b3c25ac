/*
 * Checks what initRunState refuses, copies and loads for a run, and what the driver makes of a
 * refusal. The set-up tests build a run state with set_up() and give its extensions and journal
 * back with release(), so that each case starts from nothing. The last test goes through the
 * driver instead and reads the solution's status and level count.
 */
#include <memory>
#include <vector>

#include "commlib/setup/init_run_state.h"
#include "host/ferqon.h"
#include "host/gulbo.h"
#include "host/host_sync.h"
#include "host/suvek.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

class SetupTest : public EngineTest {
 protected:
  // A set-up on a fresh run state, which the test's tear-down releases.
  int32_t set_up(const JobDescriptor* job = nullptr) {
    // Replaces any earlier run state without giving back what it holds, so release() has to come
    // before a second set-up.
    app = std::make_unique<CommApp>();
    return initRunState(record, app.get(), options, job, kRoleSoloist, 0, 0, 0);
  }
  void release() {
    // Makes a second call harmless: most tests release by themselves, and the tear-down does it
    // again.
    if (!app) return;
    releaseRunExtensions(app.get());
    // A set-up that was refused or failed may have no journal. The extensions and the journal go
    // first, as their pointers are lost with the run state.
    if (app->journal != nullptr) host_journal_destroy(app->journal);
    app.reset();
  }
  void TearDown() override {
    release();
    EngineTest::TearDown();
  }

  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> out;
    for (const auto& report : handler.reports()) out.push_back(report.code);
    return out;
  }

  std::unique_ptr<CommApp> app;
};

TEST_F(SetupTest, RefusesWhatTheEngineCannotRunInOrder) {
  struct Case {
    const char* name;
    int32_t resolutions, links, overlap, diameter;
    int32_t code;
    std::vector<uint32_t> messages;
    int64_t level;
  };
  // The rows also fix the order of the checks. With links and overlap both set, the links decide
  // and the code is 7. With 21 resolutions and links, the range check comes first, or the code
  // would be 7 as well. The diameter limit only posts a message, and the set-up succeeds.
  const Case cases[] = {
      {"links with two resolutions", 2, 1, 0, 0, 7, {0x85ffe00bu}, 4},
      {"links and overlap with two resolutions", 2, 1, 1, 0, 7, {0x85ffe00bu}, 4},
      {"overlap with two resolutions", 2, 0, 1, 0, 8, {0x85ffe00cu}, 4},
      {"links with one resolution", 1, 1, 1, 0, 0, {}, 0},
      {"a diameter limit", 1, 0, 0, 5, 0, {0x85ffe00eu}, 3},
      {"no resolution", 0, 0, 0, 0, kBadArgument, {}, 0},
      {"21 resolutions", 21, 1, 0, 0, kBadArgument, {}, 0},
  };
  for (const Case& c : cases) {
    handler.clear();
    options->resolution_count = c.resolutions;
    options->community_links = c.links;
    options->overlap_rows = c.overlap;
    options->diameter_limit = c.diameter;
    EXPECT_EQ(set_up(), c.code) << c.name;
    EXPECT_EQ(codes(), c.messages) << c.name;
    if (!c.messages.empty()) { EXPECT_EQ(handler.reports()[0].level, c.level) << c.name; }
    const bool loaded = c.code == 0;
    // After a refusal at least one of the three extensions must be absent; after a success all
    // three are there.
    EXPECT_EQ(app->ferqon != nullptr && app->gulbo != nullptr && app->suvek != nullptr, loaded) << c.name;
    release();
  }
}

TEST_F(SetupTest, CopiesTheRunsOptionsJobAndThreads) {
  options->engine_threads = 4;
  options->seed = 99;
  ASSERT_EQ(set_up(), 0);
  EXPECT_EQ(app->thread_count, 4);
  EXPECT_EQ(app->options.seed, 99);
  EXPECT_EQ(app->settings, &settings) << "the settings at the head of the caller's options";
  EXPECT_EQ(app->role, kRoleSoloist);
  EXPECT_EQ(app->engine, record);
  EXPECT_NE(app->journal, nullptr);
  EXPECT_EQ(app->job.words[4], 0) << "no job: the self-link switch stays off";
  release();

  JobDescriptor job{};
  // Word 4 is the one JobDescriptor_SelfLinkSwitch reads back from the copied job.
  job.words[4] = 1;
  options->engine_threads = 0;
  ASSERT_EQ(set_up(&job), 0);
  EXPECT_EQ(JobDescriptor_SelfLinkSwitch(app->job), 1);
  EXPECT_EQ(app->thread_count, 0) << "no default on one machine: the driver refuses";
  options->seed = 1;
  EXPECT_EQ(app->options.seed, 99) << "a copy: the caller's record is not read again";
}

TEST_F(SetupTest, AMissingExtensionKeepsTheOthersForRelease) {
  for (const char16_t* name : {kFerqonName, kGulboName, kSuvekName}) {
    host.fail_extension(name, true);
    EXPECT_EQ(set_up(), kOutOfMemory);
    const int loaded = (app->ferqon != nullptr) + (app->gulbo != nullptr) + (app->suvek != nullptr);
    // Whichever of the three fails, the other two are loaded, so the set-up does not stop at the
    // first failure, and release() has to cope with the null one.
    EXPECT_EQ(loaded, 2);
    // Lifted before the next name, or two extensions would fail in the next round.
    host.fail_extension(name, false);
    release();
    EXPECT_EQ(extensions.live_objects(), 0);
  }
}

// Through the driver: a refusal stores one level of nothing; 108 = 0 starts no thread.
TEST_F(SetupTest, DriverTurnsRefusalsAndNoThreadsIntoStatusMinusTwo) {
  GraphLinkTable* table = table_of(edge_list(3, {{0, 1}, {1, 2}}));
  // Overlap with three resolutions is the refusal with code 8, yet the driver returns 0 and
  // reports it through the solution alone.
  options->overlap_rows = 1;
  options->resolution_count = 3;
  EXPECT_EQ(run_to_levels(table), 0);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 1);
  EXPECT_EQ(solution->communities[0], 0);
  EXPECT_EQ(host.creations(testhost::ObjectKind::thread), 0);
  expect_nothing_left("refused");

  options->overlap_rows = 0;
  options->resolution_count = 1;
  // The set-up accepts zero threads, so this failure comes from the driver, and here the return
  // value carries it too.
  options->engine_threads = 0;
  EXPECT_EQ(run_to_levels(table), kOutOfMemory);
  EXPECT_EQ(solution->status, -2);
  // The count covers the whole test so far, so zero means that neither run started a thread.
  EXPECT_EQ(host.creations(testhost::ObjectKind::thread), 0);
  expect_nothing_left("no threads");

  options->engine_threads = 1;
  options->resolution_count = 21;
  EXPECT_EQ(run_to_levels(table), kBadArgument);
  EXPECT_EQ(solution->status, -2);
  expect_nothing_left("21 resolutions");
}

}  // namespace
