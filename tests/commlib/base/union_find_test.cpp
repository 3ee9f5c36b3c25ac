// Sets handed from process to process are checked before a union walks
// them: a parent outside the positions, an oversized root or a circle of
// parents is refused, and settling a sound forest changes no set.
#include <cstdint>
#include <string>
#include <vector>

#include "commlib/base/union_find.h"
#include "gtest/gtest.h"

namespace {

// Each position's set number after numbering (position 0 unused).
std::vector<int32_t> numbered(std::vector<int32_t> parent) {
  const int32_t count = static_cast<int32_t>(parent.size()) - 1;
  std::vector<int32_t> numbers(parent.size());
  const UnionFind sets(parent.data());
  sets.number(numbers.data(), count, [](int32_t) { return false; });
  std::vector<int32_t> out;
  for (int32_t p = 1; p <= count; ++p) out.push_back(sets.number_of(numbers.data(), p));
  return out;
}

TEST(UnionFind, SettleRefusesWhatNoUnionsMakeAndKeepsEverySet) {
  struct Case {
    std::string name;
    std::vector<int32_t> parent;  // position 0 unused
    bool sound;
  };
  const Case cases[] = {
      {"a chain 1 -> 2 -> 3 -> 4 under root 4 of size 4", {0, 2, 3, 4, -3, 0}, true},
      {"two sets and a single", {0, -1, 1, 5, 0, -1}, true},
      {"a numbered root points to itself", {0, 1, 1, 3}, true},
      {"a parent past the positions", {0, 2, 4, -1}, false},
      {"a root larger than the positions", {0, -3, 1, 0}, false},
      {"two positions point to each other", {0, 2, 1, 0}, false},
      {"a circle behind a chain", {0, 2, 3, 4, 2, 0}, false},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> parent = c.parent;
    const int32_t count = static_cast<int32_t>(parent.size()) - 1;
    EXPECT_EQ(UnionFind(parent.data()).settle(count), c.sound) << c.name;
    if (!c.sound) continue;
    EXPECT_EQ(numbered(parent), numbered(c.parent)) << c.name;
    // Settled, every position points to its root or is one.
    for (int32_t p = 1; p <= count; ++p)
      EXPECT_TRUE(parent[p] <= 0 || parent[p] == p || parent[parent[p]] <= 0 || parent[parent[p]] == parent[p])
          << c.name << ", position " << p;
  }
}

// Unions made after settling join as they would have before it.
TEST(UnionFind, UnionsAfterSettlingJoinAsBefore) {
  std::vector<int32_t> before(7, 0);
  const UnionFind first(before.data());
  first.unite(1, 2);
  first.unite(2, 3);
  first.unite(5, 6);
  std::vector<int32_t> settled = before;
  ASSERT_TRUE(UnionFind(settled.data()).settle(6));
  for (std::vector<int32_t>* parent : {&before, &settled}) {
    const UnionFind sets(parent->data());
    sets.unite(4, 3);
    sets.unite(6, 1);
  }
  EXPECT_EQ(numbered(settled), numbered(before));
}

}  // namespace
