/*
 * Drives the option and result records of GraphSummary through their C-style calls, and checks
 * codes, defaults, memory layout, refusals and block counts. Options are created from the settings
 * first; results are then created from those options, which decide which arrays get allocated. The
 * first tests make and free their own options record, while the later ones share a record held by
 * their fixture. Freed blocks are checked through host.live_blocks(), which reads 0 once all is
 * released, or 1 while only the fixture's options remain.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/no_double_option.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "core/settings/options_free.h"
#include "tests/support/settings_fixture.h"

namespace {

using SummaryRecords = SettingsTest;

// One row per option code. kept_by_reset marks an option whose stored value must outlive
// GraphSummary_ResetOptions; only code 113 has it set.
struct OptionCase {
  int32_t code;
  int32_t default_value;
  bool kept_by_reset;
};

// Every summary option with its default.
const OptionCase kSummaryOptions[] = {
    {100, 1, false},     {107, 1, false}, {108, 1, false}, {109, 0, false}, {110, 10000, false},
    {111, -1, false},    {112, 5, false}, {113, 0, true},  {160, 0, false}, {161, 0, false},
    {162, 0, false},     {163, 0, false},
};

TEST_F(SummaryRecords, EveryOptionDefaultsRoundTripsAndResets) {
  int32_t status = -1;
  GraphSummaryOptions* options = GraphSummary_CreateOptions(&settings, &status);
  ASSERT_EQ(status, kStatusOk);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->settings, &settings);
  for (const OptionCase& c : kSummaryOptions) {
    // 12345 is not the default of any row, so a getter that reports success without writing the
    // output is caught by the next check.
    int32_t value = 12345;
    EXPECT_EQ(GraphSummary_GetIntOption(options, c.code, &value), kStatusOk) << c.code;
    EXPECT_EQ(value, c.default_value) << c.code;
    // No range check: anything is stored.
    EXPECT_EQ(GraphSummary_SetIntOption(options, c.code, -7 - c.code), kStatusOk) << c.code;
    EXPECT_EQ(GraphSummary_GetIntOption(options, c.code, &value), kStatusOk);
    // The stored value differs for each code, for example -107 for code 100 and -120 for code 113.
    // If two codes shared a field, the later row would read the earlier row's number where it
    // expects its default.
    EXPECT_EQ(value, -7 - c.code) << c.code;
  }
  GraphSummary_ResetOptions(options);
  // A reset touches the option values only; the link back to the settings must stay in place.
  EXPECT_EQ(options->settings, &settings);
  for (const OptionCase& c : kSummaryOptions) {
    int32_t value = 0;
    EXPECT_EQ(GraphSummary_GetIntOption(options, c.code, &value), kStatusOk);
    // After the reset code 100 reads 1 again, while code 113 still reads -120 from the first loop
    // and not its default 0.
    EXPECT_EQ(value, c.kept_by_reset ? -7 - c.code : c.default_value) << c.code;
  }
  EXPECT_EQ(Options_Free(options), 0);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(SummaryRecords, OptionsSitWhereTheHostReadsThem) {
  int32_t status = -1;
  GraphSummaryOptions* options = GraphSummary_CreateOptions(&settings, &status);
  ASSERT_NE(options, nullptr);
  // Codes in the order of their fields in memory, which is not numeric order. Moving a field in
  // the options struct breaks this list even when the getters and setters still agree with each
  // other.
  const int32_t codes_by_offset[] = {160, 161, 162, 107, 163, 108, 100, 109, 110, 111, 112, 113};
  for (size_t i = 0; i < std::size(codes_by_offset); ++i)
    ASSERT_EQ(GraphSummary_SetIntOption(options, codes_by_offset[i], 1000 + static_cast<int32_t>(i)), kStatusOk);
  int32_t words[12];
  // The twelve values are read as raw 4-byte words starting 8 bytes into the record. Code 160 is
  // therefore expected at byte 8, code 107 at byte 20 and code 113 at byte 52.
  std::memcpy(words, reinterpret_cast<const char*>(options) + 8, sizeof(words));
  for (size_t i = 0; i < std::size(words); ++i) EXPECT_EQ(words[i], 1000 + static_cast<int32_t>(i)) << i;
  Options_Free(options);
}

TEST_F(SummaryRecords, UnknownCodesAndMissingRecordsAreRefusedSilently) {
  int32_t status = -1;
  GraphSummaryOptions* options = GraphSummary_CreateOptions(&settings, &status);
  ASSERT_NE(options, nullptr);
  // A copy of the whole record, compared bytewise after the loop, shows that refused writes
  // changed no other option either.
  const GraphSummaryOptions before = *options;
  // Several of these sit right beside accepted codes, such as 106 before 107, 114 after 113, and
  // 159 and 164 around 160 to 163, so a range test that is one too wide fails here.
  for (int32_t code : {0, 101, 102, 106, 114, 159, 164, 180, 200, 320, -100}) {
    int32_t value = 77;
    EXPECT_EQ(GraphSummary_GetIntOption(options, code, &value), kStatusBadArgument) << code;
    EXPECT_EQ(value, 77) << code;
    EXPECT_EQ(GraphSummary_SetIntOption(options, code, 5), kStatusBadArgument) << code;
  }
  EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0);
  int32_t value = 77;
  EXPECT_EQ(GraphSummary_GetIntOption(nullptr, 100, &value), kStatusBadArgument);
  EXPECT_EQ(GraphSummary_GetIntOption(options, 100, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphSummary_SetIntOption(nullptr, 100, 1), kStatusBadArgument);
  double d = 1.5;
  // The double accessor is called with a pointer to read and with a plain value to write. Both
  // refuse even 100, which is a valid integer option, and the read leaves d at 1.5.
  for (int32_t code : {100, 320, 340, 0}) {
    EXPECT_EQ(GraphOpt_NoDoubleOption(options, code, &d), kStatusBadArgument);
    EXPECT_EQ(GraphOpt_NoDoubleOption(options, code, 2.5), kStatusBadArgument);
  }
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(handler.reports().empty());
  Options_Free(options);
}

TEST_F(SummaryRecords, OptionsCreationSurvivesEveryAllocationFailure) {
  const int64_t failing = sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphSummaryOptions* options = GraphSummary_CreateOptions(&settings, &status);
    // The pointer and the status must agree: a null record comes with a failure status and a
    // record with kStatusOk. On a failing pass Options_Free is then called with null.
    EXPECT_EQ(options == nullptr, status != kStatusOk);
    Options_Free(options);
    return status;
  });
  // One failing allocation fits an options record made of a single block, the same figure the
  // fixture tests below see in live_blocks().
  EXPECT_EQ(failing, 1);
  int32_t status = -1;
  EXPECT_EQ(GraphSummary_CreateOptions(nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_TRUE(handler.reports().empty()) << "options creation sends no message";
}

}  // namespace

#include "brontelk/src/summary_records/summary_results.h"
#include "tests/support/fixed_timer.h"

namespace {

// Holds one options record for the length of a test. It is created in the constructor and freed in
// the destructor, while the base class members it depends on, such as settings, are still alive.
// Tests here therefore expect live_blocks() to return to 1, not 0.
class SummaryResultRecords : public SettingsTest {
 protected:
  SummaryResultRecords() {
    int32_t status = -1;
    options = GraphSummary_CreateOptions(&settings, &status);
  }
  ~SummaryResultRecords() override { Options_Free(options); }
  GraphSummaryOptions* options = nullptr;
};

TEST_F(SummaryResultRecords, PerNodeArraysFollowTheOptions) {
  // The link weight sums need per_node. Bit 1 of paths adds the weighted eccentricities and bit 2
  // the unweighted ones, with the in_ arrays only when directed is also set. The approx arrays
  // depend on approx alone. Row {1, 2, 3, 1} thus gives sums, ecc_u, in_u and the approx arrays,
  // but nothing weighted.
  struct Case {
    int32_t per_node, paths, approx, directed;
    bool sums, ecc_w, ecc_u, in_w, in_u, approx_arrays;
  };
  const Case cases[] = {
      {0, 3, 0, 0, false, false, false, false, false, false},
      {0, 3, 0, 1, false, false, false, false, false, false},
      {1, 3, 0, 0, true, true, true, false, false, false},
      {1, 3, 0, 1, true, true, true, true, true, false},
      {1, 1, 0, 1, true, true, false, true, false, false},
      {1, 2, 0, 0, true, false, true, false, false, false},
      {1, 0, 0, 1, true, false, false, false, false, false},
      {0, 0, 2, 0, false, false, false, false, false, true},
      {1, 2, 3, 1, true, false, true, false, true, true},
  };
  for (const Case& c : cases) {
    // The options record is reused across rows, so all three fields are set each time; otherwise a
    // value from the previous row would decide the arrays.
    options->per_node_results = c.per_node;
    options->path_statistics = c.paths;
    options->approx_diameter = c.approx;
    int32_t status = -1;
    GraphSummaryResults* results = GraphSummary_CreateResults(&settings, c.directed, 9, 0, options, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_NE(results, nullptr);
    const GraphSummaryNodeArrays* arrays = GraphSummary_GetNodeArrays(results);
    // The array block is expected inside the results record at byte 112, so fields placed before
    // it cannot grow or move without failing here.
    ASSERT_EQ(reinterpret_cast<const char*>(arrays), reinterpret_cast<const char*>(results) + 112);
    const std::string where = std::to_string(c.per_node) + "/" + std::to_string(c.paths) + "/" +
                              std::to_string(c.approx) + "/" + std::to_string(c.directed);
    EXPECT_EQ(arrays->link_weight_sums != nullptr, c.sums) << where;
    EXPECT_EQ(arrays->eccentricity_weighted != nullptr, c.ecc_w) << where;
    EXPECT_EQ(arrays->eccentricity_unweighted != nullptr, c.ecc_u) << where;
    EXPECT_EQ(arrays->in_eccentricity_weighted != nullptr, c.in_w) << where;
    EXPECT_EQ(arrays->in_eccentricity_unweighted != nullptr, c.in_u) << where;
    EXPECT_EQ(arrays->approx_distances != nullptr, c.approx_arrays) << where;
    EXPECT_EQ(arrays->approx_visited != nullptr, c.approx_arrays) << where;
    // Only the sums are checked for their starting value, and only when present, since the pointer
    // is null otherwise. The 9 matches the node count passed to GraphSummary_CreateResults.
    if (c.sums) {
      for (int i = 0; i < 9; ++i) EXPECT_EQ(arrays->link_weight_sums[i], 0.0);
    }
    EXPECT_EQ(GraphSummary_FreeResults(results), kStatusOk);
    EXPECT_EQ(host.live_blocks(), 1) << where;
  }
}

TEST_F(SummaryResultRecords, GroupsThreadsAndResultCodes) {
  struct Case {
    int32_t groups;
    int32_t threads;
  };
  for (const Case& c : {Case{0, 1}, Case{4, 0}, Case{1, 3}}) {
    options->threads = c.threads;
    int32_t status = -1;
    GraphSummaryResults* results = GraphSummary_CreateResults(&settings, 0, 5, c.groups, options, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_NE(results, nullptr);
    // A thread count of 0 is accepted but leaves the threads pointer null; 1 is enough to allocate
    // it.
    EXPECT_EQ(results->threads != nullptr, c.threads >= 1);
    EXPECT_EQ(GraphSummary_GetCounts(results), &results->counts);
    GraphSummaryCounts* entries = GraphSummary_GetGroupEntries(results);
    EXPECT_EQ(entries != nullptr, c.groups != 0);
    // With no groups the entries pointer is null, and the loop does not run, so it is not read.
    for (int32_t g = 0; g < c.groups; ++g) EXPECT_EQ(entries[g].links, 0);
    int32_t value = -1;
    EXPECT_EQ(GraphSummary_GetIntResult(results, 500, &value), kStatusOk);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GraphSummary_GetIntResult(results, 506, &value), kStatusOk);
    EXPECT_EQ(value, c.groups);
    results->cpu_seconds = 1.75;
    results->elapsed_seconds = -0.5;
    uint64_t bits = 42;
    EXPECT_EQ(GraphSummary_GetTimeResult(results, 700, &bits), kStatusOk);
    double figure;
    // The time getter hands back a double as its raw 64 bits, so the bits are copied into a
    // double, not converted. The negative -0.5 below shows that the sign survives and nothing is
    // clamped.
    std::memcpy(&figure, &bits, sizeof(figure));
    EXPECT_EQ(figure, 1.75);
    EXPECT_EQ(GraphSummary_GetTimeResult(results, 701, &bits), kStatusOk);
    std::memcpy(&figure, &bits, sizeof(figure));
    EXPECT_EQ(figure, -0.5);
    // The two getters keep separate code sets: 700 is refused here and 500 is refused by the time
    // getter below, with the output left as it was.
    for (int32_t code : {501, 505, 507, 700, 0}) {
      value = 99;
      EXPECT_EQ(GraphSummary_GetIntResult(results, code, &value), kStatusBadArgument) << code;
      EXPECT_EQ(value, 99);
    }
    for (int32_t code : {500, 702, 699, 720}) {
      bits = 42;
      EXPECT_EQ(GraphSummary_GetTimeResult(results, code, &bits), kStatusBadArgument) << code;
      EXPECT_EQ(bits, 42u);
    }
    EXPECT_EQ(GraphSummary_FreeResults(results), kStatusOk);
    EXPECT_EQ(host.live_blocks(), 1);
  }
}

TEST_F(SummaryResultRecords, MissingAndNegativeArgumentsAreRefused) {
  struct Case {
    bool settings, options;
    int32_t nodes, groups;
  };
  // Each row breaks a precondition: null settings, null options, a negative node count, a negative
  // group count, then both counts at INT32_MIN, where negating or multiplying would overflow.
  for (const Case& c : {Case{false, true, 5, 0}, Case{true, false, 5, 0}, Case{true, true, -1, 0},
                        Case{true, true, 5, -2}, Case{true, true, INT32_MIN, INT32_MIN}}) {
    int32_t status = -1;
    EXPECT_EQ(GraphSummary_CreateResults(c.settings ? &settings : nullptr, 0, c.nodes, c.groups,
                                         c.options ? options : nullptr, &status),
              nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
  }
  // Only the fixture's options are left, so a refused creation holds on to no partial results.
  EXPECT_EQ(host.live_blocks(), 1);
  int32_t value = 0;
  uint64_t bits = 0;
  EXPECT_EQ(GraphSummary_FreeResults(nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphSummary_GetIntResult(nullptr, 500, &value), kStatusBadArgument);
  EXPECT_EQ(GraphSummary_GetTimeResult(nullptr, 700, &bits), kStatusBadArgument);
  EXPECT_EQ(GraphSummary_GetCounts(nullptr), nullptr);
  EXPECT_EQ(GraphSummary_GetGroupEntries(nullptr), nullptr);
  EXPECT_EQ(GraphSummary_GetNodeArrays(nullptr), nullptr);
  EXPECT_TRUE(handler.reports().empty());
}

TEST_F(SummaryResultRecords, CreationIsPartOfTheRunTime) {
  FixedTimer timer(0, 125000);
  // The timer has to be installed before the results are created, because creation itself is
  // timed. Its 125000 comes out as 0.125 seconds, so it is given in millionths.
  settings.timer_service = timer.extension();
  int32_t status = -1;
  GraphSummaryResults* results = GraphSummary_CreateResults(&settings, 0, 5, 0, options, &status);
  ASSERT_EQ(status, kStatusOk);
  ASSERT_NE(results, nullptr);
  EXPECT_NE(results->stopwatch, nullptr);
  EXPECT_EQ(results->cpu_seconds, 0.125);
  GraphSummary_FreeResults(results);

  // Only the sample the timer fills is read, whatever its sample slot answers.
  timer.sample_status = 31;
  results = GraphSummary_CreateResults(&settings, 0, 5, 2, options, &status);
  EXPECT_EQ(status, kStatusOk);
  ASSERT_NE(results, nullptr);
  EXPECT_NE(results->group_entries, nullptr);
  EXPECT_EQ(results->cpu_seconds, 0.125);
  EXPECT_EQ(GraphSummary_FreeResults(results), kStatusOk);
  EXPECT_EQ(host.live_blocks(), 1);
}

TEST_F(SummaryResultRecords, CreationSurvivesEveryAllocationFailure) {
  FixedTimer timer;
  settings.timer_service = timer.extension();
  // Together with the directed graph, the 3 groups and the timer, these settings turn on the
  // optional arrays tested above, so the sweep reaches their allocations too.
  options->per_node_results = 1;
  options->path_statistics = 3;
  options->approx_diameter = 3;
  options->threads = 2;
  sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphSummaryResults* results = GraphSummary_CreateResults(&settings, 1, 12, 3, options, &status);
    // GraphSummary_FreeResults answers kStatusBadArgument for null, so it is called only when
    // creation succeeded.
    if (results != nullptr) {
      EXPECT_EQ(GraphSummary_FreeResults(results), kStatusOk);
    }
    return status;
  });
}

}  // namespace
