// The output tables of the "wenzo" stand-in: what it records and keeps as
// files, and the calls it refuses, so that the engine's tests can trust it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commlib/columns/var_list.h"
#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/extensions/grid/wenzo_stand_in.h"
#include "tests/support/host_fixture.h"

namespace {

using testhost::RecordedTable;

// One column for list_of. A numeric of 0 makes a text column and 1 an 8-byte number, and position
// is the byte offset of the column in the row.
struct Column {
  const char16_t* name;
  int32_t numeric;
  int64_t width;
  int32_t position;
};

class WenzoTablesTest : public HostTest {
 protected:
  void SetUp() override {
    misuses = testhost::misuse_count();
    table = stand_in.load();
    ASSERT_NE(table, nullptr);
    wenzo = wenzo_of(table);
    pool = host.create_test_pool("tables");
  }
  void TearDown() override {
    // Releasing comes before the count is compared, so a misuse noted during the release is caught
    // too. The host's own teardown comes last because the pool was made by it.
    table->release(table);
    EXPECT_EQ(testhost::misuse_count() - misuses, expected_misuses) << testhost::last_misuse();
    HostTest::TearDown();
  }
  // Builds a list in the test's pool from the given columns. The entry t is only a template: add
  // returns the entry that belongs to the list, and the position is set on that one. An empty
  // vector gives an empty list, which stands for a table without key columns.
  VarList* list_of(const std::vector<Column>& columns) {
    VarList* list = nullptr;
    EXPECT_EQ(VarList_Create(pool, &list), 0);
    for (const Column& c : columns) {
      VarListEntry t{};
      t.type = c.numeric;
      t.role = 10;
      t.name = c.name;
      t.name_length = static_cast<int64_t>(std::char_traits<char16_t>::length(c.name));
      t.width = c.width;
      VarListEntry* e = list->add(list, &t);
      EXPECT_NE(e, nullptr);
      e->position = c.position;
    }
    return list;
  }
  // Table 1 with a node label of 5 bytes and one community column: 16-byte rows.
  WenzoTableDefinition node_table() {
    // The label fills bytes 0 to 4, bytes 5 to 7 are a gap, and the number sits at 8 to 15, its
    // natural 8-byte place.
    VarList* columns = list_of({{u"node", 0, 5, 0}, {u"community_1", 1, 8, 8}});
    return WenzoTableDefinition{columns, list_of({}), 16, 0, 0, nullptr, nullptr, {}};
  }
  // Packs rows to match node_table. The buffer starts as zeros, so short labels come out
  // zero-padded. A label must fit the 5 bytes of its column, which nothing here checks.
  static std::vector<uint8_t> node_rows(const std::vector<std::pair<std::string, double>>& rows) {
    std::vector<uint8_t> bytes(rows.size() * 16, 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::memcpy(bytes.data() + 16 * r, rows[r].first.data(), rows[r].first.size());
      std::memcpy(bytes.data() + 16 * r + 8, &rows[r].second, 8);
    }
    return bytes;
  }

  testhost::WenzoStandIn stand_in;
  HostExtension* table = nullptr;
  WenzoExtension* wenzo = nullptr;
  HostPool* pool = nullptr;
  int64_t misuses = 0;
  int64_t expected_misuses = 0;
};

TEST_F(WenzoTablesTest, ChunksAreRecordedAndTheEndedTableKeptAsAFile) {
  const std::string directory = ::testing::TempDir() + "wenzo_tables_files";
  std::filesystem::create_directories(directory);
  // The second argument is the rank, which appears in the file name read below as "rank2".
  stand_in.output().keep_files(directory, 2);
  const WenzoTableDefinition definition = node_table();
  ASSERT_EQ(wenzo->stage(wenzo, kWenzoStageTable, 1), 0);
  // An accepted definition is answered with the very pointer that was passed in, a refused one
  // with null.
  EXPECT_EQ(wenzo->describe(wenzo, kWenzoDescribeTable, &definition), &definition);
  const std::vector<uint8_t> first = node_rows({{"ab", 0.0}, {"cdefg", 1.5}});
  const std::vector<uint8_t> second = node_rows({{"h", 12345678.0}});
  ASSERT_EQ(wenzo->write(wenzo, first.data(), 32), 0);
  ASSERT_EQ(wenzo->write(wenzo, second.data(), 16), 0);
  EXPECT_TRUE(stand_in.output().open());
  // Null with 0 bytes is the end mark. It closes the table and is not listed among the recorded
  // writes, which stay at 32 and 16.
  ASSERT_EQ(wenzo->write(wenzo, nullptr, 0), 0);
  EXPECT_FALSE(stand_in.output().open());
  RecordedTable t;
  ASSERT_TRUE(stand_in.output().table(1, &t));
  EXPECT_TRUE(t.ended);
  EXPECT_EQ(t.column_names(), (std::vector<std::u16string>{u"node", u"community_1"}));
  EXPECT_TRUE(t.key_columns.empty());
  EXPECT_EQ(t.writes, (std::vector<int64_t>{32, 16}));
  ASSERT_EQ(t.rows(), 3);
  EXPECT_EQ(t.text(1, 0), "cdefg");
  EXPECT_EQ(t.value(1, 1), 1.5);
  std::ifstream file(directory + "/table1.rank2.tsv");
  std::stringstream text;
  text << file.rdbuf();
  // The kept text has a header of column names, drops the zero padding of the labels, and
  // separates fields by tabs.
  EXPECT_EQ(text.str(), "node\tcommunity_1\nab\t0\ncdefg\t1.5\nh\t12345678\n");
}

// A kept number is the shortest text that reads back exactly, plain unless
// that is longer: community 10 is "10", not "1e+01".
TEST_F(WenzoTablesTest, KeptNumbersReadBackExactlyInTheirPlainForm) {
  std::vector<std::pair<double, std::string>> cases;
  // Whole numbers such as 10, 20 and 100 are the ones where an exponent could tie with or beat the
  // plain digits, so the range runs past 100.
  for (int whole = 1; whole <= 120; ++whole) cases.emplace_back(whole, std::to_string(whole));
  cases.emplace_back(0.5, "0.5");
  cases.emplace_back(1e-300, "1e-300");
  // The largest double needs all 17 digits to read back exactly. Its plain form would have 309
  // digits, so here the exponent form is the shorter one.
  cases.emplace_back(1.7976931348623157e308, "1.7976931348623157e+308");
  const std::string directory = ::testing::TempDir() + "wenzo_tables_numbers";
  std::filesystem::create_directories(directory);
  stand_in.output().keep_files(directory, 0);
  VarList* columns = list_of({{u"community_1", 1, 8, 0}});
  const WenzoTableDefinition definition{columns, list_of({}), 8, 0, 0, nullptr, nullptr, {}};
  std::vector<double> rows;
  for (const auto& c : cases) rows.push_back(c.first);
  ASSERT_EQ(wenzo->stage(wenzo, kWenzoStageTable, 1), 0);
  ASSERT_EQ(wenzo->describe(wenzo, kWenzoDescribeTable, &definition), &definition);
  // The single column is an 8-byte number at offset 0, so the vector of doubles already has the
  // layout of the rows.
  ASSERT_EQ(wenzo->write(wenzo, rows.data(), static_cast<int64_t>(rows.size() * sizeof(double))), 0);
  ASSERT_EQ(wenzo->write(wenzo, nullptr, 0), 0);
  std::ifstream file(directory + "/table1.rank0.tsv");
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  EXPECT_EQ(line, "community_1");
  for (const auto& [value, text] : cases) {
    ASSERT_TRUE(std::getline(file, line)) << text;
    EXPECT_EQ(line, text);
    // The comparison is exact on purpose: a text that is merely close would not restore the value.
    EXPECT_EQ(std::strtod(line.c_str(), nullptr), value) << line;
  }
  // One line per row and nothing after the last.
  EXPECT_FALSE(std::getline(file, line)) << line;
}

// Calls out of order or of the wrong size are refused and noted as misuse.
TEST_F(WenzoTablesTest, CallsOutOfOrderOrOfTheWrongSizeAreRefused) {
  using Calls = std::function<bool(WenzoExtension*, const WenzoTableDefinition*)>;
  const std::vector<uint8_t> row = node_rows({{"a", 1.0}});
  auto selected = [](WenzoExtension* w, const WenzoTableDefinition* d) {
    return w->stage(w, kWenzoStageTable, 1) == 0 && w->describe(w, kWenzoDescribeTable, d) == d;
  };
  // Each entry returns true only when its preparation worked and its last call was refused. That
  // last call must be the only misuse, since the loop below expects exactly one per entry.
  const std::vector<std::pair<const char*, Calls>> cases = {
      {"a write of 0 bytes",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) {
         // A real buffer with 0 bytes is not the end mark, which needs a null buffer as well.
         return selected(w, d) && w->write(w, row.data(), 0) != 0;
       }},
      {"bytes without a buffer",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) { return selected(w, d) && w->write(w, nullptr, 16) != 0; }},
      {"a part of a row",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) { return selected(w, d) && w->write(w, row.data(), 8) != 0; }},
      {"a write before the definition",
       [&](WenzoExtension* w, const WenzoTableDefinition*) {
         return w->stage(w, kWenzoStageTable, 1) == 0 && w->write(w, row.data(), 16) != 0;
       }},
      {"a definition before the selection",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) { return w->describe(w, kWenzoDescribeTable, d) == nullptr; }},
      {"a selection while a table is open",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) {
         return selected(w, d) && w->stage(w, kWenzoStageTable, 2) != 0;
       }},
      {"an unknown table",
       [&](WenzoExtension* w, const WenzoTableDefinition*) { return w->stage(w, kWenzoStageTable, 7) != 0; }},
      {"a write request of another table",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) {
         // The copy differs from the open definition in its table number, 3 instead of 1. Its
         // producer would succeed with no rows, so the number is left as the reason for the
         // refusal.
         WenzoTableDefinition request = *d;
         request.table = 3;
         request.producer = [](void*, const void**, int64_t* count) {
           *count = 0;
           return 0;
         };
         return selected(w, d) && w->write_request(w, &request) != 0;
       }},
      {"a producer giving rows without a buffer",
       [&](WenzoExtension* w, const WenzoTableDefinition* d) {
         // Here the table number matches, so the request gets as far as the producer. The refusal
         // is for its answer, one row at a null address.
         WenzoTableDefinition request = *d;
         request.table = 1;
         request.producer = [](void*, const void** rows, int64_t* count) {
           *rows = nullptr;
           *count = 1;
           return 0;
         };
         return selected(w, d) && w->write_request(w, &request) != 0;
       }},
  };
  for (const auto& [what, calls] : cases) {
    testhost::WenzoStandIn fresh;
    HostExtension* handle = fresh.load();
    const int64_t before = testhost::misuse_count();
    const WenzoTableDefinition definition = node_table();
    EXPECT_TRUE(calls(wenzo_of(handle), &definition)) << what;
    EXPECT_EQ(testhost::misuse_count() - before, 1) << what;
    handle->release(handle);
  }
  expected_misuses = static_cast<int64_t>(cases.size());
}

TEST_F(WenzoTablesTest, DefinitionsWhoseColumnsLeaveTheRowAreRefused) {
  // All are checked against a 16-byte row. A number at 16 would fill bytes 16 to 23, outside the
  // row, and a label of 9 bytes covers 0 to 8 and so runs into the number at 8.
  const std::vector<std::vector<Column>> refused = {
      {{u"node", 0, 5, 0}, {u"c", 1, 8, 12}},  // a number off its 8-byte place
      {{u"node", 0, 5, 0}, {u"c", 1, 8, 16}},  // past the row end
      {{u"node", 0, 9, 0}, {u"c", 1, 8, 8}},   // overlapping
      {},                                      // no column
  };
  for (const auto& columns : refused) {
    testhost::WenzoStandIn fresh;
    HostExtension* handle = fresh.load();
    WenzoExtension* w = wenzo_of(handle);
    const WenzoTableDefinition definition{list_of(columns), list_of({}), 16, 0, 0, nullptr, nullptr, {}};
    // The selection has to succeed, or the null answer below would only show a wrong order of
    // calls.
    ASSERT_EQ(w->stage(w, kWenzoStageTable, 1), 0);
    EXPECT_EQ(w->describe(w, kWenzoDescribeTable, &definition), nullptr);
    handle->release(handle);
  }
  expected_misuses = static_cast<int64_t>(refused.size());
}

// A write request asks its producer until it gives no rows, and ends the table.
TEST_F(WenzoTablesTest, AWriteRequestTakesEveryProducerAnswer) {
  struct Producer {
    std::vector<double> values{1, 2, 3, 4, 5};
    std::size_t at = 0;
    // Hands out at most two values per call, so five values give answers of 2, 2, 1 and 0 rows.
    // The rows point into the vector itself, which must therefore stay unchanged until the request
    // is done.
    static int32_t next(void* context, const void** rows, int64_t* count) {
      auto* self = static_cast<Producer*>(context);
      *count = std::min<int64_t>(2, static_cast<int64_t>(self->values.size() - self->at));
      *rows = *count > 0 ? &self->values[self->at] : nullptr;
      self->at += static_cast<std::size_t>(*count);
      return 0;
    }
  } producer;
  VarList* columns = list_of({{u"level", 1, 8, 0}});
  // The same list serves as columns and as keys, which is what keys_are_columns reports further
  // down.
  const WenzoTableDefinition definition{columns, columns, 8, 0, 0, nullptr, nullptr, {}};
  WenzoTableDefinition request = definition;
  request.table = 4;
  request.producer = Producer::next;
  request.context = &producer;
  ASSERT_EQ(wenzo->stage(wenzo, kWenzoStageTable, 4), 0);
  ASSERT_EQ(wenzo->describe(wenzo, kWenzoDescribeTable, &definition), &definition);
  ASSERT_EQ(wenzo->write_request(wenzo, &request), 0);
  RecordedTable t;
  ASSERT_TRUE(stand_in.output().table(4, &t));
  EXPECT_TRUE(t.ended);
  EXPECT_TRUE(t.requested);
  EXPECT_TRUE(t.keys_are_columns);
  // The empty answer that stops the request is recorded too.
  EXPECT_EQ(t.produced, (std::vector<int64_t>{2, 2, 1, 0}));
  ASSERT_EQ(t.rows(), 5);
  EXPECT_EQ(t.value(4, 0), 5.0);
}

TEST_F(WenzoTablesTest, TheChosenCallFailsWithTheChosenCode) {
  const WenzoTableDefinition definition = node_table();
  const std::vector<uint8_t> row = node_rows({{"a", 1.0}});
  using Call = std::function<int32_t(WenzoExtension*)>;
  // A complete, valid sequence for one table. Describe answers a pointer, so it is turned into 0
  // or 77 to compare like the others.
  const std::vector<Call> calls = {
      [](WenzoExtension* w) { return w->stage(w, kWenzoStageTable, 1); },
      [&](WenzoExtension* w) { return w->describe(w, kWenzoDescribeTable, &definition) == &definition ? 0 : 77; },
      [&](WenzoExtension* w) { return w->write(w, row.data(), 16); },
      [](WenzoExtension* w) { return w->write(w, nullptr, 0); },
  };
  // For k = 3, stage and describe still answer 0 and the write answers 77, so one count runs
  // across the different kinds of call. The expected misuse count stays 0: neither a chosen
  // failure nor the release of a half-written table may be noted as misuse.
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    testhost::WenzoStandIn fresh;
    HostExtension* handle = fresh.load();
    fresh.output().fail_call_at(static_cast<int64_t>(k), 77);
    for (std::size_t call = 1; call <= k; ++call)
      EXPECT_EQ(calls[call - 1](wenzo_of(handle)), call == k ? 77 : 0) << "failing call " << k << ", call " << call;
    handle->release(handle);
  }
}

}  // namespace
