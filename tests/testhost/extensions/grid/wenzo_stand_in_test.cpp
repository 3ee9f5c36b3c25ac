#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/extensions/grid/wenzo_stand_in.h"

namespace {

using testhost::WenzoStandIn;

class WenzoStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    misuses = testhost::misuse_count();
    table = stand_in.load();
    ASSERT_NE(table, nullptr);
    wenzo = wenzo_of(table);
  }
  void TearDown() override {
    table->release(table);
    EXPECT_EQ(testhost::misuse_count(), misuses);
  }
  // Reads in batches of `per_read` rows until the end; the row counts of the reads.
  std::vector<int32_t> read_all(int32_t per_read, std::vector<uint8_t>* bytes) {
    std::vector<int32_t> counts;
    // The width comes from the current layout, so the input has to be set before this helper is
    // called.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(per_read) * stand_in.row_width());
    for (;;) {
      // Starting from -1 makes a read that leaves the status unwritten fail the check below.
      int32_t status = -1;
      const int32_t got = wenzo->read_rows(wenzo, buffer.data(), per_read, 0, &status);
      EXPECT_EQ(status, 0);
      counts.push_back(got);
      // The last count is recorded before returning, so a clean run ends in 0. Stopping on
      // negative counts as well keeps a failing read from looping forever.
      if (got <= 0) return counts;
      // Only the rows just read are taken, because a short last batch leaves bytes of the batch
      // before it in the buffer.
      bytes->insert(bytes->end(), buffer.begin(), buffer.begin() + got * stand_in.row_width());
    }
  }

  WenzoStandIn stand_in;
  HostExtension* table = nullptr;
  WenzoExtension* wenzo = nullptr;
  int64_t misuses = 0;
};

TEST_F(WenzoStandInTest, RowsArePackedByTheColumnListAndServedInBatches) {
  // The labels take 5 + 7 = 12 bytes, the weight moves up to the next multiple of 8 at 16, and the
  // key follows at 24, which gives the 32-byte row.
  const WenzoStandIn::InputLayout layout{5, 7, true, true};
  ASSERT_TRUE(stand_in.set_input(layout, {{"a", "bb", 0.5, 11}, {"ccccc", "ddddddd", 2.0, 22}, {"e", "f", 3.0, 33}}));
  const auto* info = static_cast<const WenzoTableInfo*>(wenzo->describe(wenzo, kWenzoDescribeTable, nullptr));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->row_width, 32);
  struct Expected {
    int32_t offset, width, type;
  };
  const Expected expected[] = {{0, 5, kWenzoColumnText}, {5, 7, kWenzoColumnText}, {16, 8, kWenzoColumnDouble},
                               {24, 8, kWenzoColumnKey}};
  const auto* column = static_cast<const WenzoColumn*>(wenzo->item(wenzo, kWenzoItemColumns));
  for (const Expected& e : expected) {
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->offset, e.offset);
    EXPECT_EQ(column->width, e.width);
    EXPECT_EQ(column->type, e.type);
    column = column->next;
  }
  EXPECT_EQ(column, nullptr);

  std::vector<uint8_t> bytes;
  EXPECT_EQ(read_all(2, &bytes), (std::vector<int32_t>{2, 1, 0}));
  ASSERT_EQ(bytes.size(), 96u);
  // The second row starts at byte 32, so its from label is at 32 and its to label at 32 + 5 = 37.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[32]), 5), "ccccc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[37]), 7), "ddddddd");
  EXPECT_EQ(bytes[6], 'b');
  EXPECT_EQ(bytes[7], 0);  // zero-padded
  double weight;
  uint64_t key;
  std::memcpy(&weight, &bytes[64 + 16], 8);
  std::memcpy(&key, &bytes[64 + 24], 8);
  EXPECT_EQ(weight, 3.0);
  EXPECT_EQ(key, 33u);
}

TEST_F(WenzoStandInTest, ADrainWithoutBufferReadsEverythingAndAFailingReadReportsIt) {
  ASSERT_TRUE(stand_in.set_input({}, {{"a", "b"}, {"c", "d"}}));
  int32_t status = -1;
  // A null buffer with 0 rows skips all that is left, so the read after it finds the end at once.
  EXPECT_EQ(wenzo->read_rows(wenzo, nullptr, 0, 0, &status), 0);
  EXPECT_EQ(status, 0);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(read_all(4, &bytes), (std::vector<int32_t>{0}));

  ASSERT_TRUE(stand_in.set_input({}, {{"a", "b"}}));
  stand_in.fail_read_at(1);
  std::vector<uint8_t> buffer(stand_in.row_width());
  // The status still holds 0 from the drain, so a non-zero value can only come from this call. It
  // is also what tells a failure from the plain end of the rows.
  EXPECT_LE(wenzo->read_rows(wenzo, buffer.data(), 1, 0, &status), 0);
  EXPECT_NE(status, 0);
}

TEST_F(WenzoStandInTest, RowsComeFromATextFileAndBadInputIsRefused) {
  const std::string path = ::testing::TempDir() + "wenzo_rows.txt";
  // The unnamed stream closes at the end of the statement, so the text is on disk before
  // load_input opens it.
  std::ofstream(path) << "n1 n2 1.5\nn2 n3 2.5\n";
  ASSERT_TRUE(stand_in.load_input({2, 2, true, false}, path));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(read_all(10, &bytes), (std::vector<int32_t>{2, 0}));
  std::ofstream(path) << "n1 n2\n";
  EXPECT_FALSE(stand_in.load_input({2, 2, true, false}, path)) << "a row without its weight";
  EXPECT_FALSE(stand_in.set_input({2, 2, false, false}, {{"long", "b"}})) << "a label wider than its column";
  EXPECT_FALSE(stand_in.load_input({}, path + ".missing"));
  std::remove(path.c_str());
}

// A rows file the launcher cannot use is refused with the line and what is
// wrong with it (blank lines count), or with the system's reason.
TEST_F(WenzoStandInTest, ARefusedRowsFileNamesTheLineAndWhatIsWrong) {
  const std::string path = ::testing::TempDir() + "wenzo_bad_rows.txt";
  struct Case {
    WenzoStandIn::InputLayout layout;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {{2, 2, false, false}, "n1 n2\nn1 n234\n", "line 2: the to label \"n234\" is wider than 2 bytes"},
      {{2, 3, false, false}, "n1 n2\n\nn12 n2\n", "line 3: the from label \"n12\" is wider than 2 bytes"},
      {{2, 2, true, false}, "n1 n2 1\nn2 n1\n", "line 2: no weight"},
      {{2, 2, true, false}, "n1 n2 missing\nn2 n1 1.5x\n", "line 2: the weight \"1.5x\" is not a number"},
      {{2, 2, false, true}, "n1 n2 7\nn2 n1 -7\n", "line 2: the link key \"-7\" is not a whole number"},
      {{2, 2, false, true}, "n1 n2 18446744073709551616\n",
       "line 1: the link key \"18446744073709551616\" is not a whole number"},
      {{2, 2, false, false}, "n1 n2\n n1\n", "line 2: no to label"},
      {{2, 2, true, false}, "n1 n2 1 2\n", "line 1: the field \"2\" follows the row's last column"},
  };
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    std::string why;
    EXPECT_FALSE(stand_in.load_input(c.layout, path, &why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
  std::string why = "left over";
  EXPECT_FALSE(stand_in.load_input({2, 2, true, false}, path + ".missing", &why));
  EXPECT_EQ(why, std::strerror(ENOENT));
  EXPECT_FALSE(stand_in.load_input({}, ::testing::TempDir(), &why));
  EXPECT_EQ(why, std::strerror(EISDIR));
  std::ofstream(path) << "n1 n2 2\n \nn2 n1 missing\n";
  // The reason still holds the text of the refusal before, so a successful load has to empty it.
  EXPECT_TRUE(stand_in.load_input({2, 2, true, false}, path, &why));
  EXPECT_EQ(why, "");
  std::remove(path.c_str());
}

TEST_F(WenzoStandInTest, TheStartRefusesOnTheRanksSwitchedToFail) {
  HostGrid* grid = reinterpret_cast<HostGrid*>(&stand_in);  // only its presence is checked
  auto* record = reinterpret_cast<CommEngineInterface*>(&stand_in);
  stand_in.fail_start_on_rank(1);
  EXPECT_EQ(wenzo->start(wenzo, record, 0, grid), 0);
  EXPECT_NE(wenzo->start(wenzo, record, 1, grid), 0);
  // The refused start on rank 1 counts as well as the accepted one on rank 0.
  EXPECT_EQ(stand_in.starts(), 2);
  const auto* process = static_cast<const WenzoProcessInfo*>(wenzo->item(wenzo, kWenzoItemProcess));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->default_threads, 2);
}

}  // namespace
