// The merge of sorted runs and the workers' chunk sort: records grouped by
// their leading bytes in std::sort's order of those bytes, nothing lost or
// doubled, the tie rule of a reloaded record, and allocation failures that
// leave only the caller's output behind.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commlib/base/comm_worker.h"
#include "commlib/sorting/fixed_records.h"
#include "commlib/sorting/parallel_sort_string.h"
#include "commlib/sorting/sort_chunk_records.h"
#include "community/state/comm_app.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "tests/support/host_fixture.h"

namespace {

// Records are text of one width: key bytes first, then a tag that tells copies apart.
using Records = std::vector<std::string>;

// Joins the leading bytes of each record, so two outputs can be compared by key order while the
// order of tags among equal keys stays free: {"b1", "a2"} with a compare length of 1 gives "b|a|".
std::string keys_of(const Records& records, size_t compare_length) {
  std::string keys;
  for (const std::string& r : records) keys += r.substr(0, compare_length) + "|";
  return keys;
}

class ParallelSortString : public HostTest {
 protected:
  void SetUp() override { pool = host.create_test_pool("caller"); }
  // The pool has to be destroyed before the count, which would otherwise include it. Whatever is
  // still counted after that was left behind by the merge.
  void TearDown() override {
    host_pool_destroy(pool);
    EXPECT_EQ(host.live_pools(), 0);
    HostTest::TearDown();
  }

  // Merges the runs (each sorted here first); the status and the output.
  int32_t merge(const std::vector<Records>& runs, int32_t compare_length, Records* merged) {
    // The first record sets the width for all runs, so the first run may not be empty (at()
    // throws) and all records need the same size. They are packed with nothing between them.
    const auto width = static_cast<int32_t>(runs.at(0).at(0).size());
    bytes.clear();
    std::vector<int32_t> lengths;
    // Each run is copied, so sorting leaves the caller's list alone for later comparison. The
    // stable sort keeps equal keys in their given order, which the tie test depends on.
    for (Records run : runs) {
      std::stable_sort(run.begin(), run.end(), [&](const std::string& a, const std::string& b) {
        // std::string compares chars as unsigned bytes, so this order agrees with the memcmp used
        // for the expected result, also for bytes above 127.
        return a.compare(0, compare_length, b, 0, compare_length) < 0;
      });
      for (const std::string& r : run) bytes += r;
      lengths.push_back(static_cast<int32_t>(run.size()));
    }
    // Start pointers are taken in a second pass, once all runs are in: appending to bytes can move
    // its storage and would leave earlier pointers dangling.
    std::vector<uint8_t*> starts;
    auto* at = reinterpret_cast<uint8_t*>(bytes.data());
    int32_t total = 0;
    for (int32_t length : lengths) {
      starts.push_back(at);
      // Widened to 64 bits before multiplying, so the byte offset is not limited by the range of
      // int32_t.
      at += int64_t{length} * width;
      total += length;
    }
    uint8_t* out = nullptr;
    // The lengths go in as a mutable array that the merge counts down, so total has to be summed
    // before this call.
    const int32_t status = parallelSortString(static_cast<int32_t>(runs.size()), starts.data(), lengths.data(),
                                              compare_length, width, total, pool, &out);
    merged->clear();
    if (status == kStatusOk) {
      // The records are copied into strings here because the output block is freed a few lines
      // below.
      for (int32_t i = 0; i < total; ++i) merged->emplace_back(reinterpret_cast<char*>(out) + int64_t{i} * width, width);
      for (int32_t length : lengths) EXPECT_EQ(length, 0) << "every run counted down";
    }
    // The output comes from the caller's pool and has to be given back whatever the status, or the
    // block count in the failure test would not return to 0.
    if (out != nullptr) host_pool_free(pool, out);
    return status;
  }

  HostPool* pool = nullptr;
  std::string bytes;
};

TEST_F(ParallelSortString, MergesRunsIntoSortedOrderOfTheLeadingBytes) {
  struct Case {
    const char* what;
    std::vector<Records> runs;
    int32_t compare_length;
  };
  // In the third case "ab9", "ab1" and "ab5" tie on two bytes, so the keys must read
  // "aa|ab|ab|ab|ac|" while the order of the three tags is left open.
  const Case cases[] = {
      {"one run", {{"d1", "a1", "c1", "b1"}}, 1},
      {"equal records across runs", {{"b1", "a1", "b2"}, {"b3", "a2"}, {"b4", "b5", "c1"}}, 1},
      {"keys that differ past the compare length", {{"ab9", "ac1"}, {"ab1", "aa7", "ab5"}}, 2},
      {"bytes above 127 sort after lower ones", {{"\x80" "1", "z1"}, {"\xff" "2", "\x01" "3"}}, 1},
      {"one record per run", {{"c1"}, {"a1"}, {"b1"}, {"a2"}}, 1},
  };
  for (const Case& c : cases) {
    Records merged;
    ASSERT_EQ(merge(c.runs, c.compare_length, &merged), kStatusOk) << c.what;
    Records all;
    for (const Records& run : c.runs) all.insert(all.end(), run.begin(), run.end());
    const auto by_key = [&](const std::string& a, const std::string& b) {
      return std::memcmp(a.data(), b.data(), static_cast<size_t>(c.compare_length)) < 0;
    };
    // std::sort may reorder equal keys, which is why only the keys are compared against its
    // result.
    std::sort(all.begin(), all.end(), by_key);
    EXPECT_EQ(keys_of(merged, c.compare_length), keys_of(all, c.compare_length)) << c.what;
    // Sorting both sides by the whole record removes the tie order, so a lost, doubled or altered
    // record shows as a difference.
    Records merged_sorted = merged;
    std::sort(merged_sorted.begin(), merged_sorted.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(merged_sorted, all) << c.what << ": every record exactly once";
  }
}

TEST_F(ParallelSortString, ManyRandomRunsMatchStdSort) {
  // The fixed seed repeats the same generator sequence on each run of the test, so a failure can
  // be reproduced.
  std::mt19937 random(5);
  for (const int32_t runs : {2, 5, 8}) {
    std::uniform_int_distribution<int> letter('a', 'e');
    std::vector<Records> input(static_cast<size_t>(runs));
    Records all;
    for (Records& run : input) {
      // The leading 1 keeps a run from being empty, since an empty run is refused with
      // kStatusBadArgument.
      const int count = 1 + static_cast<int>(random() % 300);
      for (int i = 0; i < count; ++i) {
        std::string r = {static_cast<char>(letter(random)), static_cast<char>(letter(random)), '#'};
        // Counting from 100000 keeps the tag at six digits: at most 8 x 300 = 2400 records exist,
        // so each record is 2 + 1 + 6 = 9 bytes wide. The running count also makes each record
        // unique, though only 25 keys exist.
        r += std::to_string(100000 + all.size());
        run.push_back(r);
        all.push_back(r);
      }
    }
    Records merged;
    ASSERT_EQ(merge(input, 2, &merged), kStatusOk);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(keys_of(merged, 2), keys_of(all, 2)) << runs << " runs";
  }
}

// A reloaded record goes in front of equal records of other runs.
TEST_F(ParallelSortString, AReloadedRecordStaysInFrontOfItsEquals) {
  Records merged;
  // After k1 is taken, k2 is loaded from the same run and ties with the waiting k3. Placed behind
  // its equal it would give k1, k3, k2.
  ASSERT_EQ(merge({{"k1", "k2"}, {"k3"}}, 1, &merged), kStatusOk);
  EXPECT_EQ(merged, (Records{"k1", "k2", "k3"}));
}

TEST_F(ParallelSortString, AllocationFailuresLeaveOnlyTheCallersOutput) {
  const std::vector<Records> runs = {{"b1", "c1"}, {"a1", "d1"}, {"c2"}};
  // Moves the failing allocation one further on each round until the merge no longer reaches it
  // and succeeds.
  for (int64_t k = 1;; ++k) {
    host.fail_allocation_at(k);
    Records merged;
    const int32_t status = merge(runs, 1, &merged);
    host.fail_allocation_at(0);
    // The one pool left is the caller's from SetUp. No blocks may remain either, because merge()
    // has already freed an output it was given.
    EXPECT_EQ(host.live_pools(), 1) << "the call's pool is gone after allocation " << k;
    EXPECT_EQ(host.live_blocks(), 0) << "allocation " << k;
    if (status == kStatusOk) break;
    ASSERT_EQ(status, kStatusOutOfMemory) << "allocation " << k;
    // Bounds the loop, which would otherwise run on if the merge kept failing for another reason.
    ASSERT_LT(k, 20);
  }
  // The caller's pool already exists, so the first creation counted from here is the one the merge
  // makes for itself.
  host.fail_pool_creation_at(1);
  Records merged;
  EXPECT_EQ(merge(runs, 1, &merged), kStatusOutOfMemory);
  host.fail_pool_creation_at(0);
}

TEST_F(ParallelSortString, RefusesRunsThatDoNotAddUp) {
  std::string records = "a1b1";
  // Two runs of one 2-byte record, "a1" and "b1", in one string.
  uint8_t* starts[2] = {reinterpret_cast<uint8_t*>(records.data()), reinterpret_cast<uint8_t*>(records.data()) + 2};
  uint8_t* out = nullptr;
  struct Case {
    const char* what;
    int32_t lengths[2];
    int32_t compare_length, width, total;
  };
  // Each case breaks one rule. The empty run, for example, has lengths 2 + 0 that do add up to its
  // total of 2, so the sum cannot be what refuses it.
  const Case cases[] = {{"total above the runs", {1, 1}, 1, 2, 3},
                        {"an empty run", {2, 0}, 1, 2, 2},
                        {"compare length past the width", {1, 1}, 3, 2, 2},
                        {"no width", {1, 1}, 0, 0, 2}};
  for (const Case& c : cases) {
    // A fresh copy for each case, because the table is const and the function takes lengths it may
    // change.
    int32_t lengths[2] = {c.lengths[0], c.lengths[1]};
    EXPECT_EQ(parallelSortString(2, starts, lengths, c.compare_length, c.width, c.total, pool, &out),
              kStatusBadArgument)
        << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
}

// Command 25 sorts each worker's chunk in place and nothing outside it.
TEST(SortChunkRecords, SortsOnlyTheWorkersChunkByItsLeadingBytes) {
  struct Case {
    int32_t start, length, compare_length;
    std::string rows;      // rows of 3 bytes
    std::string expected;  // after the command
  };
  // In the second case rows 1 and 2 are bytes 3 to 8: "yy2xx3" becomes "xx3yy2", while "zz1"
  // before and "aa4" behind stay although they are out of order. In the first, "ab2" and "ab1" tie
  // on two bytes and keep their input order.
  const Case cases[] = {
      {0, 4, 2, "zz1ab2aa3ab1", "aa3ab2ab1zz1"},
      {1, 2, 1, "zz1yy2xx3aa4", "zz1xx3yy2aa4"},
      {2, 0, 3, "cc1bb2aa3", "cc1bb2aa3"},
      {0, 9, 3, "i00h00g00f00e00d00c00b00a00", "a00b00c00d00e00f00g00h00i00"},
  };
  for (const Case& c : cases) {
    CommApp app{};
    // The command writes into the rows, so it gets a copy and the case text stays whole for the
    // failure message.
    std::string rows = c.rows;
    app.engine_state.sort_records = reinterpret_cast<uint8_t*>(rows.data());
    app.engine_state.sort_record_width = 3;
    app.engine_state.sort_compare_length = c.compare_length;
    CommWorker worker{};
    worker.app = &app;
    worker.chunk_start = c.start;
    worker.chunk_length = c.length;
    EXPECT_EQ(sortChunkRecords(&worker), 0);
    EXPECT_EQ(rows, c.expected) << c.rows;
  }
}

}  // namespace
