// A right-threaded AVL tree over caller-owned nodes, using only the two words
// at the head of each node: the first holds the left child and, in its two low
// bits, the balance; the second holds the right child, or, flagged, the
// in-order successor (null after the last node).
#pragma once

#include <cstdint>

namespace testhost {

struct AvlKeys {
  int32_t words;  // 1 or 2 signed int32 at byte 16, compared first word first
};

// Flag of a successor link in the second word: the one callers may follow
// (bit value 2), or one only the tree itself reads (bit value 1).
constexpr uintptr_t kAvlVisibleThread = 2;
constexpr uintptr_t kAvlHiddenThread = 1;

// Links the node under *root and gives it back, or gives the node that holds
// an equal key and leaves the new one untouched. Nodes need 4-byte alignment.
void* avl_insert(void** root, void* node, AvlKeys keys, uintptr_t thread_flag);
void* avl_first(void* root);
// Next in key order, whichever flag the successor links carry.
void* avl_next(void* node);

}  // namespace testhost
