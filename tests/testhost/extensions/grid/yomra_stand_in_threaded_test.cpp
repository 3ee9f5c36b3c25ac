/*
 * Checks a row store through its function table: a store is opened, one cursor is opened on it,
 * rows are appended and read back by index, and closing the store ends both. The tests cover
 * normal use, a table of calls that must be refused, switched-on failures, and stores filled by
 * several threads at once. Refused calls must raise the misuse count while chosen failures must
 * not, so each test compares the count itself and the fixture's teardown does not. The teardown
 * instead requires that no handle is left once the extension is released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/extensions/grid/yomra_stand_in.h"

namespace {

using testhost::YomraStandIn;

constexpr int32_t kWidth = 16;
// The one form of cursor these tests open with success. The refusal cases below each change one of
// its three values.
constexpr YomraCursorSpec kSpec{kWidth, kYomraRowsPerBlock, kYomraFixedRows};

// A row of one repeated letter, so its first byte is enough to recognise it. Callers pass the data
// of a temporary that is gone after the call, so append has to copy the bytes.
std::vector<uint8_t> row_of(char letter) { return std::vector<uint8_t>(kWidth, static_cast<uint8_t>(letter)); }

class YomraStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    misuses = testhost::misuse_count();
    table = stand_in.load();
    ASSERT_NE(table, nullptr);
    yomra = yomra_of(table);
  }
  void TearDown() override {
    table->release(table);
    EXPECT_EQ(stand_in.live_handles(), 0);
  }
  // A store with its cursor; null cursor when either opening failed.
  YomraCursor* open(YomraStore** store) {
    *store = yomra->open_store(yomra);
    // If just the cursor fails, the store stays set, and the caller can try again on it and must
    // close it.
    return *store != nullptr ? (*store)->open_cursor(*store, &kSpec) : nullptr;
  }

  YomraStandIn stand_in;
  HostExtension* table = nullptr;
  YomraExtension* yomra = nullptr;
  int64_t misuses = 0;
};

TEST_F(YomraStandInTest, RowsComeBackInAppendOrderPerStore) {
  YomraStore* first = nullptr;
  YomraStore* second = nullptr;
  YomraCursor* a = open(&first);
  YomraCursor* b = open(&second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (char c : std::string("xyz")) ASSERT_EQ(a->append(a, row_of(c).data()), 0);
  ASSERT_EQ(b->append(b, row_of('q').data()), 0);
  EXPECT_EQ(a->row_count(a), 3);
  EXPECT_EQ(b->row_count(b), 1);
  std::vector<uint8_t> buffer(2 * kWidth);
  // Two rows from index 1, which skips 'x' and gives 'y' and 'z'.
  ASSERT_EQ(a->read_rows(a, 1, 2, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 'y');
  EXPECT_EQ(buffer[kWidth], 'z');
  ASSERT_EQ(a->read_rows(a, 3, 0, buffer.data()), 0);  // nothing past the end, but no failure
  EXPECT_EQ(stand_in.live_stores(), 2);
  // The cursors are not closed on their own; closing the store is all that is needed.
  EXPECT_EQ(first->close(first), 0);
  EXPECT_EQ(second->close(second), 0);
  EXPECT_EQ(stand_in.live_stores(), 0);
  EXPECT_EQ(testhost::misuse_count(), misuses);
}

// Each call the stand-in must refuse, and what it answers.
struct MisuseCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A plain function pointer, so the cases cannot capture anything. Each one opens and closes its
  // own store, because the test requires that none is live afterwards.
  void (*act)(YomraExtension* yomra);
};

const MisuseCase kMisuses[] = {
    {"CursorWithAnotherBlockSize",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       const YomraCursorSpec spec{kWidth, 1000, kYomraFixedRows};
       EXPECT_EQ(store->open_cursor(store, &spec), nullptr);
       store->close(store);
     }},
    {"CursorOfAnotherKind",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       const YomraCursorSpec spec{kWidth, kYomraRowsPerBlock, 12};
       EXPECT_EQ(store->open_cursor(store, &spec), nullptr);
       store->close(store);
     }},
    {"CursorOfNoWidth",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       const YomraCursorSpec spec{0, kYomraRowsPerBlock, kYomraFixedRows};
       EXPECT_EQ(store->open_cursor(store, &spec), nullptr);
       store->close(store);
     }},
    {"SecondCursor",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       // A failed ASSERT returns from this lambda only, which works because it returns void.
       ASSERT_NE(store->open_cursor(store, &kSpec), nullptr);
       EXPECT_EQ(store->open_cursor(store, &kSpec), nullptr);
       store->close(store);
     }},
    {"ReadPastTheEnd",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       YomraCursor* cursor = store->open_cursor(store, &kSpec);
       cursor->append(cursor, row_of('a').data());
       // Room for two rows although one is stored, so the buffer is large enough for either
       // request.
       std::vector<uint8_t> buffer(2 * kWidth);
       EXPECT_NE(cursor->read_rows(cursor, 0, 2, buffer.data()), 0);
       EXPECT_NE(cursor->read_rows(cursor, -1, 1, buffer.data()), 0);
       store->close(store);
     }},
    {"AppendAfterClose",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       YomraCursor* cursor = store->open_cursor(store, &kSpec);
       store->close(store);
       // The cursor is used after its store was closed, so its handle must still be able to answer
       // with an error. The handles may go only when the extension is released.
       EXPECT_NE(cursor->append(cursor, row_of('a').data()), 0);
     }},
    {"SecondClose",
     [](YomraExtension* yomra) {
       YomraStore* store = yomra->open_store(yomra);
       store->close(store);
       EXPECT_NE(store->close(store), 0);
     }},
};

class YomraMisuseTest : public YomraStandInTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(YomraMisuseTest, IsRefusedAndRecorded) {
  GetParam().act(yomra);
  // More than before, not exactly one more: the read case makes two refused calls.
  EXPECT_GT(testhost::misuse_count(), misuses);
  EXPECT_EQ(stand_in.live_stores(), 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, YomraMisuseTest, ::testing::ValuesIn(kMisuses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(YomraStandInTest, FailureSwitchesAnswerTheirCallAndChangeNothing) {
  constexpr int32_t kCode = -7;
  YomraStore* store = nullptr;
  stand_in.open_faults().fail_call_at(1, 0);
  EXPECT_EQ(open(&store), nullptr);
  EXPECT_EQ(store, nullptr);
  // The count starts anew with each setting and covers both kinds of opening, so the store is call
  // 1 and its cursor call 2. The code is 0 since openings answer with null.
  stand_in.open_faults().fail_call_at(2, 0);  // the cursor this time
  EXPECT_EQ(open(&store), nullptr);
  ASSERT_NE(store, nullptr);
  YomraCursor* cursor = store->open_cursor(store, &kSpec);
  ASSERT_NE(cursor, nullptr);

  stand_in.append_faults().fail_call_at(2, kCode);
  EXPECT_EQ(cursor->append(cursor, row_of('a').data()), 0);
  // The failed append stores nothing, so 'c' becomes row 1 and the row count ends at 2.
  EXPECT_EQ(cursor->append(cursor, row_of('b').data()), kCode);
  EXPECT_EQ(cursor->append(cursor, row_of('c').data()), 0);
  EXPECT_EQ(cursor->row_count(cursor), 2);

  std::vector<uint8_t> buffer(kWidth);
  stand_in.read_faults().fail_call_at(1, kCode);
  EXPECT_EQ(cursor->read_rows(cursor, 1, 1, buffer.data()), kCode);
  // The same read succeeds the second time, because a switch fails one call and is then spent.
  EXPECT_EQ(cursor->read_rows(cursor, 1, 1, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_EQ(store->close(store), 0);
  EXPECT_EQ(testhost::misuse_count(), misuses);
}

TEST_F(YomraStandInTest, StoresOfDifferentWorkersServeAtOnce) {
  constexpr int kWorkers = 4;
  constexpr int kRows = 2000;
  std::vector<YomraStore*> stores(kWorkers);
  std::vector<YomraCursor*> cursors(kWorkers);
  // All openings happen on the main thread before any worker starts, and each worker then touches
  // its own cursor alone.
  for (int w = 0; w < kWorkers; ++w) ASSERT_NE(cursors[w] = open(&stores[w]), nullptr);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWorkers; ++w)
    threads.emplace_back([&, w] {
      // The worker index is captured by value, since the loop changes it while threads run. Append
      // results are not looked at here; a lost row would show in the count after the join.
      for (int r = 0; r < kRows; ++r) cursors[w]->append(cursors[w], row_of(static_cast<char>('a' + w)).data());
    });
  // The counts may be read only once every worker has finished.
  for (auto& t : threads) t.join();
  for (int w = 0; w < kWorkers; ++w) {
    EXPECT_EQ(cursors[w]->row_count(cursors[w]), kRows);
    stores[w]->close(stores[w]);
  }
  EXPECT_EQ(testhost::misuse_count(), misuses);
}

}  // namespace
