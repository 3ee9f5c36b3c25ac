/*
 * Checks how a scan of group labels arrives at the group count and how large a label it lets
 * through. Hand-made label arrays go through GroupLabels_Scan on both sides of the limits, and a
 * refused array must report zero groups. GroupLabels_MostGroups, which gives the bound, is then
 * checked directly.
 */
#include "core/link_table/group_labels.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/container_fixture.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kFloor = 1 << 18;

using GroupLabelsTest = PoolSettingsTest;

// The group count is the largest label + 1 up to max(n, 2^18); a
// label past it, or a negative one unless negatives are taken, is refused.
TEST_F(GroupLabelsTest, TheGroupCountIsBoundByTheNodesOrTheFloor) {
  struct Case {
    const char* name;
    std::vector<int32_t> labels;
    bool negatives_taken;
    bool accepted;
    int32_t groups;
  };
  const int32_t above_floor = kFloor + 10;
  // Nearly all labels are 0 and only the last one decides. With 262154 nodes the largest label
  // allowed is 262153, and 262154 is the first refused.
  std::vector<int32_t> largest_of_many(above_floor, 0), past_many(above_floor, 0);
  largest_of_many.back() = above_floor - 1;
  past_many.back() = above_floor;
  const Case cases[] = {
      {"0, 2 on two nodes", {0, 2}, false, true, 3},
      {"the floor's largest on two nodes", {kFloor - 1, 0}, false, true, kFloor},
      {"one past it", {0, kFloor}, false, false, 0},
      {"2^31 - 1", {kIntMax}, true, false, 0},
      {"a negative label", {3, -1, 0}, false, false, 0},
      {"a negative label taken", {3, -1, 0}, true, true, 4},
      {"every label negative, taken", {-1, -5}, true, true, 1},
      {"no nodes", {}, false, true, 0},
      {"n - 1 above the floor", largest_of_many, false, true, above_floor},
      {"n above the floor", past_many, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupLabelScan scan =
        GroupLabels_Scan(c.labels.data(), static_cast<int32_t>(c.labels.size()), c.negatives_taken);
    EXPECT_EQ(scan.accepted, c.accepted);
    EXPECT_EQ(scan.group_count, c.groups);
  }
  EXPECT_EQ(GroupLabels_MostGroups(0), kFloor);
  EXPECT_EQ(GroupLabels_MostGroups(above_floor), above_floor);
  // A bound of 2^31 - 1 groups allows labels up to 2^31 - 2, so adding 1 to the largest cannot
  // overflow.
  EXPECT_EQ(GroupLabels_MostGroups(kIntMax), kIntMax) << "a label of 2^31 - 1 is always refused";
}

}  // namespace
