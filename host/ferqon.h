// The host's balanced-tree extension "ferqon": it keeps caller-owned nodes in
// key order. A node starts with two pointer-sized words that belong to the
// tree; its key (one or two int32 words) sits at byte 16 and the caller's
// payload after it. The tree never allocates, frees or reads the payload.
#pragma once

#include "host/extension.h"
#include "host/sync.h"

constexpr char16_t kFerqonName[] = u"ferqon";

constexpr int32_t kFerqonKeyOffset = 16;
constexpr int32_t kFerqonKeyTypeInt32 = 9;  // signed int32 words, compared first word first

struct FerqonTreeSpec {
  int32_t key_words;   // 1 or 2 int32 compared as one key
  int32_t key_offset;  // kFerqonKeyOffset
  int32_t key_type;    // kFerqonKeyTypeInt32
  int32_t one;         // 1
  void* operations;    // none
};
static_assert(sizeof(FerqonTreeSpec) == 24);
static_assert(offsetof(FerqonTreeSpec, operations) == 16);

// The tree's two words at the head of every node.
struct FerqonNodeHead {
  uintptr_t words[2];
};
static_assert(sizeof(FerqonNodeHead) == kFerqonKeyOffset);

// When this bit of a node's second word is set, that word with its two low
// bits cleared is the next node in key order (null after the last).
constexpr uintptr_t kFerqonThreadedSuccessor = 2;
constexpr uintptr_t kFerqonWordFlags = 3;

struct FerqonTree;

using FerqonTreeDestroyFn = int32_t (*)(FerqonTree* tree);
// The node itself when its key was new (now linked), else the node holding the equal key.
using FerqonTreeInsertFn = void* (*)(void** root_field, void* node);
using FerqonTreeFirstFn = void* (*)(void** root_field);
using FerqonTreeNextFn = void* (*)(void* node);
using FerqonTreeInsertAtFn = void* (*)(FerqonTree* tree, void** root, void* node, void* user_value);
using FerqonTreeFirstAtFn = void* (*)(FerqonTree* tree, void** root);

struct FerqonTree {
  HostSlot slot0;
  HostSlot slot1;
  FerqonTreeDestroyFn destroy;  // 2
  void* root;                   // word 3: the tree's own root
  HostSlot slot4;
  HostLock* lock;               // word 5: held over walks of the own root; may be null
  FerqonTreeInsertFn insert;    // 6
  HostSlot slots7_9[3];
  FerqonTreeFirstFn first;      // 10
  HostSlot slot11;
  FerqonTreeNextFn next;        // 12
  HostSlot slot13;
  FerqonTreeInsertAtFn insert_at;  // 14: under a caller-held root, which starts as null
  HostSlot slots15_17[3];
  FerqonTreeFirstAtFn first_at;    // 18
};
static_assert(offsetof(FerqonTree, destroy) == host_slot_offset(2));
static_assert(offsetof(FerqonTree, root) == host_slot_offset(3));
static_assert(offsetof(FerqonTree, lock) == host_slot_offset(5));
static_assert(offsetof(FerqonTree, insert) == host_slot_offset(6));
static_assert(offsetof(FerqonTree, first) == host_slot_offset(10));
static_assert(offsetof(FerqonTree, next) == host_slot_offset(12));
static_assert(offsetof(FerqonTree, insert_at) == host_slot_offset(14));
static_assert(offsetof(FerqonTree, first_at) == host_slot_offset(18));

struct FerqonExtension;
// A new empty tree, or null.
using FerqonCreateTreeFn = FerqonTree* (*)(FerqonExtension* extension, const FerqonTreeSpec* spec, int64_t zero1,
                                           int64_t zero2);

struct FerqonExtension {
  HostExtension head;                // 0 to 6
  HostSlot slots7_8[2];
  FerqonCreateTreeFn create_tree;    // 9
};
static_assert(offsetof(FerqonExtension, head) == 0);
static_assert(offsetof(FerqonExtension, create_tree) == host_slot_offset(9));

inline FerqonExtension* ferqon_of(HostExtension* extension) { return reinterpret_cast<FerqonExtension*>(extension); }

inline FerqonTree* ferqon_create_tree(HostExtension* extension, int32_t key_words) {
  const FerqonTreeSpec spec{key_words, kFerqonKeyOffset, kFerqonKeyTypeInt32, 1, nullptr};
  FerqonExtension* ferqon = ferqon_of(extension);
  return ferqon->create_tree(ferqon, &spec, 0, 0);
}

inline void* ferqon_insert(FerqonTree* tree, void* node) { return tree->insert(&tree->root, node); }
inline void* ferqon_first(FerqonTree* tree) { return tree->first(&tree->root); }

// The next node in key order: the threaded successor when the node holds one,
// else the tree's own answer.
inline void* ferqon_successor(FerqonTree* tree, void* node) {
  const uintptr_t second = static_cast<FerqonNodeHead*>(node)->words[1];
  if ((second & kFerqonThreadedSuccessor) != 0) return reinterpret_cast<void*>(second & ~kFerqonWordFlags);
  return tree->next(node);
}

// A walk over the tree's own root holds its lock, when it has one.
inline void ferqon_lock_for_walk(FerqonTree* tree) {
  if (tree->lock != nullptr) tree->lock->acquire(tree->lock, 0, 1);
}
// Clearing caller-held roots before the tree goes holds the lock exclusively.
inline void ferqon_lock_for_clear(FerqonTree* tree) {
  if (tree->lock != nullptr) tree->lock->acquire(tree->lock, 1, 1);
}
inline void ferqon_unlock(FerqonTree* tree) {
  if (tree->lock != nullptr) tree->lock->release(tree->lock);
}
