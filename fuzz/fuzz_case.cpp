/*
 * Turns a string of bytes into a FuzzCase, mostly by taking each byte modulo the number of
 * choices. ByteReader keeps the position, and FuzzCase_Read draws from it in a fixed order, with
 * helpers that map one byte to a node, an option value or a weight. Earlier bytes decide how many
 * later ones are read, so adding, dropping or moving a single read changes what every saved input
 * means.
 */
#include "fuzz/fuzz_case.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace fuzz {

namespace {

constexpr int32_t kMaxNodes = 24;
constexpr int32_t kMaxLinks = 48;
constexpr int32_t kMaxSources = 12;
constexpr int64_t kMaxFailedAllocation = 3000;
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

constexpr int32_t kBuildCodes[] = {1, 2, 3, 5, 6, 20, 21, 22, 23, 24, 25, 26, 27, 52, 53, 60, 61, 62, 100, 120, 7};
constexpr int32_t kSummaryCodes[] = {100, 107, 108, 109, 110, 111, 112, 113, 160, 161, 162, 163, 999};
constexpr int32_t kReachCodes[] = {100, 108, 109, 112, 180, 181, 182, 183, 184, 999};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Mostly a node of the table; now and then an index a host should not send.
int32_t node_of(uint8_t byte, int32_t n) {
  // An empty table uses 1 as divisor to avoid a division by zero, and so gives node 0, which it
  // does not have.
  if (byte < 248) return byte % (n > 0 ? n : 1);
  const int32_t outside[] = {-1, n, n + 1, kIntMin, kIntMax, -2, 2 * n, n - 1};
  // With n = 10, byte 250 picks the third entry, 11. The last entry, n - 1, is the highest real
  // node.
  return outside[byte - 248];
}

// Small values around the ones options care about, and the extremes.
int32_t value_of(uint8_t byte) {
  // Gives -1 to 6: byte 15 leaves 7 and becomes 6.
  if (byte < 224) return byte % 8 - 1;
  const int32_t extreme[] = {kIntMin, kIntMax, -2, 100, 1000, 10000, 65536, 255};
  return extreme[byte % 8];
}

double weight_of(uint8_t byte) {
  // Ordinary weights run from 0.5 to 8.5 in steps of 1; byte 13 gives 4.5.
  if (byte < 200) return 0.5 + byte % 9;
  uint64_t missing_bits = 0xFFFFD10000000000ULL;
  double missing;
  // The bits are copied because this exact NaN pattern matters; converting the integer would give
  // a large ordinary number.
  std::memcpy(&missing, &missing_bits, sizeof missing);
  const double special[] = {0.0, -1.0, std::nan(""), missing, 1e300, -1e300, HUGE_VAL, 1e-13, 2e154, 1e20};
  return special[byte % std::size(special)];
}

// Reads a count from 0 to most, then two bytes per pair. The same code may come up more than once,
// and order is kept.
Codes read_codes(ByteReader& in, const int32_t* codes, size_t code_count, size_t most) {
  Codes out;
  const size_t count = in.next() % (most + 1);
  for (size_t i = 0; i < count; ++i) {
    const int32_t code = codes[in.next() % code_count];
    const uint8_t byte = in.next();
    // Thread counts stay small: each thread is a real one.
    const int32_t value = code == 108 ? byte % 6 - 1 : value_of(byte);
    out.emplace_back(code, value);
  }
  return out;
}

}  // namespace

FuzzCase FuzzCase_Read(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  FuzzCase c;
  c.node_count = in.next() % (kMaxNodes + 1);
  const int32_t n = c.node_count;
  const int32_t types[] = {0, 1, 2, 3, -1};
  c.table_type = types[in.next() % 5];
  const int32_t links = in.next() % (kMaxLinks + 1);
  for (int32_t k = 0; k < links; ++k) {
    c.from.push_back(node_of(in.next(), n));
    c.to.push_back(node_of(in.next(), n));
  }
  // Weights are read only when their bit is set, so flipping a bit shifts every field after them.
  const uint8_t columns = in.next();
  if ((columns & 1) != 0)
    for (int32_t k = 0; k < links; ++k) c.link_weights.push_back(weight_of(in.next()));
  if ((columns & 2) != 0)
    for (int32_t i = 0; i < n; ++i) c.node_weights.push_back(weight_of(in.next()));
  c.second_work = (columns & 4) != 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t byte = in.next();
    // Bytes 240 to 247 become 248 to 255 and reach the odd indexes. From 248 on the sum wraps to 0
    // to 7 and gives an ordinary one.
    c.labels.push_back(byte < 240 ? byte % 6 : node_of(static_cast<uint8_t>(byte + 8), n));
  }
  c.build_codes = read_codes(in, kBuildCodes, std::size(kBuildCodes), 5);
  c.summary_options = read_codes(in, kSummaryCodes, std::size(kSummaryCodes), 8);
  c.reach_options = read_codes(in, kReachCodes, std::size(kReachCodes), 6);
  const int32_t sources = in.next() % (kMaxSources + 1);
  for (int32_t i = 0; i < sources; ++i) {
    c.sources.push_back(node_of(in.next(), n));
    c.tags.push_back(in.next() % 5 - 1);
  }
  c.tag = value_of(in.next());
  const uint8_t fail = in.next();
  const uint8_t fail_low = in.next();
  // The result lies between 1 and 3000, never 0, which means no failure: bytes 130 and 10 give
  // 522, then 523.
  if (fail >= 128) c.fail_allocation = ((fail - 128) * 256 + fail_low) % kMaxFailedAllocation + 1;
  const uint8_t interrupt = in.next();
  // Byte 200 gives 0, a yes at the first poll.
  if (interrupt >= 200) c.interrupt_after = interrupt - 200;
  c.calling_thread_flag = in.next() & 1;
  c.timer_sample_answer = in.next() >= 200 ? 1 : 0;
  const uint8_t timeout = in.next();
  const int32_t timeout_answers[] = {0, 1, kBadArgument};
  // Below 128 the default answer stays.
  if (timeout >= 128) c.wait_timeout_answer = timeout_answers[timeout % 3];
  c.wait_failure = in.next() >= 220 ? kBadArgument : 0;
  return c;
}

}  // namespace fuzz
