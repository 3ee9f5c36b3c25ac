/*
 * Checks the byte layout of a packed job against offsets written out by hand, then unpacks the
 * bytes and expects the same words back. A second test adds up the element sequences that describe
 * options and job and compares the sums with the wire sizes. Sequences with an unknown kind or
 * without an end element must give -1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commlib/base/job_wire.h"
#include "host/grid.h"

namespace {

TEST(JobWire, EveryJobWordLandsAtItsOffsetAndNothingElseMoves) {
  const int32_t offsets[kJobWords] = {0x004, 0x008, 0x00c, 0x010, 0x014, 0x018, 0x050, 0x054, 0x058, 0x05c, 0x060,
                                      0x0a0, 0x0a4, 0x0a8, 0x064, 0x068, 0x06c, 0x0c8, 0x0cc, 0x0d0, 0x0d4, 0x0d8,
                                      0x190, 0x194, 0x0f0, 0x0f4, 0x0f8, 0x0fc, 0x100, 0x118, 0x1e0, 0x1e4};
  JobDescriptor job{};
  for (int32_t k = 0; k < kJobWords; ++k) job.words[k] = 1000 + k;
  std::vector<uint8_t> wire(kJobWireBytes, 0);
  EXPECT_EQ(packJobDescriptor(&job, wire.data()), 0);
  // Zero outside the listed words, so a stray byte written into a gap fails the comparison too.
  std::vector<uint8_t> expected(kJobWireBytes, 0);
  for (int32_t k = 0; k < kJobWords; ++k) {
    EXPECT_EQ(jobWireOffset(k + 1), offsets[k]);
    std::memcpy(expected.data() + offsets[k], &job.words[k], 4);
  }
  EXPECT_EQ(wire, expected);

  JobDescriptor back{};
  int marker = 0;
  // The pointer does not travel, so unpacking must leave the receiver's own value alone.
  back.unsent = &marker;
  EXPECT_EQ(unpackJobDescriptor(wire.data(), &back), 0);
  EXPECT_EQ(back.unsent, &marker);
  EXPECT_EQ(std::memcmp(back.words, job.words, sizeof job.words), 0);
}

TEST(JobWire, ElementSequencesDescribeTheOptionsAndTheJobExactly) {
  EXPECT_EQ(grid_element_bytes(kOptionsWireElements, 9), kOptionsWireBytes);
  EXPECT_EQ(grid_element_bytes(kJobWireElements, 4), kJobWireBytes);
  const int32_t unknown[] = {grid_element(kGridElementStart, 0), grid_element(7, 1), grid_element(kGridElementEnd, 0)};
  EXPECT_EQ(grid_element_bytes(unknown, 3), -1);
  const int32_t unended[] = {grid_element(kGridElementStart, 0), grid_element(kGridElementInt32, 1)};
  EXPECT_EQ(grid_element_bytes(unended, 2), -1);
}

}  // namespace
