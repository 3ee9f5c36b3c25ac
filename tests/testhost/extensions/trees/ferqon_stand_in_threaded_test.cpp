// The stand-in balanced-tree extension: what the community code relies on
// (insert gives the new node or the holder of an equal key, walks in key
// order by either successor path, roots that never interfere) and the
// checks that keep callers honest.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "host/ferqon.h"
#include "host/host_kernel.h"
#include "tests/support/community_host_fixture.h"

namespace {

using Key = std::array<int32_t, 2>;

// A node as the community code lays them out: the tree's words, the key, a payload.
struct Node {
  // Must stay the first member: checked_height reads a node pointer directly as a pointer to its
  // head.
  FerqonNodeHead head;
  Key key;
  double payload;
};
// The tree finds the key by this offset alone, so a member added before the key would make it
// compare other bytes.
static_assert(offsetof(Node, key) == kFerqonKeyOffset);

class FerqonStandIn : public CommunityHostTest {
 protected:
  HostExtension* load() {
    HostExtension* extension = host_load_extension(kFerqonName, nullptr);
    EXPECT_NE(extension, nullptr);
    return extension;
  }
};

// Gives the key as the tree sees it. In a one-word tree {3, 9} and {3, -9} both become {3, 0}, so
// the reference map treats them as one key, as the tree must.
Key key_of(const void* node, int32_t key_words) {
  Key key = static_cast<const Node*>(node)->key;
  if (key_words == 1) key[1] = 0;
  return key;
}

// Takes the first node from the caller, so the same walk serves the tree's own root and roots kept
// outside it. It takes no lock; that is left to the caller.
std::vector<Key> walk(FerqonTree* tree, void* first, int32_t key_words) {
  std::vector<Key> keys;
  for (void* node = first; node != nullptr; node = ferqon_successor(tree, node)) keys.push_back(key_of(node, key_words));
  return keys;
}

// Height of a subtree, checking on the way the balance each node keeps in the
// low bits of its first word (1: left deeper, 2: right deeper).
int checked_height(const void* node, bool* balanced) {
  if (node == nullptr) return 0;
  const auto* head = static_cast<const FerqonNodeHead*>(node);
  // The low bits hold the balance, so they are masked off before the word is used as a pointer.
  const void* left = reinterpret_cast<const void*>(head->words[0] & ~kFerqonWordFlags);
  // A right word with any flag bit set is not a child link. It counts as an empty subtree and must
  // not be descended into.
  const void* right = (head->words[1] & kFerqonWordFlags) == 0 ? reinterpret_cast<const void*>(head->words[1]) : nullptr;
  const int left_height = checked_height(left, balanced);
  const int right_height = checked_height(right, balanced);
  // Works out the code from the measured heights, to be compared with the stored one: left 2 and
  // right 1 give 1, left 1 and right 2 give 2, equal heights give 0.
  const uintptr_t code = right_height > left_height ? 2 : left_height > right_height ? 1 : 0;
  // The flag is only ever lowered, so one bad node anywhere marks the whole tree. The caller has
  // to start it at true.
  if (std::abs(right_height - left_height) > 1 || (head->words[0] & kFerqonWordFlags) != code) *balanced = false;
  return 1 + std::max(left_height, right_height);
}

struct TreeCase {
  const char* name;
  int32_t key_words;
  std::vector<Key> keys;
};

// A fixed seed makes a failure repeatable. A small spread forces repeats: 3000 keys with a spread
// of 50 have at most 101 different first words.
std::vector<Key> random_keys(int count, int32_t spread, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int32_t> value(-spread, spread);
  std::vector<Key> keys;
  for (int i = 0; i < count; ++i) keys.push_back({value(generator), value(generator)});
  return keys;
}

const std::vector<TreeCase>& tree_cases() {
  static const std::vector<TreeCase> cases = {
      {"empty tree", 1, {}},
      {"repeated key", 1, {{5, 0}, {5, 0}, {-1, 0}, {5, 0}}},
      // The second word is payload in a one-word tree: it must not split keys.
      {"one word, negatives, second word ignored", 1,
       {{3, 9}, {-7, 1}, {0, 2}, {INT_MIN, 3}, {INT_MAX, 4}, {-1, 5}, {3, -9}, {INT_MIN, 6}}},
      {"two words, negatives", 2, {{1, -1}, {1, 2}, {-1, 5}, {1, -1}, {-1, -5}, {0, 0}, {-1, 5}, {INT_MIN, INT_MAX}}},
      {"one word, many repeats", 1, random_keys(3000, 50, 7)},
      {"two words, many repeats", 2, random_keys(3000, 20, 11)},
  };
  return cases;
}

TEST_F(FerqonStandIn, InsertGivesNewNodeOrHolderAndWalksInKeyOrderByEitherSuccessorPath) {
  HostExtension* extension = load();
  for (bool threaded : {true, false}) {
    // Set before the tree is created, so that each tree is filled and walked in a single mode.
    extensions.ferqon.set_threaded_successor(threaded);
    for (const TreeCase& c : tree_cases()) {
      SCOPED_TRACE(std::string(c.name) + (threaded ? ", threaded successors" : ", successor by call"));
      FerqonTree* tree = ferqon_create_tree(extension, c.key_words);
      ASSERT_NE(tree, nullptr);
      // Sized once and never grown, because the tree and the reference map both hold pointers to
      // its elements; a reallocation would leave them dangling.
      std::vector<Node> nodes(c.keys.size());
      std::map<Key, Node*> holders;
      for (size_t i = 0; i < c.keys.size(); ++i) {
        nodes[i].key = c.keys[i];
        nodes[i].payload = 1.0;
        const Key key = key_of(&nodes[i], c.key_words);
        void* answer = ferqon_insert(tree, &nodes[i]);
        // The reference model: emplace leaves an existing entry alone, so the first node with a
        // key stays its holder, which is the tree's rule too. For the keys 5, 5, -1, 5 the answers
        // are nodes 0, 0, 2 and 0.
        auto [held, is_new] = holders.emplace(key, &nodes[i]);
        ASSERT_EQ(answer, held->second) << "insert " << i;
        if (!is_new) {
          // Each repeat is added to the holder, as a caller merging equal keys would do. With 5,
          // 5, -1, 5 the holders end at 3.0 and 1.0, and their sum is the number of inserts.
          static_cast<Node*>(answer)->payload += 1.0;
          EXPECT_EQ(nodes[i].key, c.keys[i]) << "the unlinked node stays the caller's";
        }
      }
      std::vector<Key> expected;
      for (const auto& [key, node] : holders) expected.push_back(key);
      // Held for the whole walk and let go before destroy, since the lock goes with the tree.
      ferqon_lock_for_walk(tree);
      EXPECT_EQ(walk(tree, ferqon_first(tree), c.key_words), expected);
      ferqon_unlock(tree);
      double total = 0.0;
      for (const auto& [key, node] : holders) total += node->payload;
      EXPECT_EQ(total, static_cast<double>(c.keys.size())) << "payloads untouched by the tree";
      EXPECT_EQ(tree->destroy(tree), 0);
    }
  }
  host_release_extension(extension);
}

TEST_F(FerqonStandIn, CounterAfterAOneWordKeyCanBeRaisedWithoutHarm) {
  struct CounterNode {
    FerqonNodeHead head;
    int32_t label;
    // Lies where a two-word tree would keep its second key word. With one key word it takes no
    // part in the order, so it may change while the node is linked.
    int32_t members;
  };
  HostExtension* extension = load();
  FerqonTree* tree = ferqon_create_tree(extension, 1);
  const std::vector<int32_t> labels = {4, -2, 4, 9, -2, 4, 0};
  std::vector<CounterNode> nodes(labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    nodes[i].label = labels[i];
    nodes[i].members = 0;
    // The increment lands on the new node or on the holder, so no branch is needed. Label 4 comes
    // three times and its first node reaches 3; the nodes of its repeats stay at 0 and are not in
    // the walk.
    ++static_cast<CounterNode*>(ferqon_insert(tree, &nodes[i]))->members;
  }
  std::vector<std::pair<int32_t, int32_t>> walked;
  for (void* node = ferqon_first(tree); node != nullptr; node = ferqon_successor(tree, node))
    walked.emplace_back(static_cast<CounterNode*>(node)->label, static_cast<CounterNode*>(node)->members);
  EXPECT_EQ(walked, (std::vector<std::pair<int32_t, int32_t>>{{-2, 2}, {0, 1}, {4, 3}, {9, 1}}));
  tree->destroy(tree);
  host_release_extension(extension);
}

TEST_F(FerqonStandIn, StaysBalancedOnSortedAndShuffledInput) {
  HostExtension* extension = load();
  constexpr int kCount = 1 << 16;
  std::vector<int32_t> order(kCount);
  for (int i = 0; i < kCount; ++i) order[i] = i;
  for (bool shuffled : {false, true}) {
    // The sorted round comes first and the same array is then shuffled, so both rounds insert the
    // same 65536 keys.
    if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(3));
    FerqonTree* tree = ferqon_create_tree(extension, 1);
    std::vector<Node> nodes(kCount);
    for (int i = 0; i < kCount; ++i) {
      nodes[i].key = {order[i], 0};
      ferqon_insert(tree, &nodes[i]);
    }
    bool balanced = true;
    // The height limit of a balanced tree: 1.44 times log2(65538) is about 23.04, cut to 23.
    // Sorted input without rebalancing would give a chain 65536 deep.
    EXPECT_LE(checked_height(tree->root, &balanced), static_cast<int>(1.44 * std::log2(kCount + 2.0)));
    EXPECT_TRUE(balanced) << (shuffled ? "shuffled" : "sorted");
    EXPECT_EQ(walk(tree, ferqon_first(tree), 1).size(), static_cast<size_t>(kCount));
    tree->destroy(tree);
  }
  host_release_extension(extension);
}

TEST_F(FerqonStandIn, ThreadsInsertUnderTheirOwnRootsWithoutInterfering) {
  HostExtension* extension = load();
  FerqonTree* tree = ferqon_create_tree(extension, 2);
  constexpr int kThreads = 4;
  constexpr int kInserts = 5000;
  // Each thread writes only its own row of nodes, its own root and its own counter, so the inserts
  // take no lock. All three vectors have their full size before the first thread starts.
  std::vector<std::vector<Node>> nodes(kThreads, std::vector<Node>(kInserts));
  std::vector<void*> roots(kThreads, nullptr);
  std::vector<int64_t> new_keys(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads are running; the rest is
    // captured by reference and outlives them, as they are joined below.
    threads.emplace_back([&, t] {
      // Every thread inserts the same keys, each under its own root.
      for (int i = 0; i < kInserts; ++i) {
        // The first word runs from -350 to 349, so 5000 inserts give 700 new keys and 4300
        // repeats. The second word is the thread's number, so a node that strayed under another
        // root would show in the walk.
        nodes[t][i].key = {i % 700 - 350, t};
        if (tree->insert_at(tree, &roots[t], &nodes[t][i], &roots[t]) == &nodes[t][i]) ++new_keys[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(new_keys[t], 700);
    const std::vector<Key> keys = walk(tree, tree->first_at(tree, &roots[t]), 2);
    ASSERT_EQ(keys.size(), 700u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [t](const Key& k) { return k[1] == t; }));
  }
  EXPECT_EQ(tree->root, nullptr) << "the tree's own root stays apart from callers' roots";
  ferqon_lock_for_clear(tree);
  // Forgetting the roots is all the clearing there is: the nodes belong to the vectors, and
  // nothing has to be freed one by one.
  std::fill(roots.begin(), roots.end(), nullptr);
  ferqon_unlock(tree);
  tree->destroy(tree);
  host_release_extension(extension);
}

TEST_F(FerqonStandIn, TreeLockIsAHostLockThatGoesWithTheTree) {
  HostExtension* extension = load();
  FerqonTree* tree = ferqon_create_tree(extension, 1);
  ASSERT_NE(tree->lock, nullptr);
  EXPECT_EQ(host.live_objects(testhost::ObjectKind::lock), 1);
  tree->destroy(tree);
  EXPECT_EQ(host.live_objects(testhost::ObjectKind::lock), 0);

  // The setting is read for trees created after it, so it is changed between one tree's end and
  // the next one's creation.
  extensions.ferqon.set_tree_lock(false);
  tree = ferqon_create_tree(extension, 1);
  EXPECT_EQ(tree->lock, nullptr);
  tree->destroy(tree);

  extensions.ferqon.set_tree_lock(true);
  host.fail_creation_at(testhost::ObjectKind::lock, 1);
  EXPECT_EQ(ferqon_create_tree(extension, 1), nullptr) << "no lock, no tree";
  // Armed only after the lock case has run, so that each of the two null answers has its own
  // cause.
  extensions.ferqon.faults().fail_call_at(1, 0);
  EXPECT_EQ(ferqon_create_tree(extension, 1), nullptr) << "injected creation failure";
  host_release_extension(extension);
}

TEST_F(FerqonStandIn, RefusesDescriptionsAndArgumentsOtherThanAgreed) {
  struct SpecCase {
    const char* name;
    FerqonTreeSpec spec;
    int64_t zero1;
  };
  int operations = 0;
  // Each row departs from {1, 16, 9, 1, nullptr} with a zero argument in one place only, so an
  // accepted row points straight at the check that let it through.
  const SpecCase cases[] = {
      {"three key words", {3, 16, 9, 1, nullptr}, 0}, {"no key words", {0, 16, 9, 1, nullptr}, 0},
      {"key offset 8", {1, 8, 9, 1, nullptr}, 0},    {"key type 3", {1, 16, 3, 1, nullptr}, 0},
      {"fourth word 0", {1, 16, 9, 0, nullptr}, 0},  {"an operation table", {1, 16, 9, 1, &operations}, 0},
      {"non-zero argument", {1, 16, 9, 1, nullptr}, 5},
  };
  HostExtension* extension = load();
  FerqonExtension* ferqon = ferqon_of(extension);
  for (const SpecCase& c : cases) {
    EXPECT_EQ(ferqon->create_tree(ferqon, &c.spec, c.zero1, 0), nullptr) << c.name;
    ++expected_misuses;
  }
  // Two nodes of storage, so that a node shifted by 2 bytes still lies inside the array.
  Node misaligned_storage[2]{};
  FerqonTree* tree = ferqon_create_tree(extension, 1);
  EXPECT_EQ(ferqon_insert(tree, reinterpret_cast<char*>(&misaligned_storage[0]) + 2), nullptr);
  ++expected_misuses;
  tree->destroy(tree);
  EXPECT_EQ(ferqon_insert(tree, &misaligned_storage[1]), nullptr) << "insert into a destroyed tree";
  ++expected_misuses;
  host_release_extension(extension);
  // The pointer was taken from the extension before its release, so this call goes through a table
  // the caller no longer holds.
  EXPECT_EQ(ferqon->create_tree(ferqon, &cases[0].spec, 0, 0), nullptr) << "call through a released table";
  ++expected_misuses;
}

}  // namespace
