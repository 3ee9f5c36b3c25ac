/*
 * Checks the option record and the solution record of community detection through their create,
 * get, set, reset and free calls. Tables of codes drive the option tests: each value is written by
 * code, read back by code and also looked up at its byte offset, so the record's layout is fixed
 * here as well. The solution tests build on an option record owned by their fixture, and follow
 * the solution from initComm through its two pools and its level arrays to GraphComm_FreeResults.
 * Failed allocations and pool creations are forced on the host, with its counts of live blocks and
 * pools showing what remains.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/solution_memory.h"
#include "core/settings/options_free.h"
#include "tests/support/settings_fixture.h"

namespace {

using CommRecords = SettingsTest;

// One integer option: its code, the value a new record holds, its byte offset in CommOptions, and
// whether GraphComm_ResetOptions leaves a changed value alone. Moving a field in the record means
// changing its offset here.
struct IntCase {
  int32_t code;
  int32_t default_value;
  int32_t offset;
  bool kept_by_reset;
};

const IntCase kIntOptions[] = {
    {100, 1, 8, false},    {101, 0, 12, true},   {104, 20, 16, false},  {240, 0, 20, true},
    {241, 0, 24, false},   {242, 0, 28, false},  {245, 10, 32, false},  {105, 10, 36, false},
    {108, 0, 40, true},    {249, 0, 44, false},  {250, 0, 48, true},    {251, 2, 52, false},
    {254, 1234, 56, false}, {255, 0, 60, true},  {256, 0, 64, true},    {257, 0, 96, true},
    {259, 0, 100, true},   {260, 0, 104, true},  {246, 0, 108, false},  {247, 0, 112, true},
    {258, 0, 116, true},   {248, 1, 120, false},
};

struct DoubleCase {
  int32_t code;
  double default_value;
  int32_t offset;
};

const DoubleCase kDoubleOptions[] = {{340, 0.001, 288}, {341, 0.15, 296}};

CommOptions* make_options(GraphExtSettings* settings) {
  int32_t status = -1;
  CommOptions* options = GraphComm_CreateOptions(settings, &status);
  EXPECT_EQ(status, kStatusOk);
  return options;
}

double read_double(const void* bytes) {
  double value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

TEST_F(CommRecords, EveryOptionDefaultsRoundTripsAndResets) {
  CommOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->settings, &settings);
  EXPECT_EQ(options->resolutions[0], 1.0);
  for (const IntCase& c : kIntOptions) {
    int32_t value = 12345;
    EXPECT_EQ(GraphComm_GetIntOption(options, c.code, &value), kStatusOk) << c.code;
    EXPECT_EQ(value, c.default_value) << c.code;
    // The written value is different for each code, so an option that shared storage with another
    // would show up. After the reset, 101 must still read 3101 because it is kept, while 100 goes
    // back to 1.
    EXPECT_EQ(GraphComm_SetIntOption(options, c.code, 3000 + c.code), kStatusOk) << c.code;
    EXPECT_EQ(GraphComm_GetIntOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, 3000 + c.code) << c.code;
    int32_t in_place = 0;
    // Read from the raw record, past the getter, since a getter and setter that agreed on a wrong
    // place would still pass the round trip.
    std::memcpy(&in_place, reinterpret_cast<const char*>(options) + c.offset, sizeof(in_place));
    EXPECT_EQ(in_place, 3000 + c.code) << c.code;
  }
  for (const DoubleCase& c : kDoubleOptions) {
    double value = 0.0;
    EXPECT_EQ(GraphComm_GetDoubleOption(options, c.code, &value), kStatusOk) << c.code;
    EXPECT_EQ(value, c.default_value) << c.code;
    EXPECT_EQ(GraphComm_SetDoubleOption(options, c.code, 9.25), kStatusOk) << c.code;
    EXPECT_EQ(read_double(reinterpret_cast<const char*>(options) + c.offset), 9.25) << c.code;
  }
  // All three differ from the default of 1.0, so the checks after the reset can tell the first
  // entry, which goes back to 1.0, from the next two, which stay at 2.0 and 0.5.
  const double resolutions[] = {3.0, 2.0, 0.5};
  ASSERT_EQ(GraphComm_SetResolutions(options, 400, 3, resolutions), kStatusOk);
  options->file_mode = 1;
  options->grid_words[2] = 8;

  GraphComm_ResetOptions(options);
  EXPECT_EQ(options->settings, &settings);
  for (const IntCase& c : kIntOptions) {
    int32_t value = 0;
    EXPECT_EQ(GraphComm_GetIntOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, c.kept_by_reset ? 3000 + c.code : c.default_value) << c.code;
  }
  for (const DoubleCase& c : kDoubleOptions) {
    double value = 0.0;
    EXPECT_EQ(GraphComm_GetDoubleOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, c.default_value) << c.code;
  }
  EXPECT_EQ(options->resolutions[0], 1.0);
  EXPECT_EQ(options->resolutions[1], 2.0) << "resolutions 2 to 20 keep their values";
  EXPECT_EQ(options->resolutions[2], 0.5);
  EXPECT_EQ(options->file_mode, 0);
  EXPECT_EQ(options->grid_words[2], 8);
  Options_Free(options);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(CommRecords, ResolutionListsTakeOneToTwentyValues) {
  struct Case {
    int32_t code;
    int32_t count;
    bool with_values;
    int32_t status;
  };
  const Case cases[] = {
      {400, 0, true, kStatusBadArgument}, {400, 1, true, kStatusOk},           {400, 20, true, kStatusOk},
      {400, 21, true, kStatusBadArgument}, {400, -1, true, kStatusBadArgument}, {400, 3, false, kStatusBadArgument},
      {401, 3, true, kStatusBadArgument}, {248, 3, true, kStatusBadArgument},
  };
  // One more than the longest list allowed, so that the refused count of 21 still names an array
  // that really has 21 values.
  double values[21];
  for (int i = 0; i < 21; ++i) values[i] = 10.0 + i;
  for (const Case& c : cases) {
    CommOptions* options = make_options(&settings);
    ASSERT_NE(options, nullptr);
    const CommOptions before = *options;
    EXPECT_EQ(GraphComm_SetResolutions(options, c.code, c.count, c.with_values ? values : nullptr), c.status)
        << c.code << " " << c.count;
    if (c.status == kStatusOk) {
      // A shorter list replaces only its own entries: with a count of 1, entry 0 becomes 10.0 and
      // the other entries keep what they held before.
      for (int i = 0; i < kCommMaxResolutions; ++i)
        EXPECT_EQ(options->resolutions[i], i < c.count ? values[i] : before.resolutions[i]) << i;
      EXPECT_EQ(options->resolution_count, 1) << "the number of resolutions is set separately";
    } else {
      EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0) << c.code << " " << c.count;
    }
    Options_Free(options);
  }
  EXPECT_EQ(GraphComm_SetResolutions(nullptr, 400, 1, values), kStatusBadArgument);
}

TEST_F(CommRecords, UnknownCodesAndWrongTypesAreRefusedSilently) {
  CommOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  const CommOptions before = *options;
  // These are gaps between the integer codes, the two double codes, the list code 400 and 0. A
  // refused read must also leave the caller's variable alone, hence the preset 77.
  for (int32_t code : {102, 103, 106, 107, 243, 244, 252, 253, 261, 340, 341, 400, 0}) {
    int32_t value = 77;
    EXPECT_EQ(GraphComm_GetIntOption(options, code, &value), kStatusBadArgument) << code;
    EXPECT_EQ(value, 77);
    EXPECT_EQ(GraphComm_SetIntOption(options, code, 1), kStatusBadArgument) << code;
  }
  for (int32_t code : {100, 248, 339, 342, 400, 320}) {
    double value = 7.5;
    EXPECT_EQ(GraphComm_GetDoubleOption(options, code, &value), kStatusBadArgument) << code;
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(GraphComm_SetDoubleOption(options, code, 1.0), kStatusBadArgument) << code;
  }
  EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0);
  int32_t i = 0;
  double d = 0.0;
  EXPECT_EQ(GraphComm_GetIntOption(nullptr, 100, &i), kStatusBadArgument);
  EXPECT_EQ(GraphComm_GetIntOption(options, 100, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphComm_SetIntOption(nullptr, 100, 1), kStatusBadArgument);
  EXPECT_EQ(GraphComm_GetDoubleOption(nullptr, 340, &d), kStatusBadArgument);
  EXPECT_EQ(GraphComm_SetDoubleOption(nullptr, 340, 1.0), kStatusBadArgument);
  EXPECT_TRUE(handler.reports().empty());
  Options_Free(options);
}

TEST_F(CommRecords, OptionsCreationSurvivesEveryAllocationFailure) {
  sweep_allocation_failures([&] {
    int32_t status = -1;
    CommOptions* options = GraphComm_CreateOptions(&settings, &status);
    // Null and a failing status must come together: a record with an error would mislead the
    // caller, and so would null with success.
    EXPECT_EQ(options == nullptr, status != kStatusOk);
    Options_Free(options);
    return status;
  });
  EXPECT_TRUE(handler.reports().empty()) << "options creation sends no message";
}

// Gives each solution test an option record. The base fixture is built first and destroyed last,
// so the settings the record points to outlive it; a test must free its solution itself.
class CommSolutions : public SettingsTest {
 protected:
  CommSolutions() { options = make_options(&settings); }
  ~CommSolutions() override { Options_Free(options); }
  CommOptions* options = nullptr;
};

TEST_F(CommSolutions, FreshSolutionHasTwoPoolsAndReadsEmpty) {
  const int64_t pools_before = host.live_pools();
  int32_t status = -1;
  CommSolution* solution = initComm(options, &status);
  ASSERT_EQ(status, kStatusOk);
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(solution->settings, &settings);
  EXPECT_NE(solution->level_pool, nullptr);
  EXPECT_NE(solution->work_pool, nullptr);
  EXPECT_NE(solution->level_pool, solution->work_pool);
  EXPECT_EQ(host.live_pools(), pools_before + 2);
  const auto names = host.live_pool_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "initComm"), 2);

  int32_t value = 99;
  EXPECT_EQ(GraphComm_GetIntResult(solution, 500, &value), kStatusOk);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(GraphComm_GetIntResult(solution, 520, &value), kStatusOk);
  EXPECT_EQ(value, 0);
  double figure = 5.0;
  // The result goes out through an untyped pointer and is a double for this code, so the caller
  // must supply room for eight bytes.
  EXPECT_EQ(GraphComm_GetPtrResult(solution, 720, &figure), kStatusOk);
  EXPECT_EQ(figure, 0.0);
  EXPECT_EQ(GraphComm_FreeResults(solution), kStatusOk);
  EXPECT_EQ(host.live_pools(), pools_before);
  EXPECT_TRUE(handler.reports().empty());
}

TEST_F(CommSolutions, ResultCodesReadTheLastLevel) {
  int32_t status = -1;
  CommSolution* solution = initComm(options, &status);
  ASSERT_NE(solution, nullptr);
  int32_t communities[] = {12, 5, 2};
  double modularity[] = {0.1, 0.3, 0.42};
  // These arrays live on the test's stack and are only lent to the solution; both pointers are set
  // to null again before the solution is freed.
  solution->communities = communities;
  solution->modularity = modularity;
  solution->status = 7;
  solution->cpu_seconds = 1.25;
  solution->elapsed_seconds = 2.5;

  struct Case {
    int32_t levels;
    int32_t code;
    int32_t status;
    double expected;
  };
  // With 3 levels, 520 reads communities[2], which is 2, and 720 reads modularity[2], which is
  // 0.42; with 1 level 720 reads 0.1, and with none both give 0. Code 500 gives the solution's own
  // status of 7, apart from the status the call returns. The -1 rows are refused and keep the
  // preset value.
  const Case cases[] = {
      {3, 500, kStatusOk, 7},    {3, 520, kStatusOk, 2},      {0, 520, kStatusOk, 0},
      {3, 700, kStatusOk, 1.25}, {3, 701, kStatusOk, 2.5},    {3, 720, kStatusOk, 0.42},
      {0, 720, kStatusOk, 0.0},  {1, 720, kStatusOk, 0.1},    {3, 501, kStatusBadArgument, -1},
      {3, 702, kStatusBadArgument, -1}, {3, 0, kStatusBadArgument, -1},
  };
  for (const Case& c : cases) {
    solution->levels = c.levels;
    if (c.code == 500 || c.code == 520) {
      int32_t value = -1;
      EXPECT_EQ(GraphComm_GetIntResult(solution, c.code, &value), c.status) << c.code;
      EXPECT_EQ(value, static_cast<int32_t>(c.expected)) << c.code << " levels " << c.levels;
    }
    if (c.code != 500 && c.code != 520) {
      double sentinel = -1;
      int64_t bits;
      std::memcpy(&bits, &sentinel, sizeof(bits));
      EXPECT_EQ(GraphComm_GetPtrResult(solution, c.code, &bits), c.status) << c.code;
      double value;
      std::memcpy(&value, &bits, sizeof(value));
      EXPECT_EQ(value, c.expected) << c.code << " levels " << c.levels;
      int32_t unused = -1;
      EXPECT_EQ(GraphComm_GetIntResult(solution, c.code, &unused), kStatusBadArgument) << c.code;
      EXPECT_EQ(unused, -1);
    }
  }
  // Arrays absent but levels set.
  solution->levels = 2;
  // The getters must look at the pointer as well as the level count, or they would read entry 1
  // through null; the answer is 0 with a good status.
  solution->communities = nullptr;
  solution->modularity = nullptr;
  int32_t value = -1;
  EXPECT_EQ(GraphComm_GetIntResult(solution, 520, &value), kStatusOk);
  EXPECT_EQ(value, 0);
  double figure = -1;
  EXPECT_EQ(GraphComm_GetPtrResult(solution, 720, &figure), kStatusOk);
  EXPECT_EQ(figure, 0.0);
  EXPECT_EQ(GraphComm_GetIntResult(nullptr, 500, &value), kStatusBadArgument);
  EXPECT_EQ(GraphComm_GetPtrResult(nullptr, 700, &figure), kStatusBadArgument);
  GraphComm_FreeResults(solution);
}

TEST_F(CommSolutions, CreationWithoutOptionsOrSettingsIsRefused) {
  int32_t status = -1;
  EXPECT_EQ(initComm(nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  CommOptions detached = *options;
  detached.settings = nullptr;
  status = -1;
  EXPECT_EQ(initComm(&detached, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_TRUE(handler.reports().empty());
  EXPECT_EQ(GraphComm_FreeResults(nullptr), kStatusOk);
  // This record is on the stack, so the call must return before it tries to release the record
  // itself.
  CommSolution orphan{};
  EXPECT_EQ(GraphComm_FreeResults(&orphan), kStatusOk) << "no settings: nothing to do";
}

TEST_F(CommSolutions, OutOfMemoryIsReportedAndLeavesNothing) {
  int failures = 0;
  sweep_allocation_failures([&] {
    handler.clear();
    int32_t status = -1;
    CommSolution* solution = initComm(options, &status);
    if (status != kStatusOk) {
      ++failures;
      EXPECT_EQ(solution, nullptr);
      const auto reports = handler.reports_with(static_cast<uint32_t>(kStatusOutOfMemory));
      EXPECT_EQ(reports.size(), 1u);
      if (!reports.empty()) {
        EXPECT_EQ(reports[0].level, kLevelError);
      }
    }
    GraphComm_FreeResults(solution);
    return status;
  });
  // Only one failed allocation makes initComm fail, and that round returns no record. Pool
  // creation is failed separately, in the next test, and ends differently.
  EXPECT_EQ(failures, 1);
}

TEST_F(CommSolutions, MissingPoolsGiveThePartRecordWhichFreesCleanly) {
  const int64_t pools_before = host.live_pools();
  host.fail_pool_creation(true);
  int32_t status = -1;
  CommSolution* solution = initComm(options, &status);
  host.fail_pool_creation(false);
  EXPECT_EQ(status, kStatusOutOfMemory);
  // Unlike a failed record allocation, missing pools give an error together with a record, so a
  // caller must free the solution even when the status is bad.
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(solution->level_pool, nullptr);
  EXPECT_EQ(solution->work_pool, nullptr);
  ASSERT_EQ(handler.reports_with(static_cast<uint32_t>(kStatusOutOfMemory)).size(), 1u);
  EXPECT_EQ(GraphComm_FreeResults(solution), kStatusOk);
  EXPECT_EQ(host.live_blocks(), 1) << "only the options record";
  EXPECT_EQ(host.live_pools(), pools_before);
  // Without a handler the failure is only returned.
  settings.message_handler = nullptr;
  // Drops the report of the first failure, so that an empty list below speaks for the second one
  // alone.
  handler.clear();
  host.fail_pool_creation(true);
  solution = initComm(options, &status);
  host.fail_pool_creation(false);
  EXPECT_EQ(status, kStatusOutOfMemory);
  EXPECT_TRUE(handler.reports().empty());
  GraphComm_FreeResults(solution);
}

TEST_F(CommSolutions, LevelPoolIsReplacedAndOneLevelIsLaidOut) {
  int32_t status = -1;
  CommSolution* solution = initComm(options, &status);
  ASSERT_NE(solution, nullptr);
  const int64_t pools = host.live_pools();
  // Both fields start with values other than 0, so the zeros found later show that they were
  // really cleared.
  solution->level_pool_words[0] = 5;
  solution->community_link_total = 9;
  EXPECT_EQ(createSolutionMemory(solution), kStatusOk);
  EXPECT_EQ(host.live_pools(), pools) << "the old level pool is not lost";
  EXPECT_EQ(solution->level_pool_words[0], 0);
  const auto names = host.live_pool_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "createSolutionMemory"), 1);

  EXPECT_EQ(initSingleLevelResults(solution, 34, 0.75), kStatusOk);
  EXPECT_EQ(solution->levels, 1);
  EXPECT_EQ(solution->nodes, 34);
  EXPECT_EQ(solution->resolutions[0], 0.75);
  EXPECT_EQ(solution->community_link_total, 0);
  // The arrays with one entry per level exist now, but the level's own community numbers do not,
  // so the entry must be null and not left unset.
  EXPECT_EQ(solution->community_numbers[0], nullptr);
  EXPECT_EQ(solution->communities[0], 0);
  EXPECT_EQ(solution->modularity[0], 0.0);

  EXPECT_EQ(freeSolutionMemory(solution), kStatusOk);
  EXPECT_EQ(solution->level_pool, nullptr);
  EXPECT_EQ(host.live_pools(), pools - 1);
  // A missing level pool is answered as out of memory, so createSolutionMemory must come first.
  // The work pool is still there, and GraphComm_FreeResults must cope with having only that one.
  EXPECT_EQ(initSingleLevelResults(solution, 34, 1.0), kStatusOutOfMemory) << "no level pool";
  EXPECT_EQ(GraphComm_FreeResults(solution), kStatusOk);
}

TEST_F(CommSolutions, SingleLevelSurvivesEveryAllocationFailure) {
  int32_t status = -1;
  CommSolution* solution = initComm(options, &status);
  ASSERT_NE(solution, nullptr);
  const int64_t live = host.live_blocks();
  // Fails allocation k = 1, 2 and so on until a call succeeds because k lies past its last
  // allocation; 100 only bounds the loop. Each round starts with a new level pool, which replaces
  // the one the failed round had partly filled, and the fault is armed after that so it strikes
  // initSingleLevelResults.
  for (int64_t k = 1; k < 100; ++k) {
    ASSERT_EQ(createSolutionMemory(solution), kStatusOk);
    host.fail_allocation_at(k);
    const int32_t rc = initSingleLevelResults(solution, 10, 1.0);
    host.fail_allocation_at(0);
    if (rc == kStatusOk) break;
    EXPECT_EQ(rc, kStatusOutOfMemory);
    // Readers index the level arrays by this count, so it may rise only once the arrays are
    // complete.
    EXPECT_EQ(solution->levels, 0) << "no level is announced half built";
  }
  freeSolutionMemory(solution);
  EXPECT_EQ(host.live_blocks(), live);
  GraphComm_FreeResults(solution);
}

}  // namespace
