/*
 * Checks the centrality options record through its public calls: create, get and set by numeric
 * code, reset, copy and free. Two tables pair option codes with a default and a byte offset, and
 * the first test walks them to see the default, then a changed value both through the getter and
 * in raw memory, then the default again after a reset. The other tests cover refused codes and
 * null arguments, the reserved words, copying between records and creation under failed
 * allocations. Each test makes its own record and ends by handing it to Options_Free.
 */
#include <cstdint>
#include <cstring>

#include "brontelk/src/centrality/centr_options.h"
#include "core/settings/options_free.h"
#include "tests/support/settings_fixture.h"

namespace {

using CentrRecords = SettingsTest;

// The offset counts bytes from the start of the options record, so a row ties a code to a place in
// memory as well as to a default. Moving a field breaks its row even when getter and setter still
// agree.
struct IntCase {
  int32_t code;
  int32_t default_value;
  int32_t offset;
};

const IntCase kIntOptions[] = {
    {100, 1, 8},      {101, 0, 12},  {110, 10000, 16}, {111, -1, 20}, {112, 5, 24},  {113, 0, 28},
    {109, 0, 32},     {108, 1, 36},  {200, 0, 40},     {201, 0, 44},  {202, 0, 48},  {203, 0, 52},
    {204, 0, 56},     {205, 0, 60},  {206, 0, 64},     {207, 0, 68},  {208, 0, 72},  {209, 0, 76},
    {210, 1, 96},     {211, 1, 100}, {212, 1, 104},    {213, -1, 108}, {214, 10000, 112}, {220, 0, 128},
};

struct DoubleCase {
  int32_t code;
  double default_value;
  int32_t offset;
};

// These fill the gaps between the integer offsets: 76 + 4 = 80, 88 + 8 = 96 where code 210 sits,
// and 120 + 8 = 128 where code 220 sits.
const DoubleCase kDoubleOptions[] = {{320, 0.85, 80}, {321, 1e-9, 88}, {322, 1e-6, 120}};

// EXPECT_EQ does not stop the test, so callers still assert that the pointer is not null before
// they use it.
GraphCentrOptions* make_options(GraphExtSettings* settings) {
  int32_t status = -1;
  GraphCentrOptions* options = GraphCentr_CreateOptions(settings, &status);
  EXPECT_EQ(status, kStatusOk);
  return options;
}

TEST_F(CentrRecords, EveryOptionDefaultsRoundTripsAndResets) {
  GraphCentrOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->settings, &settings);
  for (const IntCase& c : kIntOptions) {
    // 12345 is no option's default, so a getter that reports success without writing is caught.
    int32_t value = 12345;
    EXPECT_EQ(GraphCentr_GetIntOption(options, c.code, &value), kStatusOk) << c.code;
    EXPECT_EQ(value, c.default_value) << c.code;
    // Code 100 is set to -140 and code 220 to -260. No default is below -1, so the new value
    // always differs from the old one, and a write that lands in a later row's field spoils that
    // row's default check.
    EXPECT_EQ(GraphCentr_SetIntOption(options, c.code, -40 - c.code), kStatusOk) << c.code;
    EXPECT_EQ(GraphCentr_GetIntOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, -40 - c.code) << c.code;
    int32_t in_place = 0;
    std::memcpy(&in_place, reinterpret_cast<const char*>(options) + c.offset, sizeof(in_place));
    EXPECT_EQ(in_place, -40 - c.code) << c.code;
  }
  for (const DoubleCase& c : kDoubleOptions) {
    double value = 0.0;
    EXPECT_EQ(GraphCentr_GetDoubleOption(options, c.code, &value), kStatusOk) << c.code;
    EXPECT_EQ(value, c.default_value) << c.code;
    EXPECT_EQ(GraphCentr_SetDoubleOption(options, c.code, -2.5), kStatusOk) << c.code;  // no range check
    double in_place = 0.0;
    std::memcpy(&in_place, reinterpret_cast<const char*>(options) + c.offset, sizeof(in_place));
    EXPECT_EQ(in_place, -2.5) << c.code;
  }
  // By now the listed options hold test values, so the defaults read below can only come from the
  // reset.
  GraphCentr_ResetOptions(options);
  EXPECT_EQ(options->settings, &settings);
  for (const IntCase& c : kIntOptions) {
    int32_t value = 0;
    EXPECT_EQ(GraphCentr_GetIntOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, c.default_value) << c.code;
  }
  for (const DoubleCase& c : kDoubleOptions) {
    double value = 0.0;
    EXPECT_EQ(GraphCentr_GetDoubleOption(options, c.code, &value), kStatusOk);
    EXPECT_EQ(value, c.default_value) << c.code;
  }
  Options_Free(options);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(CentrRecords, ResetLeavesTheReservedWordsAlone) {
  GraphCentrOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  // Written before the reset, because nonzero values are needed to tell a field left alone from
  // one that was cleared.
  options->reserved0 = 11;
  options->reserved1 = 22;
  GraphCentr_ResetOptions(options);
  EXPECT_EQ(options->reserved0, 11);
  EXPECT_EQ(options->reserved1, 22);
  Options_Free(options);
}

TEST_F(CentrRecords, UnknownCodesAndWrongTypesAreRefusedSilently) {
  GraphCentrOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  const GraphCentrOptions before = *options;
  // Integer codes on the double accessors and the reverse count as unknown.
  for (int32_t code : {102, 103, 107, 114, 199, 215, 219, 221, 320, 321, 322, 0, -100}) {
    int32_t value = 77;
    EXPECT_EQ(GraphCentr_GetIntOption(options, code, &value), kStatusBadArgument) << code;
    EXPECT_EQ(value, 77);
    EXPECT_EQ(GraphCentr_SetIntOption(options, code, 3), kStatusBadArgument) << code;
  }
  // 319 and 323 sit just outside the double codes 320 to 322, while 100, 200 and 220 are valid
  // integer codes.
  for (int32_t code : {100, 200, 220, 319, 323, 340, 0}) {
    double value = 7.5;
    EXPECT_EQ(GraphCentr_GetDoubleOption(options, code, &value), kStatusBadArgument) << code;
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(GraphCentr_SetDoubleOption(options, code, 0.5), kStatusBadArgument) << code;
  }
  EXPECT_EQ(std::memcmp(&before, options, sizeof(before)), 0);
  int32_t i = 0;
  double d = 0.0;
  EXPECT_EQ(GraphCentr_GetIntOption(nullptr, 100, &i), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_GetIntOption(options, 100, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_SetIntOption(nullptr, 100, 1), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_GetDoubleOption(nullptr, 320, &d), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_GetDoubleOption(options, 320, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_SetDoubleOption(nullptr, 320, 1.0), kStatusBadArgument);
  // A refusal shows in the returned status alone and sends nothing to the message handler.
  EXPECT_TRUE(handler.reports().empty());
  Options_Free(options);
}

TEST_F(CentrRecords, CopyTakesEveryByteButKeepsItsOwnSettings) {
  GraphCentrOptions* options = make_options(&settings);
  ASSERT_NE(options, nullptr);
  GraphExtSettings other{};
  GraphCentrOptions source;
  auto* bytes = reinterpret_cast<unsigned char*>(&source);
  // Byte 0 becomes 1, byte 1 becomes 8, and byte 37 wraps from 260 to 4. Neighbouring bytes always
  // differ, so a copy that is shifted or stops early shows up.
  for (size_t i = 0; i < sizeof(source); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  // Set after the fill, which also overwrote this pointer. It differs from the target's own
  // settings, so copying it across would be noticed.
  source.settings = &other;
  EXPECT_EQ(GraphCentr_CopyOptions(&source, options), kStatusOk);
  EXPECT_EQ(options->settings, &settings);
  // The comparison starts at byte 8 to step over the settings pointer, the one part that must
  // differ.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(options) + 8, bytes + 8, sizeof(source) - 8), 0);
  EXPECT_EQ(options->reserved0, source.reserved0);
  EXPECT_EQ(options->reserved1, source.reserved1);
  EXPECT_EQ(GraphCentr_CopyOptions(nullptr, options), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_CopyOptions(&source, nullptr), kStatusBadArgument);
  EXPECT_EQ(options->settings, &settings);
  Options_Free(options);
}

TEST_F(CentrRecords, OptionsCreationSurvivesEveryAllocationFailure) {
  sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphCentrOptions* options = GraphCentr_CreateOptions(&settings, &status);
    // The pointer is null exactly when the status reports a failure. Options_Free then runs on
    // both outcomes, so it has to accept null.
    EXPECT_EQ(options == nullptr, status != kStatusOk);
    Options_Free(options);
    return status;
  });
  EXPECT_TRUE(handler.reports().empty());
}

}  // namespace
