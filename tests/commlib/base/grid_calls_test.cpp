/*
 * Checks how the grid_ calls turn typed arguments into calls on the slots of a stored HostGrid. A
 * recording grid stands in for the real binding: its slots append what they are handed to g_handed
 * and answer 0, and the tests compare those entries with the expected ones. The fixture stores the
 * grid and empties the list before a test and unbinds it afterwards. Tests that make several calls
 * clear the list in between or count its growth. No data moves between ranks, so the results of a
 * reduction or gather are not tested.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "host/status.h"

namespace {

// A binding that answers 0 and keeps what each slot was handed.
struct Handed {
  // Entries are filled by position in the recorders and in the expected cases alike, so the order
  // of these fields must not change without changing both.
  std::string slot;
  const void* send = nullptr;
  const void* receive = nullptr;
  // The defaults stand for arguments a slot does not have. An all_reduce entry, for example, keeps
  // root and tag at -1 on both the recorded and the expected side, so the same comparison serves
  // all slots.
  int32_t count = -1;
  HostGridWord type = nullptr;
  HostGridWord operation = nullptr;
  int32_t root = -1;  // the root, the peer of a send or receive
  int32_t tag = -1;
};
// Global because the recorders capture nothing and have no other way to reach the test's list.
std::vector<Handed> g_handed;

// Only the addresses matter: eight distinct bytes give eight handles that cannot be mistaken for
// one another, and the bytes themselves are not read.
char g_words[8];
HostGridWord const kByte = &g_words[0];
HostGridWord const kInt32 = &g_words[1];
HostGridWord const kInt64 = &g_words[2];
HostGridWord const kDouble = &g_words[3];
HostGridWord const kSum = &g_words[4];
HostGridWord const kMax = &g_words[5];
HostGridWord const kMin = &g_words[6];
HostGridWord const kInPlace = &g_words[7];
// Not 0, so a call that passed rank 0 in place of the general's rank would be noticed.
constexpr int32_t kGeneral = 2;

// Fills the handles and the slots the main table of cases needs. Others, such as client_send, are
// left as HostGrid{} makes them, and a test that uses one has to set it.
HostGrid recording_grid() {
  HostGrid g{};
  g.general_rank = kGeneral;
  g.byte_type = kByte;
  g.int32_type = kInt32;
  g.int64_type = kInt64;
  g.double_type = kDouble;
  g.sum_operation = kSum;
  g.max_operation = kMax;
  g.min_operation = kMin;
  g.in_place = kInPlace;
  g.broadcast = [](void* buffer, int32_t count, HostGridWord type, int32_t root, HostGridWord) {
    // A broadcast has a single buffer, so it is recorded as both the sent and the received one.
    g_handed.push_back({"broadcast", buffer, buffer, count, type, nullptr, root});
    return 0;
  };
  g.reduce = [](const void* send, void* receive, int32_t count, HostGridWord type, HostGridWord operation,
                int32_t root, HostGridWord) {
    g_handed.push_back({"reduce", send, receive, count, type, operation, root});
    return 0;
  };
  g.all_reduce = [](const void* send, void* receive, int32_t count, HostGridWord type, HostGridWord operation,
                    HostGridWord) {
    g_handed.push_back({"all_reduce", send, receive, count, type, operation});
    return 0;
  };
  g.gather = [](const void* send, int32_t count, HostGridWord type, void* receive, int32_t, HostGridWord,
                int32_t root, HostGridWord) {
    // Count and type describe the sending side; the receive count and receive type are not kept.
    g_handed.push_back({"gather", send, receive, count, type, nullptr, root});
    return 0;
  };
  g.gather_counts = [](const void* send, int32_t count, HostGridWord type, void* receive, const int32_t*,
                       const int32_t*, HostGridWord, int32_t root, HostGridWord) {
    g_handed.push_back({"gather_counts", send, receive, count, type, nullptr, root});
    return 0;
  };
  g.all_gather_counts = [](const void* send, int32_t count, HostGridWord type, void* receive, const int32_t*,
                           const int32_t*, HostGridWord, HostGridWord) {
    g_handed.push_back({"all_gather_counts", send, receive, count, type});
    return 0;
  };
  g.send = [](const void* buffer, int32_t count, HostGridWord type, int32_t to, int32_t tag, HostGridWord) {
    g_handed.push_back({"send", buffer, nullptr, count, type, nullptr, to, tag});
    return 0;
  };
  g.receive = [](void* buffer, int32_t count, HostGridWord type, int32_t from, int32_t tag, HostGridWord,
                 HostGridStatus*) {
    g_handed.push_back({"receive", nullptr, buffer, count, type, nullptr, from, tag});
    return 0;
  };
  return g;
}

class GridCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list outlives a single test, so entries from an earlier one must go before sizes are
    // compared.
    g_handed.clear();
    GridBinding_Store(&grid);
  }
  // The grid is a member of the fixture and goes away with it, so the binding is taken back before
  // that happens.
  void TearDown() override { GridBinding_Store(nullptr); }

  HostGrid grid = recording_grid();
};

// The rooted calls name the general as root; the general's own values travel
// with the in-place marker, a captain's are sent with no receive.
TEST_F(GridCallsTest, EachCallHandsTheBindingRootMarkerTypeAndCount) {
  int32_t ints[3] = {};
  int32_t other[3] = {};
  int64_t longs[3] = {};
  double doubles[3] = {};
  // Passed both as the counts and as the offsets of the stretches. The recorders do not follow
  // them, so they need not describe a real layout.
  const int32_t counts[3] = {1, 1, 0};
  struct Case {
    const char* name;
    std::function<int32_t()> call;
    Handed expected;
  };
  // When a rank's own data already stands in the receive buffer, the send side is the in-place
  // marker. For stretches the count then drops to 0: the general passes 2 and the binding gets 0,
  // while a captain's 2 goes through unchanged. The single-value gather keeps its count of 1 even
  // with the marker. Passing the same buffer twice to grid_all_min also selects the marker.
  const Case cases[] = {
      {"broadcast", [&] { return grid_broadcast(longs, 3); },
       {"broadcast", longs, longs, 3, kInt64, nullptr, kGeneral}},
      {"general's sum", [&] { return grid_sum_at_general(true, doubles, 2); },
       {"reduce", kInPlace, doubles, 2, kDouble, kSum, kGeneral}},
      {"captain's sum", [&] { return grid_sum_at_general(false, longs, 1); },
       {"reduce", longs, nullptr, 1, kInt64, kSum, kGeneral}},
      {"general's largest", [&] { return grid_max_at_general(true, ints); },
       {"reduce", kInPlace, ints, 1, kInt32, kMax, kGeneral}},
      {"sum in place", [&] { return grid_all_sum(ints, 2); }, {"all_reduce", kInPlace, ints, 2, kInt32, kSum}},
      {"sum into another", [&] { return grid_all_sum(longs, longs + 1, 2); },
       {"all_reduce", longs, longs + 1, 2, kInt64, kSum}},
      {"least into another", [&] { return grid_all_min(ints, other, 3); },
       {"all_reduce", ints, other, 3, kInt32, kMin}},
      {"least in place", [&] { return grid_all_min(ints, ints, 3); }, {"all_reduce", kInPlace, ints, 3, kInt32, kMin}},
      {"general gathers", [&] { return grid_gather_at_general(true, int64_t{7}, longs); },
       {"gather", kInPlace, longs, 1, kInt64, nullptr, kGeneral}},
      {"general gathers stretches", [&] { return grid_gather_counts_at_general(true, ints, 2, other, counts, counts); },
       {"gather_counts", kInPlace, other, 0, kInt32, nullptr, kGeneral}},
      {"captain sends a stretch",
       [&] { return grid_gather_counts_at_general(false, doubles, 2, doubles, counts, counts); },
       {"gather_counts", doubles, nullptr, 2, kDouble, nullptr, kGeneral}},
      {"stretches in place", [&] { return grid_all_gather_in_place(doubles, counts, counts); },
       {"all_gather_counts", kInPlace, doubles, 0, kDouble}},
      {"stretches sent", [&] { return grid_all_gather_counts(ints, 1, other, counts, counts); },
       {"all_gather_counts", ints, other, 1, kInt32}},
      {"send tagged by the sender", [&] { return grid_send(ints, 3, 1, 0); },
       {"send", ints, nullptr, 3, kInt32, nullptr, 1, 0}},
      {"receive tagged by the sender", [&] { return grid_receive_bytes(doubles, 24, 1); },
       {"receive", nullptr, doubles, 24, kByte, nullptr, 1, 1}},
  };
  for (const Case& c : cases) {
    g_handed.clear();
    EXPECT_EQ(c.call(), kStatusOk) << c.name;
    // One call must reach exactly one slot once; the assertion also guards the access to the first
    // entry.
    ASSERT_EQ(g_handed.size(), 1u) << c.name;
    const Handed& h = g_handed[0];
    const Handed& e = c.expected;
    EXPECT_EQ(h.slot, e.slot) << c.name;
    EXPECT_EQ(h.send, e.send) << c.name;
    EXPECT_EQ(h.receive, e.receive) << c.name;
    EXPECT_EQ(h.count, e.count) << c.name;
    EXPECT_EQ(h.type, e.type) << c.name;
    EXPECT_EQ(h.operation, e.operation) << c.name;
    EXPECT_EQ(h.root, e.root) << c.name;
    // A message carries its sender's rank as tag. The send from rank 0 to rank 1 expects tag 0,
    // and the receive from rank 1 expects tag 1, so the two ends of a transfer match.
    EXPECT_EQ(h.tag, e.tag) << c.name;
  }
  // The gather case passed 7 as the general's value. The recorder writes nothing, so the 7 in
  // longs[2] was put there by grid_gather_at_general itself, as the in-place marker requires.
  EXPECT_EQ(longs[kGeneral], 7) << "the general's own value stands in its slot";
}

// The binding counts in int32: a byte count past it, or below 0, never reaches it.
TEST_F(GridCallsTest, ByteCountsTheBindingCannotHoldAreRefused) {
  char byte = 0;
  // Widened to 64 bits before the addition, which would overflow in int32. The result is
  // 2147483648, the first count that does not fit.
  constexpr int64_t kPast = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  const std::function<int32_t(int64_t)> calls[] = {
      [&](int64_t n) { return grid_broadcast_bytes(&byte, n); },
      [&](int64_t n) { return grid_send_bytes(&byte, n, 0, 1); },
      [&](int64_t n) { return grid_receive_bytes(&byte, n, 0); },
  };
  // One byte of storage is enough even for the largest count, since the recorders keep the pointer
  // without touching what it points to.
  for (const auto& call : calls) {
    EXPECT_EQ(call(kPast), kStatusOutOfMemory);
    EXPECT_EQ(call(-1), kStatusOutOfMemory);
    EXPECT_TRUE(g_handed.empty());
    // The limit itself is still accepted and must arrive unchanged, so the bound is inclusive.
    EXPECT_EQ(call(std::numeric_limits<int32_t>::max()), kStatusOk);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].count, std::numeric_limits<int32_t>::max());
    g_handed.clear();
  }
}

// Once a send to the client failed, the stream is out of step: nothing more
// reaches the binding and every later send answers the first failure, until
// the binding is stored again.
TEST_F(GridCallsTest, AFailedSendToTheClientStopsEveryLaterOne) {
  constexpr int32_t kRefused = 0x5eed;
  // This slot is set after SetUp stored the grid, and the test expects it to be used, so the
  // binding has to refer to the stored grid and not to an earlier copy.
  grid.client_send = [](CommEngineInterface*, const void* buffer, int64_t bytes) {
    g_handed.push_back({"client_send", buffer, nullptr, static_cast<int32_t>(bytes)});
    // The entry is added before the size is looked at, so only the second send is refused. A third
    // one reaching the slot would be answered 0.
    return g_handed.size() == 2 ? kRefused : 0;
  };
  EXPECT_EQ(grid_client_send_int32(nullptr, 1), kStatusOk);
  EXPECT_EQ(grid_client_failure(), kStatusOk);
  EXPECT_EQ(grid_client_send_int32(nullptr, 2), kRefused);
  // The slot would accept this send, so kRefused here can only be the remembered first failure.
  // The size of 2 below confirms that the slot was not called.
  EXPECT_EQ(grid_client_send_int32(nullptr, 3), kRefused);
  EXPECT_EQ(grid_client_failure(), kRefused);
  EXPECT_EQ(g_handed.size(), 2u);
  // Storing the same grid again is enough to clear the failure; the next send reaches the slot as
  // the third entry.
  GridBinding_Store(&grid);
  EXPECT_EQ(grid_client_failure(), kStatusOk);
  EXPECT_EQ(grid_client_send_int32(nullptr, 4), kStatusOk);
  EXPECT_EQ(g_handed.size(), 3u);
}

// A plain TEST, because the fixture's SetUp would store a grid. It unbinds first so that it does
// not depend on which tests ran before it.
TEST(GridCallsUnbound, EveryCallAnswersBadArgumentWithoutABinding) {
  GridBinding_Store(nullptr);
  int32_t value = 0;
  int64_t wide = 0;
  EXPECT_FALSE(grid_bound());
  // The arguments are otherwise usable and cover both the general's and a captain's side, so the
  // missing binding is what gets refused, before any slot is looked up.
  EXPECT_EQ(grid_broadcast(&value), kStatusBadArgument);
  EXPECT_EQ(grid_sum_at_general(true, &wide), kStatusBadArgument);
  EXPECT_EQ(grid_all_max(&wide), kStatusBadArgument);
  EXPECT_EQ(grid_gather_at_general(false, value, nullptr), kStatusBadArgument);
  EXPECT_EQ(grid_send_bytes(&value, 4, 0, 1), kStatusBadArgument);
  EXPECT_EQ(grid_barrier(), kStatusBadArgument);
}

}  // namespace
