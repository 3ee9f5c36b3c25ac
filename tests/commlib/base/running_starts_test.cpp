// Each worker's first slot in an array shared out by counts: past 2^31 in
// all (as with about 10^9 undirected links inside large communities) the
// starts and the total stay exact.
#include <cstdint>
#include <string>
#include <vector>

#include "commlib/base/running_starts.h"
#include "gtest/gtest.h"

namespace {

constexpr int64_t kInt32Max = 2147483647;

TEST(RunningStarts, StartsAndTotalIn64Bits) {
  struct Case {
    std::string name;
    std::vector<int64_t> sizes;
    std::vector<int64_t> starts;
    int64_t total;
  };
  const Case cases[] = {
      {"no parts", {}, {}, 0},
      {"empty parts share a start", {3, 0, 5, 0}, {0, 3, 3, 8}, 8},
      {"the third part starts past 2^31", {kInt32Max, kInt32Max, 5}, {0, kInt32Max, 2 * kInt32Max},
       2 * kInt32Max + 5},
      {"one part alone past 2^32", {int64_t{5} << 31, 1}, {0, int64_t{5} << 31}, (int64_t{5} << 31) + 1},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> starts(c.sizes.size(), -1);
    EXPECT_EQ(runningStarts(c.sizes.data(), static_cast<int32_t>(c.sizes.size()), starts.data()), c.total) << c.name;
    EXPECT_EQ(starts, c.starts) << c.name;
  }
}

}  // namespace
