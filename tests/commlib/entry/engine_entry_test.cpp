/*
 * Tests the engine library through its bound entry points: the version calls, the factory that
 * makes an engine record, and the record's own slots. A record comes with a pool on the host, so
 * the tests compare the number of live pools with the count taken in SetUp to see what is left.
 * The last test goes through the host's loader instead of calling the factory.
 */
#include <array>
#include <cstring>

#include "commlib/base/engine_interface.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/settings/options_free.h"
#include "testhost/bound_library.h"
#include "testhost/engine_library.h"
#include "tests/support/community_host_fixture.h"

namespace {

constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

// The engine library bound as a host binds it.
class BoundEngine : public CommunityHostTest {
 protected:
  void SetUp() override {
    CommunityHostTest::SetUp();
    ASSERT_TRUE(library.ok()) << library.error();
    int64_t major = 0, minor = 0;
    ASSERT_EQ(library.extver(host.kernel(), &major, &minor), 0);
    EXPECT_EQ((std::array<int64_t, 2>{major, minor}), (std::array<int64_t, 2>{5, 1}));
    // Taken last, so that pools already live after the setup and version calls do not count as the
    // engine's.
    pools_before = host.live_pools();
  }

  testhost::BoundLibrary library{testhost::dranfeld_path()};
  int64_t pools_before = 0;
};

TEST_F(BoundEngine, FactoryFillsItsSlotsAndLeavesTheOthersZero) {
  CommEngineInterface* record = library.create_engine(host.kernel(), &owner);
  ASSERT_NE(record, nullptr);
  // The record is read as a plain array of pointers, so a slot's number is its offset in pointers.
  // The two lists together cover slots 0 to 11.
  auto* slots = reinterpret_cast<void**>(record);
  for (int slot : {0, 1, 2, 5, 7, 8, 10}) EXPECT_EQ(slots[slot], nullptr) << "slot " << slot;
  for (int slot : {3, 4, 6, 9, 11}) EXPECT_NE(slots[slot], nullptr) << "slot " << slot;

  int64_t a = 0, b = 0, c = 0;
  ASSERT_EQ(record->head.version(&record->head, &a, &b, &c), 0);
  EXPECT_EQ((std::array<int64_t, 3>{a, b, c}), (std::array<int64_t, 3>{5, 1, 1}));
  ASSERT_EQ(record->head.interface_level(nullptr, &a, &b, &c), 0) << "whatever record is passed";
  EXPECT_EQ((std::array<int64_t, 3>{a, b, c}), (std::array<int64_t, 3>{1, 0, 0}));

  // The pool lives as long as the record; terminate gives it back and the count returns to its
  // start.
  EXPECT_EQ(host.live_pool_names().back(), "dranfeldext pool");
  EXPECT_EQ(record->head.terminate(&record->head), 0);
  EXPECT_EQ(host.live_pools(), pools_before);
  EXPECT_TRUE(owner.reports().empty()) << "the factory sends no message";
}

TEST_F(BoundEngine, VersionStampIsItsOwn208Bytes) {
  // One byte more than the stamp, filled with 0xEE: the last byte shows a write past 208, and the
  // zeros expected from byte 128 on must have been written by the call.
  unsigned char buffer[209];
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(library.version_stamp(buffer), 0);
  EXPECT_EQ(buffer[208], 0xEE);
  const char* component = nullptr;
  // Copied out rather than read through a cast, since a byte array need not be aligned for a
  // pointer.
  std::memcpy(&component, buffer + 4 * 8, sizeof component);
  ASSERT_NE(component, nullptr);
  EXPECT_STREQ(component, "dranfeld");
  for (int offset = 16 * 8; offset < 208; ++offset) EXPECT_EQ(buffer[offset], 0) << "byte " << offset;
}

TEST_F(BoundEngine, TerminateWithoutPoolAnswersZero) {
  CommEngineInterface* record = library.create_engine(host.kernel(), nullptr);
  ASSERT_NE(record, nullptr);
  // Kept because terminate cannot reach the pool once the field is null. The pool is then still
  // live, one above the starting count, and the test destroys it itself.
  HostPool* pool = record->pool;
  record->pool = nullptr;
  EXPECT_EQ(record->head.terminate(&record->head), 0);
  EXPECT_EQ(host.live_pools(), pools_before + 1);
  EXPECT_EQ(pool->destroy(pool), 0);
}

// Without a stored kernel, a failing pool or a failing record: null, nothing left, no message.
TEST_F(BoundEngine, FactoryFailsWithNothingLeft) {
  // Clears the stored kernel while a valid one is still passed. It is stored again before the next
  // two cases, or they would get null for this reason and not for their own failure.
  ASSERT_EQ(library.extent(nullptr), 0);
  EXPECT_EQ(library.create_engine(host.kernel(), &owner), nullptr) << "the kernel comes from the global alone";
  ASSERT_EQ(library.extent(host.kernel()), 0);
  host.fail_pool_creation(true);
  EXPECT_EQ(library.create_engine(host.kernel(), &owner), nullptr);
  host.fail_pool_creation(false);
  // Pool creation works again here, so the refused first allocation falls after it and the pool
  // has to be given back.
  host.fail_allocation_at(1);
  EXPECT_EQ(library.create_engine(host.kernel(), &owner), nullptr);
  host.fail_allocation_at(0);
  EXPECT_EQ(host.live_pools(), pools_before);
  EXPECT_TRUE(owner.reports().empty());
}

// A refusal through the run entry: 0, status -2, one level of nothing, the table out untouched.
TEST_F(BoundEngine, RunEntryRefusesWithALevelOfNothing) {
  CommEngineInterface* record = library.create_engine(host.kernel(), nullptr);
  ASSERT_NE(record, nullptr);
  // The factory was given no handler, so this one is set by hand; the refusal's report is looked
  // for in it below.
  record->message_handler = &handler;
  int32_t status = -1;
  CommOptions* options = GraphComm_CreateOptions(&settings, &status);
  options->community_links = 1;
  // Two resolutions are asked for, yet the refused run must answer with a single level.
  options->resolution_count = 2;
  CommSolution* solution = initComm(options, &status);
  // An address no run would hand out as a table, so any write to table_out shows.
  void* sentinel = &status;
  void* table_out = sentinel;

  EXPECT_EQ(record->run(record, nullptr, 0, nullptr, options, nullptr, solution, &table_out), 0);
  EXPECT_EQ(table_out, sentinel);
  EXPECT_EQ(solution->status, -2);
  ASSERT_EQ(solution->levels, 1);
  EXPECT_EQ(solution->nodes, 0);
  EXPECT_EQ(solution->communities[0], 0);
  EXPECT_EQ(solution->modularity[0], 0.0);
  EXPECT_EQ(handler.reports_with(0x85ffe00bu).size(), 1u);

  // Only the third argument differs from the call before: with 0 the refusal returns 0 and is told
  // by the status, with 1 the code itself is the error.
  EXPECT_EQ(record->run(record, nullptr, 1, nullptr, options, nullptr, solution, &table_out), kBadArgument)
      << "a client without a channel (or job) is refused";
  EXPECT_EQ(table_out, sentinel);
  GraphComm_FreeResults(solution);
  Options_Free(options);
  EXPECT_EQ(record->head.terminate(&record->head), 0);
}

// The stand-in host loads the engine by name and releases it through slot 2.
TEST_F(BoundEngine, LoadsByNameAndReleasesThroughItsRecord) {
  // The 8 is the length of the name in characters.
  HostExtension* loaded = host.kernel()->load_extension(host.kernel(), u"dranfeld", 8, nullptr);
  ASSERT_NE(loaded, nullptr);
  auto* record = reinterpret_cast<CommEngineInterface*>(loaded);
  EXPECT_NE(record->run, nullptr);
  EXPECT_EQ(host.engine_library().live(), 1);
  // The factory leaves slot 2 null, so the release called here was filled in during loading. It
  // must drop both the library's live count and the engine's pool.
  EXPECT_EQ(loaded->release(loaded), 0);
  EXPECT_EQ(host.engine_library().live(), 0);
  EXPECT_EQ(host.live_pools(), pools_before);
}

}  // namespace
