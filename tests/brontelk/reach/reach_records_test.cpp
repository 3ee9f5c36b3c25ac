/*
 * Checks the two records a reach run needs: the option record, read and written by number code,
 * and the work record, which holds the flag arrays, queue, counters and a growing list of entries.
 * Both halves build options through the same helper, and the work records are then created from
 * those options and the fixture's settings. The shared host counts live blocks and can make a
 * chosen allocation fail, so leaks and half-finished creations show up in the checks. Each work
 * record is freed before the blocks are counted, because the count then has to fall back to the
 * option record alone.
 */
#include <cstdint>
#include <cstring>

#include "frame/no_double_option.h"
#include "brontelk/src/reach/reach_options.h"
#include "core/settings/options_free.h"
#include "tests/support/settings_fixture.h"

namespace {

using ReachRecords = SettingsTest;

struct OptionCase {
  int32_t code;
  int32_t default_value;
  int32_t offset;  // where the host reads it
};

// The offsets run from 8 to 40 in steps of four, one int32_t each, and not in the order of the
// codes: 108 sits before 100. Moving or inserting a field in the record breaks the byte check in
// the first test.
const OptionCase kReachOptions[] = {
    {108, 1, 8},  {100, 1, 12}, {109, 0, 16}, {112, 5, 20}, {180, 1, 24},
    {181, 0, 28}, {182, 0, 32}, {183, 1, 36}, {184, 0, 40},
};

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. Callers
// therefore test the pointer themselves, and own the record until they pass it to Options_Free.
GraphReachOptions* make_options(GraphExtSettings* settings) {
  int32_t status = -1;
  GraphReachOptions* options = GraphReach_CreateOptions(settings, &status);
  EXPECT_EQ(status, kStatusOk);
  return options;
}

TEST_F(ReachRecords, EveryOptionDefaultsRoundTripsAndResets) {
  GraphReachOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->settings, &settings);
  for (const OptionCase& c : kReachOptions) {
    // Starts from a value that is no option's default, so a getter that reports success without
    // writing is caught.
    int32_t value = 12345;
    EXPECT_EQ(GraphReach_GetIntOption(options, c.code, &value), kStatusOk) << c.code;
    EXPECT_EQ(value, c.default_value) << c.code;
    // Hop limit 0 and negative thread counts are stored: the runs check them.
    const int32_t odd = c.code == 180 ? 0 : -3;
    EXPECT_EQ(GraphReach_SetIntOption(options, c.code, odd), kStatusOk) << c.code;
    EXPECT_EQ(GraphReach_GetIntOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, odd) << c.code;
    // Each code gets its own number, such as 680 for code 180, so two codes sharing or swapping a
    // slot cannot pass. It also leaves no option at its default, which gives the reset below
    // something to undo in each field.
    ASSERT_EQ(GraphReach_SetIntOption(options, c.code, 500 + c.code), kStatusOk);
    int32_t in_place = 0;
    // Reads the raw bytes at the offset instead of the named field, since the layout itself is
    // under test.
    std::memcpy(&in_place, reinterpret_cast<const char*>(options) + c.offset, sizeof(in_place));
    EXPECT_EQ(in_place, 500 + c.code) << c.code;
  }
  GraphReach_ResetOptions(options);
  // Reset restores the option values but must keep the link to the settings.
  EXPECT_EQ(options->settings, &settings);
  for (const OptionCase& c : kReachOptions) {
    int32_t value = 0;
    EXPECT_EQ(GraphReach_GetIntOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, c.default_value) << c.code;
  }
  Options_Free(options);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ReachRecords, UnknownCodesAndMissingRecordsAreRefusedSilently) {
  GraphReachOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  const GraphReachOptions before = *options;
  // Mostly direct neighbours of valid codes, such as 179 and 185 around the 180 to 184 range, plus
  // a negated valid code.
  for (int32_t code : {110, 113, 185, 101, 179, 160, 0, -180}) {
    int32_t value = 77;
    EXPECT_EQ(GraphReach_GetIntOption(options, code, &value), kStatusBadArgument) << code;
    EXPECT_EQ(value, 77);
    EXPECT_EQ(GraphReach_SetIntOption(options, code, 9), kStatusBadArgument) << code;
  }
  // Compares the whole record, so a refused set that wrote into any field would show.
  EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0);
  int32_t value = 77;
  EXPECT_EQ(GraphReach_GetIntOption(nullptr, 180, &value), kStatusBadArgument);
  EXPECT_EQ(GraphReach_GetIntOption(options, 180, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphReach_SetIntOption(nullptr, 180, 1), kStatusBadArgument);
  double d = 0.5;
  // Code 180 is valid as an integer option but is refused in both double forms, the read through a
  // pointer and the write by value. The read leaves its target at 0.5.
  EXPECT_EQ(GraphOpt_NoDoubleOption(options, 180, &d), kStatusBadArgument);
  EXPECT_EQ(GraphOpt_NoDoubleOption(options, 180, 1.0), kStatusBadArgument);
  EXPECT_EQ(d, 0.5);
  EXPECT_TRUE(handler.reports().empty());
  Options_Free(options);
}

TEST_F(ReachRecords, OptionsCreationSurvivesEveryAllocationFailure) {
  sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphReachOptions* options = GraphReach_CreateOptions(&settings, &status);
    // Null and a failing status must come together: a record with an error, or null with success,
    // fails here.
    EXPECT_EQ(options == nullptr, status != kStatusOk);
    Options_Free(options);
    return status;
  });
}

}  // namespace

#include "brontelk/src/reach/reach_work.h"
#include "core/containers/queue.h"
#include "tests/support/fixed_timer.h"

namespace {

// The options made here stay alive through each test, so one live block is the baseline that the
// tests below expect after freeing their work records.
class ReachWorks : public SettingsTest {
 protected:
  ReachWorks() { options = make_options(&settings); }
  ~ReachWorks() override { Options_Free(options); }
  GraphReachOptions* options = nullptr;
};

TEST_F(ReachWorks, CreationSizesEveryArrayForTheNodeCount) {
  struct Case {
    int32_t nodes;
    int32_t split;
    int32_t queue_capacity;
  };
  // The expected queue capacity is half the node count rounded down, but at least 10: 25 gives 12,
  // 40 gives 20, and 7 would give 3 and so gets 10.
  const Case cases[] = {{25, 0, 12}, {7, 0, 10}, {25, 1, 12}, {0, 0, 10}, {0, 1, 10}, {40, 1, 20}};
  for (const Case& c : cases) {
    options->in_out_split = c.split;
    int32_t status = -1;
    GraphReachWork* work = GraphReach_CreateWork(c.nodes, options, &status);
    ASSERT_EQ(status, kStatusOk) << c.nodes;
    ASSERT_NE(work, nullptr);
    options->in_out_split = 1 - c.split;  // later changes never add or take flag arrays
    EXPECT_EQ(work->settings, &settings);
    ASSERT_NE(work->queue, nullptr);
    EXPECT_EQ(work->queue->capacity, c.queue_capacity) << c.nodes;
    EXPECT_EQ(work->stopwatch, nullptr) << "no timer service";
    EXPECT_EQ(work->in_flags != nullptr, c.split != 0);
    EXPECT_EQ(work->out_flags != nullptr, c.split != 0);
    ASSERT_NE(work->reached_flags, nullptr);
    ASSERT_NE(work->colours, nullptr);
    ASSERT_NE(work->hops, nullptr);
    ASSERT_NE(work->entries, nullptr);
    for (int32_t i = 0; i < c.nodes; ++i) {
      // The OR is zero only if all three values are zero.
      EXPECT_EQ(work->reached_flags[i] | work->colours[i] | work->hops[i], 0) << i;
      EXPECT_EQ(work->entries[i].reached_weight, 0.0) << i;
    }
    EXPECT_EQ(work->entry_count, 0);
    EXPECT_EQ(work->entry_capacity, c.nodes);
    // A new record carries status -1, so it cannot be mistaken for a finished run, which sets 0.
    EXPECT_EQ(work->status, -1);
    EXPECT_EQ(work->cpu_seconds, 0.0);
    EXPECT_EQ(work->elapsed_seconds, 0.0);
    EXPECT_EQ(GraphReach_FreeWork(work), kStatusOk);
    EXPECT_EQ(host.live_blocks(), 1) << "only the options remain";
  }
  EXPECT_EQ(GraphReach_FreeWork(nullptr), kStatusOk);
}

TEST_F(ReachWorks, NegativeCountsAndMissingOptionsAreRefused) {
  for (int32_t nodes : {-1, -25, INT32_MIN}) {
    int32_t status = -1;
    EXPECT_EQ(GraphReach_CreateWork(nodes, options, &status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument) << nodes;
  }
  int32_t status = -1;
  EXPECT_EQ(GraphReach_CreateWork(5, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(host.live_blocks(), 1);
  EXPECT_TRUE(handler.reports().empty());
}

TEST_F(ReachWorks, CreationTimesItselfWithATimerService) {
  FixedTimer timer(2, 250000);
  settings.timer_service = timer.extension();
  host.set_fake_clock(100.0, 0.0);
  int32_t status = -1;
  GraphReachWork* work = GraphReach_CreateWork(10, options, &status);
  ASSERT_EQ(status, kStatusOk);
  ASSERT_NE(work, nullptr);
  EXPECT_NE(work->stopwatch, nullptr);
  // The timer always reports 2 seconds and 250000 microseconds, which makes 2.25.
  EXPECT_EQ(work->cpu_seconds, 2.25);
  EXPECT_EQ(work->elapsed_seconds, 0.0) << "the fake clock stood still";
  EXPECT_EQ(work->status, -1);
  GraphReach_FreeWork(work);
  EXPECT_EQ(host.live_blocks(), 1);

  // What the sample slot answers does not matter: only the sample it fills is read.
  timer.sample_status = 77;
  work = GraphReach_CreateWork(10, options, &status);
  EXPECT_EQ(status, kStatusOk);
  ASSERT_NE(work, nullptr);
  EXPECT_NE(work->entries, nullptr);
  // Still 2.25 and not 4.5, because the second record starts its own total.
  EXPECT_EQ(work->cpu_seconds, 2.25);
  EXPECT_EQ(GraphReach_FreeWork(work), kStatusOk);
  EXPECT_EQ(host.live_blocks(), 1);
}

TEST_F(ReachWorks, CreationSurvivesEveryAllocationFailure) {
  FixedTimer timer;
  for (bool timed : {false, true}) {
    settings.timer_service = timed ? timer.extension() : nullptr;
    for (int32_t split : {0, 1}) {
      options->in_out_split = split;
      const int64_t failing = sweep_allocation_failures([&] {
        int32_t status = -1;
        GraphReachWork* work = GraphReach_CreateWork(25, options, &status);
        // Past the record itself a failure still hands back the partly built record.
        EXPECT_EQ(GraphReach_FreeWork(work), kStatusOk);
        return status;
      });
      // record, reached, queue record and buffer, colours, hops, entries, (in, out), (stopwatch)
      EXPECT_EQ(failing, 7 + 2 * split + (timed ? 1 : 0)) << timed << " " << split;
    }
  }
}

TEST_F(ReachWorks, EntriesDoubleWhenFullAndKeepWhatTheyHeld) {
  int32_t status = -1;
  GraphReachWork* work = GraphReach_CreateWork(3, options, &status);
  ASSERT_NE(work, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    GraphReachEntry* entry = GraphReach_AppendEntry(work, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_EQ(entry, &work->entries[i]);
    // Marks each entry so that the copy into the grown array can be checked further down.
    entry->source = 100 + i;
  }
  EXPECT_EQ(work->entry_capacity, 3);
  // A failed growth keeps array, count and capacity.
  GraphReachEntry* const before = work->entries;
  // Arms the very next allocation to fail; passing 0 afterwards disarms it, so the retry below can
  // succeed.
  host.fail_allocation_at(1);
  EXPECT_EQ(GraphReach_AppendEntry(work, &status), nullptr);
  host.fail_allocation_at(0);
  EXPECT_EQ(status, kStatusOutOfMemory);
  EXPECT_EQ(work->entries, before);
  EXPECT_EQ(work->entry_count, 3);
  EXPECT_EQ(work->entry_capacity, 3);

  GraphReachEntry* fourth = GraphReach_AppendEntry(work, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(work->entry_capacity, 6);
  EXPECT_EQ(work->entry_count, 4);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(work->entries[i].source, 100 + i);
  // Compared with the current array, since growth may have moved the entries and left earlier
  // pointers stale.
  ASSERT_EQ(fourth, &work->entries[3]);
  for (int32_t i = 3; i < 6; ++i) {
    EXPECT_EQ(work->entries[i].reached_weight, 0.0) << "grown entries read zero";
    EXPECT_EQ(work->entries[i].in_and_out_weight, 0.0);
  }
  // A count the host set past the capacity is refused, not followed.
  work->entry_count = 7;
  EXPECT_EQ(GraphReach_AppendEntry(work, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  work->entry_count = -1;
  EXPECT_EQ(GraphReach_AppendEntry(work, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  GraphReach_FreeWork(work);
}

// Doubling a capacity of 0 would stay at 0, so the first append has to step to 1. The third append
// grows 2 to 4, and the fourth fits without growing.
TEST_F(ReachWorks, ARecordForNoNodesStillGrows) {
  int32_t status = -1;
  GraphReachWork* work = GraphReach_CreateWork(0, options, &status);
  ASSERT_NE(work, nullptr);
  for (int32_t expected_capacity : {1, 2, 4, 4}) {
    ASSERT_NE(GraphReach_AppendEntry(work, &status), nullptr);
    EXPECT_EQ(work->entry_capacity, expected_capacity);
  }
  EXPECT_EQ(work->entry_count, 4);
  GraphReach_FreeWork(work);
}

}  // namespace
