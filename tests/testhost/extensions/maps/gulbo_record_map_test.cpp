// The stand-in's record maps as the grid input uses them: counts kept in
// front of the key, records found and counted through growth and clears,
// and the calls a record map or a lookup table refuses.
#include <cstring>
#include <string>

#include "host/gulbo.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "tests/support/label_maps.h"

namespace {

constexpr int32_t kWidth = 6;

// The records here are 10 bytes long: a 4-byte count followed by the 6-byte key.
class GulboRecordMap : public GulboHostTest {
 protected:

  // Returns the count kept for a label, or -1 if it is absent. The label is first brought to the
  // full key width, since the map compares whole keys. The count is copied out, so the record
  // needs no particular alignment.
  int32_t number_of(GulboMap* map, const std::string& label) {
    const std::string key = label_of_width(label, kWidth);
    void* record = map->find(map, key.data());
    if (record == nullptr) return -1;
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(record) + 4, key.data(), kWidth), 0) << "the record ends with its key";
    int32_t number = 0;
    std::memcpy(&number, record, 4);
    return number;
  }

};

// Every key mode and header, with a hash that spreads and one that does not.
TEST_F(GulboRecordMap, CountsInFrontOfTheKeyThroughGrowthInEveryLayout) {
  // Each pair holds the flags and the kind given to set_record_layout.
  const int32_t layouts[][2] = {{0, 8},
                                {kGulboVariableKeys, 3},
                                {kGulboBoundedKeys | kGulboLongHeader, 9},
                                {kGulboLongHeader, 0}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE("flags " + std::to_string(layout[0]) + " kind " + std::to_string(layout[1]));
    // Set before the map is made, so that the new map takes this layout.
    extensions.gulbo.set_record_layout(layout[0], layout[1]);
    GulboMap* map = make_label_map(gulbo, kWidth);
    ASSERT_NE(map, nullptr);
    const auto labels = numbered_labels(300, kWidth);
    // The grid input's count of from-labels: find, then bump or insert {1, label}.
    for (int round = 0; round < 3; ++round)
      for (size_t i = 0; i < labels.size(); i += round + 1) {
        void* record = map->find(map, labels[i].data());
        if (record != nullptr) {
          // find gives the record itself, not a copy, so the count is raised in place. The pointer
          // is used at once and not kept across an insert, which may grow the map.
          ++*static_cast<int32_t*>(record);
        } else {
          ASSERT_EQ(insert_label(map, 1, labels[i], kWidth), kGulboPutNew);
        }
      }
    EXPECT_EQ(map->count(map), 300);
    for (size_t i = 0; i < labels.size(); ++i) {
      // The rounds step by 1, 2 and 3, so label 0 is counted three times, labels 2 and 3 twice,
      // and label 1 once.
      const int32_t expected = 1 + (i % 2 == 0) + (i % 3 == 0);
      EXPECT_EQ(number_of(map, labels[i]), expected) << i;
    }
    // Label 5 was met in the first round only, so its count must still be 1 afterwards and not 7.
    EXPECT_EQ(insert_label(map, 7, labels[5], kWidth), kGulboPutPresent) << "a present key keeps its record";
    EXPECT_EQ(number_of(map, labels[5]), 1);
    EXPECT_EQ(number_of(map, "absent"), -1);
    EXPECT_EQ(map->clear(map), 0);
    EXPECT_EQ(map->count(map), 0);
    EXPECT_EQ(number_of(map, labels[0]), -1);
    EXPECT_EQ(insert_label(map, 3, labels[0], kWidth), kGulboPutNew) << "after clear";
    EXPECT_EQ(map->destroy(map), 0);
    EXPECT_EQ(map->lookup.flags & kGulboReady, 0) << "a destroyed map reads as not ready";
  }
}

TEST_F(GulboRecordMap, FailingCallsAnswerTheirCodeAndChangeNothing) {
  constexpr int32_t kChosenCode = 0x7eaf;
  GulboMap* map = make_label_map(gulbo, kWidth);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(insert_label(map, 4, "a", kWidth), kGulboPutNew);
  // Each switch fails just the next call, so it is set again before every check.
  extensions.gulbo.faults().fail_call_at(1, kChosenCode);
  EXPECT_EQ(insert_label(map, 5, "b", kWidth), kChosenCode);
  extensions.gulbo.faults().fail_call_at(1, kChosenCode);
  // The key is present, so null here comes from the switch and not from a missing record.
  EXPECT_EQ(map->find(map, label_of_width("a", kWidth).data()), nullptr);
  extensions.gulbo.faults().fail_call_at(1, kChosenCode);
  EXPECT_EQ(map->count(map), -1);
  // Still 1, which shows that the failed insert of "b" left nothing behind.
  EXPECT_EQ(map->count(map), 1);
  EXPECT_EQ(number_of(map, "a"), 4);
  map->destroy(map);
}

// A lookup table and a record map each refuse the other's calls.
TEST_F(GulboRecordMap, EachKindRefusesTheOthersCalls) {
  GulboMapDescription description{};
  // The words in the description choose the kind of map that create_map makes.
  std::memcpy(description.words, kGulboLookupTableWords, sizeof description.words);
  GulboMap* table = gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0);
  ASSERT_NE(table, nullptr);
  const GulboKeyInfo int_keys{4, 3, 0};
  ASSERT_EQ(table->set_key_info(table, &int_keys), 0);
  ASSERT_EQ(table->set_sizes(table, 4, 4), 0);
  int32_t node = 3;
  EXPECT_EQ(table->insert(table, &node), kStatusBadArgument);
  EXPECT_EQ(table->find(table, &node), nullptr);
  EXPECT_EQ(table->count(table), -1);
  EXPECT_EQ(table->lookup.flags & kGulboReady, 0) << "a lookup table offers no lookup record";
  table->destroy(table);

  std::memcpy(description.words, kGulboRecordMapWords, sizeof description.words);
  GulboMap* records = gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0);
  ASSERT_NE(records, nullptr);
  const GulboKeyInfo byte_keys{kWidth, 2, 0};
  // A record map takes inserts only after its key info and then its sizes are set.
  EXPECT_EQ(insert_label(records, 1, "a", kWidth), kStatusBadArgument) << "insert before the sizes";
  ASSERT_EQ(records->set_key_info(records, &byte_keys), 0);
  // A record must hold its whole key, and 5 bytes cannot hold 6. The refusal leaves the sizes
  // unset, so the correct call below is still accepted.
  EXPECT_EQ(records->set_sizes(records, kWidth, kWidth - 1), kStatusBadArgument) << "record shorter than the key";
  ASSERT_EQ(records->set_sizes(records, kWidth, kWidth + 4), 0);
  EXPECT_EQ(records->set_sizes(records, kWidth, kWidth + 4), kStatusBadArgument) << "sizes twice";
  EXPECT_EQ(records->put(records, &node, &node, 0), kStatusBadArgument);
  EXPECT_EQ(records->insert(records, nullptr), kStatusBadArgument);
  EXPECT_EQ(records->find(records, nullptr), nullptr);
  records->destroy(records);
  EXPECT_EQ(records->count(records), -1) << "a destroyed map";
  // Three refusals on the lookup table, six on the record map, and the count after its
  // destruction.
  expected_misuses = 10;
}

}  // namespace
