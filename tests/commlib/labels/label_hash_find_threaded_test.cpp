// Label lookups through a record map's own lookup record, against the
// stand-in map service: every hash kind, key mode and entry header, the
// refusals that leave the answer untouched, and lookups on many threads.
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commlib/labels/label_hash_find.h"
#include "host/host_kernel.h"
#include "tests/support/label_maps.h"

namespace {

constexpr int32_t kWidth = 7;
constexpr int32_t kLabels = 200;
// A marker that is compared but never dereferenced. It tells an answer that was not written from
// one that was set to null.
void* const kUntouched = reinterpret_cast<void*>(0x5a5a);

// Keeps the maps a test makes, so that tests can return early without destroying them.
class LabelHashFind : public GulboHostTest {
 protected:
  void TearDown() override {
    // The maps go first, while the host they were made on is still up.
    for (GulboMap* map : maps) map->destroy(map);
    GulboHostTest::TearDown();
  }
  // label_i -> i, in a map of the given layout.
  GulboMap* label_map(int32_t flags, int32_t kind, int32_t width = kWidth) {
    // The layout is set on the service and must come before the map is made, which takes it from
    // there.
    extensions.gulbo.set_record_layout(flags, kind);
    GulboMap* map = make_label_map(gulbo, width);
    EXPECT_NE(map, nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so callers check for
    // null themselves.
    if (map == nullptr) return nullptr;
    // Registered before the inserts, so the map is destroyed even if one of them fails.
    maps.push_back(map);
    labels = numbered_labels(kLabels, width);
    for (int32_t i = 0; i < kLabels; ++i) EXPECT_EQ(insert_label(map, i, labels[i], width), kGulboPutNew);
    return map;
  }
  // The first four bytes of a stored value are the number and the label follows. Copying the bytes
  // makes no demand on the pointer's alignment.
  static int32_t number_at(void* value) {
    int32_t number = -1;
    std::memcpy(&number, value, 4);
    return number;
  }
  int64_t long_key_reports(GulboMap* map) { return testhost::GulboStandIn::records_of(map)->long_key_reports(); }

  std::vector<GulboMap*> maps;
  std::vector<std::string> labels;
};

// Eleven kinds, three key modes and two headers make 66 maps, each searched for all its labels.
TEST_F(LabelHashFind, FindsEveryLabelInEveryKindModeAndHeader) {
  const int32_t modes[] = {kGulboVariableKeys, kGulboBoundedKeys, 0};
  for (int32_t kind = 0; kind <= 10; ++kind)
    for (const int32_t mode : modes)
      for (const int32_t header : {0, kGulboLongHeader}) {
        SCOPED_TRACE("kind " + std::to_string(kind) + " flags " + std::to_string(mode | header));
        GulboMap* map = label_map(mode | header, kind);
        ASSERT_NE(map, nullptr);
        // One search record serves all lookups in a map, so nothing left from one key may affect
        // the next.
        LabelSearchRecord search{};
        for (int32_t i = 0; i < kLabels; ++i) {
          // Set anew for each label, so that a pointer from the previous lookup cannot pass for an
          // answer.
          void* value = kUntouched;
          ASSERT_EQ(labelHashFind(map, &search, labels[i].data(), kWidth, &value), 0);
          ASSERT_NE(value, nullptr) << labels[i];
          ASSERT_EQ(number_at(value), i);
          ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(value) + 4, labels[i].data(), kWidth), 0);
        }
        void* value = kUntouched;
        const std::string absent = label_of_width("absent", kWidth);
        // A missing key is not a refusal: the call still returns 0 and says so by writing null.
        EXPECT_EQ(labelHashFind(map, &search, absent.data(), kWidth, &value), 0);
        EXPECT_EQ(value, nullptr) << "an absent key";
        EXPECT_EQ(labelHashFind(map, &search, labels[3].data(), kWidth, nullptr), 0) << "without out";
      }
}

TEST_F(LabelHashFind, RefusalsAnswerThreeAndLeaveOutAlone) {
  GulboMap* bounded = label_map(kGulboBoundedKeys, 8);
  GulboMap* quiet = label_map(kGulboBoundedKeys | kGulboQuiet, 2);
  GulboMap* variable = label_map(kGulboVariableKeys, 9);
  GulboMap* converted = label_map(0, 3);
  GulboMap* not_ready = label_map(kGulboVariableKeys, 8);
  ASSERT_TRUE(bounded && quiet && variable && converted && not_ready);
  not_ready->lookup.flags &= ~kGulboReady;
  // Its first seven bytes are a label in the map, so a lookup that merely cut the key to the map's
  // width would find label 1 and not refuse.
  const std::string too_long = labels[1] + "x";
  const std::string very_long(kLabelKeyRoom + 1, 'v');
  struct Case {
    const char* what;
    GulboMap* map;
    const char* key;
    int32_t length;
    // A running total, not the count of one case. It rises to 1 at the bounded case and must stay
    // there, as the later cases use other maps.
    int64_t reports;  // on the bounded map
  };
  const Case cases[] = {
      {"no map", nullptr, labels[1].data(), kWidth, 0},
      {"not ready", not_ready, labels[1].data(), kWidth, 0},
      {"bounded, one byte too long", bounded, too_long.data(), kWidth + 1, 1},
      {"bounded and quiet, one byte too long", quiet, too_long.data(), kWidth + 1, 1},
      {"variable, longer than the search record holds", variable, very_long.data(), kLabelKeyRoom + 1, 1},
      {"negative length", variable, labels[1].data(), -1, 1},
      {"converted, negative length", converted, labels[1].data(), -1, 1},
  };
  for (const Case& c : cases) {
    LabelSearchRecord search{};
    void* value = kUntouched;
    EXPECT_EQ(labelHashFind(c.map, &search, c.key, c.length, &value), kLabelLookupRefused) << c.what;
    EXPECT_EQ(value, kUntouched) << c.what;
    EXPECT_EQ(long_key_reports(bounded), c.reports) << c.what;
  }
  // The quiet map refused its key like the bounded one but must not have reported it.
  EXPECT_EQ(long_key_reports(quiet), 0);
  LabelSearchRecord search{};
  void* value = nullptr;
  // The other side of the limit: seven bytes are accepted where eight were refused.
  EXPECT_EQ(labelHashFind(bounded, &search, labels[1].data(), kWidth, &value), 0) << "exactly the key length";
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(number_at(value), 1);
  // Puts the flag back before the fixture destroys the map.
  not_ready->lookup.flags |= kGulboReady;
}

// The converter reads the map's key length: a shorter key must not be read
// past its end (ASan), and is looked up in its zero-padded form.
TEST_F(LabelHashFind, ShortKeyOfAConvertedMapIsPadded) {
  GulboMap* map = label_map(0, 8);
  ASSERT_NE(map, nullptr);
  const std::string padded = label_of_width("ab", kWidth);
  // The number lies outside 0 to 199, so it cannot be mistaken for one of the labels already
  // there.
  ASSERT_EQ(insert_label(map, 4242, padded, kWidth), kGulboPutNew);
  // Exactly two bytes on the heap with no terminator, so reading a third one is out of bounds.
  std::unique_ptr<char[]> key(new char[2]{'a', 'b'});
  LabelSearchRecord search{};
  void* value = nullptr;
  ASSERT_EQ(labelHashFind(map, &search, key.get(), 2, &value), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(number_at(value), 4242);
}

TEST_F(LabelHashFind, ManyThreadsLookUpAtOnceEachWithItsOwnRecord) {
  GulboMap* map = label_map(0, 3);
  ASSERT_NE(map, nullptr);
  // One counter for each thread, so no lock is needed; the expectations run on the main thread
  // after the joins.
  std::vector<int32_t> wrong(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t)
    threads.emplace_back([&, t] {
      LabelSearchRecord search{};
      for (int round = 0; round < 20; ++round)
        for (int32_t i = 0; i < kLabels; ++i) {
          void* value = nullptr;
          // The order matters: the number is read only once the lookup has succeeded and the value
          // is not null.
          if (labelHashFind(map, &search, labels[i].data(), kWidth, &value) != 0 || value == nullptr ||
              number_at(value) != i)
            ++wrong[t];
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (int32_t w : wrong) EXPECT_EQ(w, 0);
}

}  // namespace
