// The stand-in iteration extension: records of a record map in the order
// they went in, through bucket growth; the calls it refuses.
#include <cstring>
#include <string>

#include "host/gulbo.h"
#include "host/host_kernel.h"
#include "host/suvek.h"
#include "tests/support/label_maps.h"

namespace {

// Bytes of label in a record, which follow the record's 4-byte number.
constexpr int32_t kLabelWidth = 9;

class SuvekStandIn : public GulboHostTest {
 protected:
  void SetUp() override {
    GulboHostTest::SetUp();
    suvek = host_load_extension(kSuvekName, nullptr);
    ASSERT_NE(suvek, nullptr);
  }
  // Undoes SetUp in reverse: the extension loaded last is released before the base fixture takes
  // down its own.
  void TearDown() override {
    host_release_extension(suvek);
    GulboHostTest::TearDown();
  }
  SuvekIterator* iterator_over(GulboMap* map) {
    const SuvekIteratorSpec spec{0, map};
    return suvek_of(suvek)->create_iterator(suvek_of(suvek), &spec);
  }

  HostExtension* suvek = nullptr;
};

TEST_F(SuvekStandIn, WalksRecordsInInsertionOrder) {
  // With 0 records first must give null at once; 1 is the smallest real walk, and 1000 makes the
  // map grow while it is filled.
  for (const int32_t count : {0, 1, 1000}) {
    GulboMap* map = make_label_map(gulbo, kLabelWidth);
    ASSERT_NE(map, nullptr);
    // Inserted backwards, so hash or key order would show.
    auto labels = numbered_labels(count, kLabelWidth);
    for (int32_t i = count - 1; i >= 0; --i) ASSERT_EQ(insert_label(map, i, labels[i], kLabelWidth), kGulboPutNew);
    SuvekIterator* iterator = iterator_over(map);
    ASSERT_NE(iterator, nullptr);
    // Insertion ran from count - 1 down to 0, so the walk must count down too. For 1000 records it
    // starts at 999 and is left at -1 after the last; a missing record would leave it higher.
    int32_t expected = count - 1;
    for (void* record = iterator->first(iterator); record != nullptr; record = iterator->next(iterator), --expected) {
      int32_t number = -1;
      // Copied out because the record is an untyped pointer. The number is checked against the
      // expected one before it is used as an index into labels.
      std::memcpy(&number, record, 4);
      ASSERT_EQ(number, expected);
      ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(record) + 4, labels[number].data(), kLabelWidth), 0);
    }
    EXPECT_EQ(expected, -1) << "every record once";
    EXPECT_EQ(iterator->next(iterator), nullptr) << "past the end stays there";
    EXPECT_EQ(iterator->destroy(iterator), 0);
    map->destroy(map);
  }
}

TEST_F(SuvekStandIn, RefusesAnythingButALiveRecordMap) {
  // Armed before the map exists, but making the map does not use it up: the first iterator
  // creation takes the failure and the second succeeds.
  extensions.suvek.faults().fail_call_at(1, 1);
  GulboMap* map = make_label_map(gulbo, kLabelWidth);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(iterator_over(map), nullptr) << "a failing creation";
  SuvekIterator* iterator = iterator_over(map);
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->next(iterator), nullptr) << "next before first";
  iterator->destroy(iterator);
  EXPECT_EQ(iterator->first(iterator), nullptr) << "a destroyed iterator";
  const SuvekIteratorSpec not_zero{1, map};
  EXPECT_EQ(suvek_of(suvek)->create_iterator(suvek_of(suvek), &not_zero), nullptr);
  map->destroy(map);
  EXPECT_EQ(iterator_over(map), nullptr) << "a destroyed map";
  // Four refusals: next before first, first on a destroyed iterator, the non-zero spec and the
  // destroyed map, the last counted twice. The injected failure is no misuse and is not counted.
  expected_misuses = 5;  // the destroyed map counts with gulbo too
}

}  // namespace
