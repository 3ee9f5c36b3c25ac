/*
 * Checks a doubly linked list whose head can be passed where a node is expected: next of the head
 * is the first node and previous is the last. A walk in either direction therefore starts from the
 * list itself and ends at null, and the helpers forward and backward use this to verify both sets
 * of links. Nodes come from a node pool or, for plain lists, singly from the host pool, so several
 * tests run for both kinds and compare the host's live allocation count.
 */
#include <cstdint>
#include <vector>

#include "core/containers/block_pool.h"
#include "core/containers/list.h"
#include "tests/support/container_fixture.h"

namespace {

using ListTest = PoolSettingsTest;

std::vector<void*> forward(const List* list) {
  std::vector<void*> data;
  for (ListNode* node = List_Next(list); node != nullptr; node = List_Next(node)) data.push_back(List_Data(node));
  return data;
}

// Follows only the previous links, so a removal that repairs just one direction shows up as a
// mismatch with forward.
std::vector<void*> backward(const List* list) {
  std::vector<void*> data;
  for (ListNode* node = List_Prev(list); node != nullptr; node = List_Prev(node)) data.push_back(List_Data(node));
  return data;
}

TEST_F(ListTest, HeadReadsAsANode) {
  int32_t status = -1;
  List* list = List_Create(&settings, &status);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(status, 0);
  // Read as a node, the head carries the settings it was created with as its data.
  EXPECT_EQ(List_Data(list), &settings);
  EXPECT_EQ(List_Next(list), nullptr);
  EXPECT_EQ(List_Prev(list), nullptr);

  int value = 1;
  ListNode* only = List_Append(list, &value, &status);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(List_Next(list), only);
  EXPECT_EQ(List_Prev(list), only);
  EXPECT_EQ(List_Next(only), nullptr);
  EXPECT_EQ(List_Prev(only), nullptr);
  EXPECT_EQ(List_Data(only), &value);

  EXPECT_EQ(List_Data(nullptr), nullptr);
  EXPECT_EQ(List_Next(nullptr), nullptr);
  EXPECT_EQ(List_Prev(nullptr), nullptr);
  List_Destroy(list, nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ListTest, RemoveRelinksBothDirections) {
  int values[4] = {0, 1, 2, 3};
  struct Case {
    const char* name;
    std::vector<int> removed;  // indexes into values, removed in this order
    std::vector<int> left;
  };
  const Case cases[] = {
      {"first", {0}, {1, 2, 3}},
      {"middle", {1}, {0, 2, 3}},
      {"last", {3}, {0, 1, 2}},
      {"every one, from the back", {3, 2, 1, 0}, {}},
      {"every one, from the middle", {1, 2, 0, 3}, {}},
  };
  for (const Case& c : cases) {
    // Both kinds of list must relink alike, whichever place their nodes are released to.
    for (List* (*create)(GraphExtSettings*, int32_t*) : {List_Create, List_CreatePlain}) {
      int32_t status = -1;
      List* list = create(&settings, &status);
      ASSERT_NE(list, nullptr);
      ListNode* nodes[4];
      for (int i = 0; i < 4; ++i) nodes[i] = List_Append(list, &values[i], &status);
      // Remove hands back the data pointer, and the other node pointers stay usable. In the last
      // case, taking out 1 and 2 must join 0 directly to 3 before those two go as well.
      for (int i : c.removed) EXPECT_EQ(List_Remove(list, nodes[i]), &values[i]) << c.name;
      std::vector<void*> expected;
      for (int i : c.left) expected.push_back(&values[i]);
      EXPECT_EQ(forward(list), expected) << c.name;
      EXPECT_EQ(backward(list), std::vector<void*>(expected.rbegin(), expected.rend())) << c.name;
      EXPECT_EQ(list->count, static_cast<int32_t>(expected.size())) << c.name;
      if (expected.empty()) {
        EXPECT_EQ(list->first, nullptr) << c.name;
        EXPECT_EQ(list->last, nullptr) << c.name;
      }
      List_Destroy(list, nullptr);
      EXPECT_EQ(host.live_blocks(), 0) << c.name;
    }
  }
  EXPECT_EQ(List_Remove(nullptr, nullptr), nullptr);
}

int32_t same_value(const void* node_data, const void* data) {
  return *static_cast<const int*>(node_data) == *static_cast<const int*>(data) ? 1 : 0;
}

int32_t above(const void* node_data, void* limit) {
  return *static_cast<const int*>(node_data) > *static_cast<int*>(limit) ? 1 : 0;
}

TEST_F(ListTest, FindWithoutComparatorMatchesIdentityOnly) {
  int32_t status = -1;
  List* list = List_Create(&settings, &status);
  int a = 7, b = 9, c = 7, twin_of_a = 7;
  ListNode* na = List_Append(list, &a, &status);
  List_Append(list, &b, &status);
  ListNode* nc = List_Append(list, &c, &status);

  EXPECT_EQ(List_Find(list, &twin_of_a, nullptr), nullptr) << "an equal value elsewhere is not the same pointer";
  EXPECT_EQ(List_Find(list, &c, nullptr), nc);
  EXPECT_EQ(List_Find(list, &twin_of_a, same_value), na) << "the first match from the front";
  int limit = 8;
  // The comparison is strict, so a limit of 8 finds the 9 and a limit of 9 finds nothing.
  EXPECT_EQ(List_Data(List_FindIf(list, &limit, above)), &b);
  limit = 9;
  EXPECT_EQ(List_FindIf(list, &limit, above), nullptr);
  EXPECT_EQ(List_Find(nullptr, &a, nullptr), nullptr);
  EXPECT_EQ(List_FindIf(nullptr, &limit, above), nullptr);
  List_Destroy(list, nullptr);
}

struct Seen {
  const List* list;
  std::vector<void*> data;
  std::vector<int32_t> counts;
  std::vector<GraphExtSettings*> settings;
};
// The destroy callback receives only the settings and the data, so its record is reached through
// this global. It must be set before a list with nodes is destroyed with record_destroyed, which
// dereferences it without a check.
Seen* g_seen = nullptr;

void record_destroyed(GraphExtSettings* settings, void* data) {
  g_seen->data.push_back(data);
  // Reads the list during its own destruction, so the list record has to outlive the last
  // callback.
  g_seen->counts.push_back(g_seen->list->count);
  g_seen->settings.push_back(settings);
}

TEST_F(ListTest, DestroyCallbackSeesNodesInOrderAfterEachIsUnlinked) {
  int32_t status = -1;
  List* list = List_Create(&settings, &status);
  int values[3] = {};
  for (int& v : values) List_Append(list, &v, &status);
  Seen seen{list, {}, {}, {}};
  g_seen = &seen;
  List_Destroy(list, record_destroyed);
  g_seen = nullptr;
  EXPECT_EQ(seen.data, (std::vector<void*>{&values[0], &values[1], &values[2]}));
  // Each node is already off the list when its data is passed on: with three nodes the first call
  // sees a count of 2 and the last sees 0.
  EXPECT_EQ(seen.counts, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(seen.settings, (std::vector<GraphExtSettings*>(3, &settings)));
  EXPECT_EQ(host.live_blocks(), 0);
  // A null list must not reach the callback, as g_seen is null again by now.
  List_Destroy(nullptr, record_destroyed);
}

TEST_F(ListTest, NodesComeFromTheNodePoolOrFromTheHostPool) {
  int32_t status = -1;
  int value = 0;
  struct Case {
    List* list;
    int64_t blocks_for_250_nodes;
  };
  // A node-pool block costs three host blocks (record, items, flags) and a node
  // on the pool's list of blocks, plus one on its free-blocks list while not full.
  const Case cases[] = {
      {List_Create(&settings, &status), 3 * 4 + 1},
      {List_CreateSized(&settings, 50, &status), 5 * 4},
      {List_CreatePlain(&settings, &status), 250},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.list, nullptr);
    // Measured after the lists exist, so only the nodes count. The default list needs three blocks
    // with the last part full, 3 * 4 + 1 = 13. At 50 per block, five blocks are exactly full and
    // none is on the free-blocks list, giving 20. The plain list takes one host block per node.
    const int64_t before = host.live_blocks();
    for (int i = 0; i < 250; ++i) ASSERT_NE(List_Append(c.list, &value, &status), nullptr);
    EXPECT_EQ(host.live_blocks() - before, c.blocks_for_250_nodes);
  }
  for (const Case& c : cases) List_Destroy(c.list, nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ListTest, SurvivesEveryAllocationFailure) {
  int values[150] = {};
  for (List* (*create)(GraphExtSettings*, int32_t*) : {List_Create, List_CreatePlain}) {
    const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
      int32_t status = -1;
      List* list = create(&settings, &status);
      if (list == nullptr) return status;
      for (int& v : values) {
        // Saved before the append, to show that a failure neither counts nor links a node.
        const int32_t count = list->count;
        ListNode* last = list->last;
        if (List_Append(list, &v, &status) == nullptr) {
          EXPECT_EQ(list->count, count) << "a failed append leaves the list unchanged";
          EXPECT_EQ(list->last, last);
          EXPECT_EQ(forward(list).size(), static_cast<size_t>(count));
          // The nodes appended so far still belong to the list, so the failing path has to release
          // them too.
          List_Destroy(list, nullptr);
          return status;
        }
      }
      List_Destroy(list, nullptr);
      return 0;
    });
    EXPECT_GT(failures, 2);
  }
}

TEST_F(ListTest, NullArgumentsAreRefused) {
  int32_t status = 0;
  int value = 0;
  EXPECT_EQ(List_Append(nullptr, &value, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(List_Create(nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

}  // namespace
