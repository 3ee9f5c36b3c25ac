/*
 * Checks a binary min-heap of numbered nodes with double keys, called through the function table
 * IndexedHeapOps. The entries array holds the heap order from index 1, and positions maps a node
 * to its entry, which lets decrease_key and decrease_by find it without a search. Some tests pin
 * exact tie order and comparison counts, because callers can see which of several equal nodes
 * comes out first. Others compare with a multiset, provoke misuse that must be reported without
 * changing the heap, or make allocations fail.
 */
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/containers/indexed_heap.h"
#include "tests/support/container_fixture.h"

namespace {

using IndexedHeapTest = PoolSettingsTest;
const IndexedHeapTable& ops = IndexedHeapOps;

// The node must be in the heap, since its position is used as an index unchecked.
double key_of(const IndexedHeap* heap, int32_t node) { return heap->entries[heap->positions[node]].key; }

// The parent of entry i is entry i / 2, so entry 5 is compared with entry 2; equal keys are
// allowed. The second loop checks that positions is the exact inverse of entries, without which a
// decrease would change the wrong node.
void expect_heap_order(const IndexedHeap* heap) {
  for (int32_t i = 2; i <= heap->count; ++i) {
    EXPECT_LE(heap->entries[i / 2].key, heap->entries[i].key) << "entry " << i;
  }
  for (int32_t i = 1; i <= heap->count; ++i) EXPECT_EQ(heap->positions[heap->entries[i].node], i);
}

TEST_F(IndexedHeapTest, EqualKeysStayBelowTheirParent) {
  IndexedHeap* heap = ops.create(&settings, 3);
  ASSERT_NE(heap, nullptr);
  ops.insert(heap, 0, 5.0);
  ops.insert(heap, 1, 3.0);
  ops.insert(heap, 2, 3.0);
  EXPECT_EQ(heap->entries[1].node, 1);
  // Node 1 is compared with 5.0 and rises; node 2 is compared with the equal 3.0 and stays below.
  // That makes two comparisons, and a rule that moved equal keys up would put node 2 first.
  EXPECT_EQ(ops.comparisons(heap), 2);
  EXPECT_EQ(ops.size(heap), 3);
  EXPECT_EQ(ops.pop_min(heap), 1);
  EXPECT_EQ(ops.pop_min(heap), 2);
  EXPECT_EQ(ops.pop_min(heap), 0);
  EXPECT_EQ(ops.size(heap), 0);
  ops.destroy(heap);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(IndexedHeapTest, AllKeysEqualLeaveFirstInsertedThenFromTheLast) {
  IndexedHeap* heap = ops.create(&settings, 7);
  for (int32_t node = 0; node < 7; ++node) ops.insert(heap, node, 1.0);
  std::vector<int32_t> order;
  while (ops.size(heap) > 0) order.push_back(ops.pop_min(heap));
  // Each pop moves the last entry to the root, where equal children do not displace it. After node
  // 0 leaves, node 6 takes the root and is popped next, then 5, and so on down to 1.
  EXPECT_EQ(order, (std::vector<int32_t>{0, 6, 5, 4, 3, 2, 1}));
  ops.destroy(heap);
}

TEST_F(IndexedHeapTest, DecreasingToTheParentsKeyLeavesTheNodeBelow) {
  IndexedHeap* heap = ops.create(&settings, 3);
  ops.insert(heap, 0, 2.0);
  ops.insert(heap, 1, 9.0);
  ops.decrease_key(heap, 1, 2.0);
  EXPECT_EQ(heap->entries[1].node, 0);
  EXPECT_EQ(heap->positions[1], 2);
  // From 2.0 to 1.5, now strictly below the parent's 2.0, so the node rises. The decrease to 2.0
  // above was only a tie and did not move it.
  ops.decrease_by(heap, 1, 0.5);
  EXPECT_EQ(heap->entries[1].node, 1);
  ops.destroy(heap);
}

TEST_F(IndexedHeapTest, DecreaseByTakesTheAmountOffTheKey) {
  IndexedHeap* heap = ops.create(&settings, 4);
  ops.insert(heap, 0, 8.0);
  ops.insert(heap, 3, 10.0);
  ops.decrease_by(heap, 3, 2.5);
  // Halves are exact in binary floating point, so the keys can be compared with plain equality.
  EXPECT_EQ(key_of(heap, 3), 7.5);
  EXPECT_EQ(ops.pop_min(heap), 3);
  ops.destroy(heap);
}

TEST_F(IndexedHeapTest, TieOrderAndComparisonsFollowTheFixedRules) {
  struct Op {
    int kind;  // 0 insert, 1 decrease to the key, 2 pop (node: the one expected)
    int32_t node;
    double key;
  };
  // From tests/reference/indexed_heap_reference.py, a separate transcription.
  const Op sequence[] = {
      {0, 7, 4.0}, {2, 7, 0.0}, {0, 19, 7.0}, {1, 19, 7.0}, {2, 19, 0.0}, {0, 20, 6.0},
      {1, 20, 5.0}, {0, 17, 7.0}, {1, 17, 7.0}, {2, 20, 0.0}, {1, 17, 7.0}, {1, 17, 6.0},
      {1, 17, 5.0}, {2, 17, 0.0}, {0, 3, 7.0}, {2, 3, 0.0}, {0, 10, 4.0}, {0, 12, 4.0},
      {1, 10, 3.0}, {1, 10, 1.0}, {0, 8, 7.0}, {1, 8, 5.0}, {2, 10, 0.0}, {1, 12, 3.0},
      {0, 5, 4.0}, {0, 0, 7.0}, {0, 20, 7.0}, {0, 9, 7.0}, {1, 9, 6.0}, {0, 18, 6.0},
      {0, 22, 5.0}, {0, 2, 5.0}, {1, 5, 2.0}, {0, 6, 4.0}, {2, 5, 0.0}, {1, 8, 5.0},
      {0, 10, 6.0}, {0, 21, 5.0}, {1, 2, 4.0}, {1, 8, 3.0}, {1, 18, 5.0}, {1, 8, 2.0},
      {0, 5, 5.0}, {0, 17, 4.0}, {2, 8, 0.0}, {0, 11, 6.0}, {1, 9, 4.0}, {0, 23, 7.0},
      {2, 12, 0.0}, {2, 2, 0.0}, {0, 12, 6.0}, {0, 8, 4.0}, {1, 10, 6.0}, {2, 6, 0.0},
      {0, 13, 6.0}, {2, 8, 0.0}, {0, 3, 5.0}, {0, 8, 4.0}, {2, 17, 0.0}, {2, 9, 0.0},
      {1, 21, 4.0}, {0, 15, 5.0}, {2, 8, 0.0}, {1, 12, 4.0}, {0, 2, 5.0}, {2, 21, 0.0},
      {1, 22, 3.0}, {0, 19, 4.0}, {1, 2, 5.0}, {1, 19, 2.0}, {1, 11, 4.0}, {1, 10, 6.0},
      {0, 7, 4.0}, {1, 2, 4.0}, {1, 13, 4.0}, {2, 19, 0.0}, {0, 14, 4.0}, {0, 9, 6.0},
      {0, 19, 7.0}, {2, 22, 0.0}, {2, 12, 0.0}, {2, 11, 0.0}, {1, 10, 4.0}, {2, 14, 0.0},
      {0, 12, 4.0}, {1, 10, 4.0}, {2, 10, 0.0}, {2, 12, 0.0}, {2, 2, 0.0}, {0, 8, 5.0},
      {2, 13, 0.0}, {2, 7, 0.0}, {2, 3, 0.0}, {2, 15, 0.0}, {2, 5, 0.0}, {2, 8, 0.0},
      {2, 18, 0.0}, {2, 9, 0.0}, {2, 23, 0.0}, {2, 19, 0.0}, {2, 20, 0.0}, {2, 0, 0.0},
  };
  // Nodes run from 0 to capacity - 1, and the sequence uses numbers up to 23.
  IndexedHeap* heap = ops.create(&settings, 24);
  int step = 0;
  for (const Op& op : sequence) {
    if (op.kind == 0) ops.insert(heap, op.node, op.key);
    if (op.kind == 1) ops.decrease_key(heap, op.node, op.key);
    if (op.kind == 2) {
      EXPECT_EQ(ops.pop_min(heap), op.node) << "step " << step;
    }
    ++step;
  }
  EXPECT_EQ(ops.size(heap), 0);
  // The count runs across inserts, decreases and pops until the heap is cleared. It pins the work
  // done as well as the order, so a change to the sifting can fail here even when the same nodes
  // are popped.
  EXPECT_EQ(ops.comparisons(heap), 160);
  ops.clear(heap);
  EXPECT_EQ(ops.comparisons(heap), 0);
  ops.destroy(heap);
}

TEST_F(IndexedHeapTest, RandomTrafficPopsTheSameKeysAsAReferenceHeap) {
  constexpr int32_t kNodes = 500;
  IndexedHeap* heap = ops.create(&settings, kNodes);
  std::mt19937 random(11);
  std::multiset<double> reference;
  std::vector<double> key(kNodes);
  std::vector<bool> inside(kNodes, false);
  for (int step = 0; step < 20000; ++step) {
    const int32_t node = static_cast<int32_t>(random() % kNodes);
    const int choice = static_cast<int>(random() % 3);
    if (!inside[node] && choice != 2) {
      // Keys are multiples of 1/8 and the deltas below multiples of 1/4, so each subtraction is
      // exact. The heap's own result after decrease_by therefore equals key[node] to the last bit,
      // as the later equality checks need.
      key[node] = static_cast<double>(random() % 1000) / 8.0;
      ops.insert(heap, node, key[node]);
      reference.insert(key[node]);
      inside[node] = true;
    } else if (inside[node] && choice == 1) {
      const double delta = static_cast<double>(random() % 80) / 4.0;
      // Erasing through the iterator removes one copy; erasing by value would drop all equal keys
      // and leave the reference too small.
      reference.erase(reference.find(key[node]));
      key[node] -= delta;
      reference.insert(key[node]);
      if (random() % 2 == 0) ops.decrease_by(heap, node, delta);
      else ops.decrease_key(heap, node, key[node]);
    } else if (!reference.empty()) {
      const int32_t popped = ops.pop_min(heap);
      ASSERT_TRUE(inside[popped]);
      // Keys are compared, not nodes, because the multiset cannot tell which of several equal
      // nodes should come first.
      ASSERT_EQ(key[popped], *reference.begin()) << "step " << step;
      reference.erase(reference.begin());
      inside[popped] = false;
    }
    ASSERT_EQ(ops.size(heap), static_cast<int32_t>(reference.size()));
  }
  expect_heap_order(heap);
  while (!reference.empty()) {
    ASSERT_EQ(key[ops.pop_min(heap)], *reference.begin());
    reference.erase(reference.begin());
  }
  ops.destroy(heap);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(IndexedHeapTest, MisuseIsAnAssertionAndChangesNothing) {
  IndexedHeap* heap = ops.create(&settings, 4);
  ops.insert(heap, 1, 3.0);
  ops.insert(heap, 2, 5.0);
  struct Case {
    const char* name;
    void (*misuse)(IndexedHeap* heap);
  };
  // Nodes 1 and 2 are in a heap of capacity 4, so 0 and 3 are valid but absent, while -1, 4 and 9
  // are out of range. Raising means going from 3.0 to 4.0. The lambdas capture nothing, so that
  // they convert to plain function pointers.
  const Case cases[] = {
      {"insert a node already in the heap", [](IndexedHeap* h) { IndexedHeapOps.insert(h, 2, 1.0); }},
      {"insert a node beyond the capacity", [](IndexedHeap* h) { IndexedHeapOps.insert(h, 4, 1.0); }},
      {"insert a negative node", [](IndexedHeap* h) { IndexedHeapOps.insert(h, -1, 1.0); }},
      {"decrease a node not in the heap", [](IndexedHeap* h) { IndexedHeapOps.decrease_key(h, 0, 1.0); }},
      {"decrease a node beyond the capacity", [](IndexedHeap* h) { IndexedHeapOps.decrease_key(h, 9, 1.0); }},
      {"raise a key", [](IndexedHeap* h) { IndexedHeapOps.decrease_key(h, 1, 4.0); }},
      {"decrease by a negative amount", [](IndexedHeap* h) { IndexedHeapOps.decrease_by(h, 1, -1.0); }},
      {"decrease a node not in the heap by", [](IndexedHeap* h) { IndexedHeapOps.decrease_by(h, 3, 1.0); }},
  };
  int64_t aborts = 0;
  for (const Case& c : cases) {
    c.misuse(heap);
    // Under this fixture an assertion is counted and control returns here, which is what lets the
    // unchanged heap be checked afterwards.
    EXPECT_EQ(host.aborts(), ++aborts) << c.name;
    EXPECT_EQ(ops.size(heap), 2) << c.name;
    EXPECT_EQ(key_of(heap, 1), 3.0) << c.name;
    EXPECT_EQ(key_of(heap, 2), 5.0) << c.name;
    expect_heap_order(heap);
  }
  // A popped node is no longer in the heap.
  EXPECT_EQ(ops.pop_min(heap), 1);
  ops.decrease_key(heap, 1, 0.0);
  EXPECT_EQ(host.aborts(), ++aborts);
  EXPECT_EQ(ops.pop_min(heap), 2);
  EXPECT_EQ(ops.pop_min(heap), -1) << "an empty heap";
  EXPECT_EQ(host.aborts(), ++aborts);
  // Eight cases, the decrease of a popped node and the pop of an empty heap make ten aborts, each
  // with one recorded text.
  expected_aborts = aborts;
  EXPECT_EQ(static_cast<int64_t>(handler.texts().size()), aborts);
  EXPECT_NE(handler.texts()[0].text.find("indexed_heap.cpp"), std::string::npos);
  ops.destroy(heap);
}

TEST_F(IndexedHeapTest, ClearEmptiesForReuse) {
  IndexedHeap* heap = ops.create(&settings, 3);
  ops.insert(heap, 0, 1.0);
  ops.insert(heap, 1, 0.5);
  // Clearing must also forget which nodes were inside. Otherwise inserting node 1 again would
  // count as a duplicate and raise an assertion, which the abort count at the end would show.
  ops.clear(heap);
  EXPECT_EQ(ops.size(heap), 0);
  EXPECT_EQ(ops.comparisons(heap), 0);
  ops.insert(heap, 1, 2.0);  // in the heap before clearing: a fresh insert now
  ops.insert(heap, 0, 3.0);
  EXPECT_EQ(ops.pop_min(heap), 1);
  EXPECT_EQ(ops.pop_min(heap), 0);
  ops.destroy(heap);
  EXPECT_EQ(host.aborts(), 0);
}

TEST_F(IndexedHeapTest, SurvivesEveryAllocationFailure) {
  const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
    IndexedHeap* heap = ops.create(&settings, 100);
    if (heap == nullptr) return kStatusOutOfMemory;
    ops.destroy(heap);
    return kStatusOk;
  });
  EXPECT_EQ(failures, 3);
  EXPECT_EQ(ops.create(&settings, -1), nullptr);
  // A capacity of zero is valid and gives a heap that accepts no node; only the negative one is
  // refused.
  IndexedHeap* empty = ops.create(&settings, 0);
  ASSERT_NE(empty, nullptr);
  ops.destroy(empty);
  EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
