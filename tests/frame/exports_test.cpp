/*
 * Loads the library through its exported functions and checks the entry table its factory builds,
 * from the fixture's library object and the fake host's kernel. Most tests follow one path: create
 * a table with an owner, use its slots, then terminate it, which gives the pool back to the host.
 * Pool counts and owner reports show what a call left behind. One test instead makes the factory
 * fail at each step in turn.
 */
#include <array>
#include <cstring>

#include "tests/support/host_fixture.h"
#include "testhost/bound_library.h"

namespace {

class BoundQuorvel : public HostTest {
 protected:
  // A fatal failure here keeps the test body from running, so no test calls into a library that
  // did not load.
  void SetUp() override { ASSERT_TRUE(library.ok()) << library.error(); }
  testhost::BoundLibrary library{testhost::quorvel_path()};
};

TEST_F(BoundQuorvel, ReportsVersionAndBuildsTheEntryTable) {
  int64_t major = 0, minor = 0;
  ASSERT_EQ(library.extver(host.kernel(), &major, &minor), 0);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(minor, 1);

  GraphExtEntryTable* table = library.create(host.kernel(), &owner);
  ASSERT_NE(table, nullptr);
  auto* slots = reinterpret_cast<void**>(table);
  // Slots 3, 4 and 6 are in neither loop; the other slots below 9 must be null, and 9 to 55 must
  // be filled.
  for (int slot : {0, 1, 2, 5, 7, 8}) EXPECT_EQ(slots[slot], nullptr) << "slot " << slot;
  for (int slot = 9; slot < 56; ++slot) EXPECT_NE(slots[slot], nullptr) << "slot " << slot;
  EXPECT_EQ(table->owner, &owner);

  int64_t a = 0, b = 0, c = 0;
  auto* head = reinterpret_cast<HostExtension*>(table);
  ASSERT_EQ(table->get_version(head, &a, &b, &c), 0);
  EXPECT_EQ((std::array<int64_t, 3>{a, b, c}), (std::array<int64_t, 3>{5, 1, 1}));
  ASSERT_EQ(table->get_interface_level(head, &a, &b, &c), 0);
  EXPECT_EQ((std::array<int64_t, 3>{a, b, c}), (std::array<int64_t, 3>{13, 1, 0}));

  EXPECT_EQ(host.live_pools(), 1);
  EXPECT_EQ(table->terminate(table), 0);
  EXPECT_EQ(host.live_pools(), 0);
  EXPECT_TRUE(owner.reports().empty());
}

TEST_F(BoundQuorvel, ExtentStoresTheKernelForInstances) {
  ASSERT_EQ(library.extent(host.kernel()), 0);
  GraphExtEntryTable* table = library.create(host.kernel(), &owner);
  ASSERT_NE(table, nullptr);
  int32_t status = -1;
  GraphExtInstance* instance = table->create_instance(table, 1, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(table->destroy_instance(instance), 0);
  EXPECT_EQ(table->terminate(table), 0);
}

TEST_F(BoundQuorvel, VersionStampCopiesExactly208Bytes) {
  // One byte more than the stamp: index 208 keeps its 0xEE only if the copy stops at 208 bytes.
  unsigned char buffer[209];
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(library.version_stamp(buffer), 0);
  EXPECT_EQ(buffer[208], 0xEE);
  const char* release = nullptr;
  std::memcpy(&release, buffer, sizeof release);
  ASSERT_NE(release, nullptr);
  EXPECT_GT(std::strlen(release), 0u);
  // Bytes 128 to 207 held 0xEE before the call, so a zero there was written by the copy.
  for (int offset = 16 * 8; offset < 208; ++offset) EXPECT_EQ(buffer[offset], 0) << "byte " << offset;
}

TEST_F(BoundQuorvel, TerminateWithoutPoolAnswersZero) {
  GraphExtEntryTable* table = library.create(host.kernel(), &owner);
  ASSERT_NE(table, nullptr);
  // Kept because terminate cannot reach the pool once the field is null; the test destroys it
  // itself afterwards.
  HostPool* pool = table->pool;
  table->pool = nullptr;
  EXPECT_EQ(table->terminate(table), 0);
  EXPECT_EQ(pool->destroy(pool), 0);
}

TEST_F(BoundQuorvel, SettersRefuseATableWithoutSettings) {
  GraphExtEntryTable* table = library.create(host.kernel(), &owner);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->set_message_handler(table, &handler), 0);
  EXPECT_EQ(table->holder->settings->message_handler, &handler);
  EXPECT_EQ(table->set_interrupt_check(table, &owner, [](void*) { return 1; }), 0);
  EXPECT_EQ(table->holder->settings->interrupt_user_data, &owner);

  GraphExtSettings* settings = table->holder->settings;
  table->holder->settings = nullptr;
  EXPECT_EQ(table->set_line_size(table, 80), static_cast<int32_t>(0x803fc003u));
  EXPECT_EQ(table->set_message_handler(nullptr, &handler), static_cast<int32_t>(0x803fc003u));
  // Put back before terminate, so the table is torn down in the state the factory left it.
  table->holder->settings = settings;
  EXPECT_EQ(table->terminate(table), 0);
}

// Every injected failure in the factory: null, the pool gone, one report when an owner was given.
TEST_F(BoundQuorvel, FactorySurvivesEveryFailure) {
  for (bool with_owner : {true, false}) {
    // Round 0 fails the pool, round k the k-th allocation. The sweep ends at the first k the
    // factory never reaches: with three allocations, 1 to 3 fail and 4 succeeds.
    for (int64_t k = 0;; ++k) {
      testhost::RecordingOwner sweep_owner;
      HostOwner* given = with_owner ? &sweep_owner : nullptr;
      if (k == 0)
        host.fail_pool_creation(true);
      else
        host.fail_allocation_at(k);
      GraphExtEntryTable* table = library.create(host.kernel(), given);
      host.fail_pool_creation(false);
      host.fail_allocation_at(0);
      if (table != nullptr) {
        // Success at 1 would mean no allocation failure had been exercised.
        EXPECT_GT(k, 1);
        EXPECT_TRUE(sweep_owner.reports().empty());
        EXPECT_EQ(table->terminate(table), 0);
        break;
      }
      EXPECT_EQ(host.live_pools(), 0) << "k=" << k;
      const auto reports = sweep_owner.reports();
      ASSERT_EQ(reports.size(), with_owner ? 1u : 0u) << "k=" << k;
      if (with_owner) {
        EXPECT_EQ(reports[0].level, 4);
        // The code arrives sign-extended to 64 bits: 0x803fc002 becomes 0xffffffff803fc002, not a
        // positive number.
        EXPECT_EQ(reports[0].code_word, int64_t{static_cast<int32_t>(0x803fc002u)});
      }
      for (const auto& breach : sweep_owner.breaches()) ADD_FAILURE() << breach;
    }
  }
}

}  // namespace
