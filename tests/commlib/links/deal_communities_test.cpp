/*
 * Checks how dealCommunities assigns communities to captains by their internal link counts, giving
 * an owner per community and a load per captain. A table of cases runs on one test pool, followed
 * by a call whose first allocation fails; both must leave no live block in the host.
 */
#include <string>
#include <vector>

#include "commlib/links/deal_communities.h"
#include "host/status.h"
#include "tests/support/host_fixture.h"

namespace {

class DealCommunitiesTest : public HostTest {};

TEST_F(DealCommunitiesTest, LargestFirstToTheLeastLoadedCaptain) {
  struct Case {
    std::string name;
    std::vector<int64_t> internal;
    int32_t captains;
    std::vector<int32_t> owner;
    std::vector<int64_t> loads;
  };
  // In the first case 10 goes to captain 0 and 7 to captain 1; 5 joins the lighter captain 1 for
  // 12, and 4 then joins captain 0 for 14.
  const Case cases[] = {
      {"10, 7, 5, 4 on two captains", {10, 7, 5, 4}, 2, {0, 1, 1, 0}, {14, 12}},
      {"one captain takes all and never reorders", {3, 9, 1}, 1, {0, 0, 0}, {13}},
      {"a community without internal links still gets an owner", {3, 0}, 2, {0, 1}, {3, 0}},
      {"a captain whose load ties with the next stays first", {4, 2, 2}, 2, {0, 1, 1}, {4, 4}},
      {"three captains", {9, 8, 7, 6, 5, 4}, 3, {0, 1, 2, 2, 1, 0}, {13, 13, 13}},
      {"counts past 2^31", {int64_t{3} << 31, 1, 1}, 2, {0, 1, 1}, {int64_t{3} << 31, 2}},
      {"no communities", {}, 2, {}, {0, 0}},
  };
  HostPool* pool = host.create_test_pool("deal");
  for (const Case& c : cases) {
    // Both outputs start at -1, so an entry the call leaves unwritten shows up in the comparison.
    std::vector<int32_t> owner(c.internal.size(), -1);
    std::vector<int64_t> loads(static_cast<size_t>(c.captains), -1);
    ASSERT_EQ(dealCommunities(pool, c.internal.data(), static_cast<int32_t>(c.internal.size()), c.captains,
                              owner.data(), loads.data()),
              kStatusOk)
        << c.name;
    EXPECT_EQ(owner, c.owner) << c.name;
    EXPECT_EQ(loads, c.loads) << c.name;
  }
  // Checked while the pool still exists, so the call has to give back its scratch blocks itself.
  EXPECT_EQ(host.live_blocks(), 0);
  host.fail_allocation_at(1);
  std::vector<int64_t> internal{1, 2};
  std::vector<int32_t> owner(2);
  std::vector<int64_t> loads(2);
  EXPECT_EQ(dealCommunities(pool, internal.data(), 2, 2, owner.data(), loads.data()), kStatusOutOfMemory);
  host.fail_allocation_at(0);
  EXPECT_EQ(host.live_blocks(), 0);
  host_pool_destroy(pool);
}

}  // namespace
