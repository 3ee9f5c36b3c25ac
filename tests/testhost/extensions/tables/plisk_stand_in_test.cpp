#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/extensions/tables/plisk_stand_in.h"

namespace {

TEST(PliskStandIn, ATableRoundTripsThroughItsBytesAndBrokenBytesRebuildNothing) {
  testhost::PliskStandIn stand_in;
  HostExtension* table = stand_in.load();
  PliskServiceSpec spec{};
  spec.version = 1;
  PliskTableService* service = plisk_of(table)->open_table_service(plisk_of(table), &spec);
  ASSERT_NE(service, nullptr);
  PliskTable* made = service->create_table(service, u"Timing", u"Timing");
  ASSERT_EQ(service->add_column(made, u"Task", kPliskColumnText, 8), 0);
  ASSERT_EQ(service->add_column(made, u"Time", kPliskColumnDouble, 0), 0);
  // The setters fill the row that append_row then adds, giving other 0.0, two 1.5 and other 3.0.
  for (int row = 0; row < 3; ++row) {
    service->set_text(made, 0, row == 1 ? u"two" : u"other");
    service->set_double(made, 1, row * 1.5);
    service->append_row(made);
  }
  void* bytes = nullptr;
  int64_t length = 0;
  ASSERT_EQ(service->serialise(made, &bytes, &length), 0);
  EXPECT_EQ(length % 8, 0);
  PliskTable* rebuilt = service->rebuild(service, bytes, length);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(stand_in.table(rebuilt)->rows, stand_in.table(made)->rows);
  EXPECT_EQ(stand_in.table(rebuilt)->columns.size(), 2u);
  EXPECT_EQ(service->rebuild(service, bytes, length / 2), nullptr) << "cut short";
  // A copy is damaged, so the block the service handed out stays as it was until it is freed.
  std::vector<uint8_t> broken(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + length);
  broken[0] ^= 0xff;
  EXPECT_EQ(service->rebuild(service, broken.data(), length), nullptr) << "not a table";
  // The caller has to give the bytes back through the service; the count of live blocks then falls
  // to zero.
  service->free(service, bytes);
  EXPECT_EQ(stand_in.live_byte_blocks(), 0);

  // Compared as a difference, so misuses counted earlier do not matter. The two that follow are a
  // text longer than its column's 8 and a number put into a text column.
  const int64_t misuses = testhost::misuse_count();
  EXPECT_NE(service->set_text(made, 0, u"far too long"), 0);
  EXPECT_NE(service->set_double(made, 0, 1.0), 0);
  EXPECT_EQ(testhost::misuse_count(), misuses + 2);
  table->release(table);
}

}  // namespace
