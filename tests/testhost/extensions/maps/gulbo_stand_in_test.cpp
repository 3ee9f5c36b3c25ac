// The stand-in associative-map extension: the three answers of a put, a
// clear that empties, and the order of set-up it insists on.
#include <vector>

#include "host/gulbo.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "tests/support/label_maps.h"

namespace {

// The code injected as a failure in the put test. put's answer is compared with it, so the
// injected value has to come through put unchanged.
constexpr int32_t kChosenCode = 0x7eae;

class GulboStandIn : public GulboHostTest {
 protected:

  // A node lookup table as the oversize reduction sets one up.
  GulboMap* node_table() {
    // Value-initialised, so each field left unset is zero; a non-zero entry in the zero array is
    // enough to have the map refused.
    GulboMapDescription description{};
    description.words[0] = 8;
    description.words[1] = 2;
    description.words[2] = 8;
    GulboMap* map = gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0);
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
    // function that returns a map.
    EXPECT_NE(map, nullptr);
    // Key information has to come before the sizes, and the key size given there must equal the
    // width given here: 4 bytes, the size of the int32_t nodes used as keys.
    const GulboKeyInfo key_info{4, 3, 0};
    EXPECT_EQ(map->set_key_info(map, &key_info), 0);
    EXPECT_EQ(map->set_sizes(map, 4, 4), 0);
    return map;
  }

};

TEST_F(GulboStandIn, PutAnswersNewPresentOrFailureAndClearEmpties) {
  GulboMap* map = node_table();
  struct PutCase {
    int32_t node;
    bool fail;
    int32_t expected;
  };
  // The rows run in order on one map, so each answer rests on the rows above. Node 9 fails first
  // and is new on the next try, which shows that a failed put stores nothing.
  const PutCase cases[] = {{7, false, kGulboPutNew},  {-7, false, kGulboPutNew}, {7, false, kGulboPutPresent},
                           {9, true, kChosenCode},    {9, false, kGulboPutNew},  {-7, false, kGulboPutPresent}};
  for (const PutCase& c : cases) {
    // Armed right before the put, so that this put is the call that fails.
    if (c.fail) extensions.gulbo.faults().fail_call_at(1, kChosenCode);
    EXPECT_EQ(map->put(map, &c.node, &c.node, 0), c.expected) << c.node;
  }
  EXPECT_EQ(map->clear(map), 0);
  // No set-up call is repeated here, so clear must drop the keys but keep the key information and
  // sizes.
  for (int32_t node : {7, -7, 9}) EXPECT_EQ(map->put(map, &node, &node, 0), kGulboPutNew) << "after clear " << node;
  EXPECT_EQ(map->destroy(map), 0);
  EXPECT_EQ(extensions.gulbo.live_maps(), 0);
}

TEST_F(GulboStandIn, ManyKeysSurviveGrowthAndRepeatedClears) {
  GulboMap* map = node_table();
  for (int round = 0; round < 3; ++round) {
    for (int32_t node = 0; node < 5000; ++node) ASSERT_EQ(map->put(map, &node, &node, 0), kGulboPutNew);
    // Probes every seventh key from 4999 down to 1, after all 5000 are in, so keys stored early
    // are looked up in the full map.
    for (int32_t node = 4999; node >= 0; node -= 7) ASSERT_EQ(map->put(map, &node, &node, 0), kGulboPutPresent);
    map->clear(map);
  }
  map->destroy(map);
}

TEST_F(GulboStandIn, SetUpOutOfOrderIsRefused) {
  GulboMapDescription description{};
  EXPECT_EQ(gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0), nullptr) << "words not a map kind";
  description.words[0] = 8;
  description.words[1] = 2;
  description.words[2] = 8;
  // The words are valid by now, so this one entry is the sole reason for the refusal; it is put
  // back to zero before the map is made.
  description.zero[3] = 1;
  EXPECT_EQ(gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0), nullptr);
  description.zero[3] = 0;
  GulboMap* map = gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0);
  int32_t node = 1;
  EXPECT_EQ(map->put(map, &node, &node, 0), kStatusBadArgument) << "put before the sizes";
  EXPECT_EQ(map->set_sizes(map, 4, 4), kStatusBadArgument) << "sizes before the key information";
  const GulboKeyInfo wide_int{8, 3, 0};
  EXPECT_EQ(map->set_key_info(map, &wide_int), kStatusBadArgument);
  const GulboKeyInfo key_info{4, 3, 0};
  EXPECT_EQ(map->set_key_info(map, &key_info), 0);
  EXPECT_EQ(map->set_sizes(map, 2, 4), kStatusBadArgument) << "key size other than the key width";
  map->destroy(map);
  EXPECT_EQ(map->clear(map), kStatusBadArgument) << "a destroyed map";
  // Seven refused calls: two creations, the early put, the early sizes, the wide key, the wrong
  // key size and the clear after destroy. The accepted calls add nothing.
  expected_misuses = 7;
}

}  // namespace
