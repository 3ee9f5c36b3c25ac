/*
 * Keeps a balanced search tree inside the nodes themselves, with no allocation and no parent
 * links. An insertion records its way down in a local path, links the node, then climbs that path
 * to update balances and rotate at most once. A node without a right child stores its in-order
 * successor in that place, marked by a flag, and the rotations maintain these threads so that
 * stepping to the next node needs no stack.
 */
#include "testhost/extensions/trees/threaded_avl.h"

#include <cstring>

namespace testhost {

namespace {

constexpr uintptr_t kFlags = 3;
constexpr int kKeyOffset = 16;
// An AVL tree of height 128 would need more nodes than any address space holds.
constexpr int kMaxDepth = 128;

struct Head {
  uintptr_t left_word;   // left child | balance code
  uintptr_t right_word;  // right child, or successor | thread flag
};

Head* head(void* node) { return static_cast<Head*>(node); }

void* left(void* node) { return reinterpret_cast<void*>(head(node)->left_word & ~kFlags); }
void set_left(void* node, void* child) {
  head(node)->left_word = reinterpret_cast<uintptr_t>(child) | (head(node)->left_word & kFlags);
}

// Flag bits mark a successor link, so right_child, which does not mask them, is valid only when
// this is true. For the same reason a thread flag must have a bit of kFlags set.
bool has_right_child(void* node) { return (head(node)->right_word & kFlags) == 0; }
void* right_child(void* node) { return reinterpret_cast<void*>(head(node)->right_word); }
void set_right_child(void* node, void* child) { head(node)->right_word = reinterpret_cast<uintptr_t>(child); }
void set_thread(void* node, void* successor, uintptr_t flag) {
  head(node)->right_word = reinterpret_cast<uintptr_t>(successor) | flag;
}

// Balance -1 (left deeper), 0 or +1, coded 1, 0 and 2 in the low bits of the left word.
int balance(void* node) {
  const uintptr_t code = head(node)->left_word & kFlags;
  return code == 1 ? -1 : code == 2 ? 1 : 0;
}
void set_balance(void* node, int value) {
  const uintptr_t code = value < 0 ? 1 : value > 0 ? 2 : 0;
  head(node)->left_word = (head(node)->left_word & ~kFlags) | code;
}

// Words compare as signed 32-bit values, the first deciding before the second: (1, 9) comes before
// (2, 0).
int compare(const void* a, const void* b, AvlKeys keys) {
  for (int32_t w = 0; w < keys.words; ++w) {
    int32_t x, y;
    std::memcpy(&x, static_cast<const char*>(a) + kKeyOffset + 4 * w, sizeof x);
    std::memcpy(&y, static_cast<const char*>(b) + kKeyOffset + 4 * w, sizeof y);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// n's right subtree is two deeper than its left; gives the subtree's new root.
void* fix_right_heavy(void* n, uintptr_t flag) {
  void* c = right_child(n);
  // After an insertion c always leans one way here: right for a single rotation, left for a double
  // one, so g below exists. Keys 1, 2, 3 take the first path; 1, 3, 2 take the second and bring 2
  // up.
  if (balance(c) > 0) {
    void* cl = left(c);
    // If c has no left child, c itself is n's successor, so n gets a thread to it.
    if (cl != nullptr) set_right_child(n, cl); else set_thread(n, c, flag);
    set_left(c, n);
    set_balance(n, 0);
    set_balance(c, 0);
    return c;
  }
  void* g = left(c);
  const int bg = balance(g);
  // This must read g's right word before the next line replaces it with c.
  set_left(c, has_right_child(g) ? right_child(g) : nullptr);
  set_right_child(g, c);
  void* gl = left(g);
  if (gl != nullptr) set_right_child(n, gl); else set_thread(n, g, flag);
  set_left(g, n);
  // g's left subtree went to n and its right one to c. If g leaned right, n got the shallower one
  // and now leans left; if g leaned left, c leans right.
  set_balance(n, bg > 0 ? -1 : 0);
  set_balance(c, bg < 0 ? 1 : 0);
  set_balance(g, 0);
  return g;
}

// n's left subtree is two deeper than its right; gives the subtree's new root.
void* fix_left_heavy(void* n, uintptr_t flag) {
  void* c = left(n);
  if (balance(c) < 0) {
    // A c without a right child holds a thread there, which must not become n's left child.
    set_left(n, has_right_child(c) ? right_child(c) : nullptr);
    set_right_child(c, n);
    set_balance(n, 0);
    set_balance(c, 0);
    return c;
  }
  void* g = right_child(c);
  const int bg = balance(g);
  void* gl = left(g);
  if (gl != nullptr) set_right_child(c, gl); else set_thread(c, g, flag);
  set_left(g, c);
  set_left(n, has_right_child(g) ? right_child(g) : nullptr);
  set_right_child(g, n);
  set_balance(c, bg > 0 ? -1 : 0);
  set_balance(n, bg < 0 ? 1 : 0);
  set_balance(g, 0);
  return g;
}

}  // namespace

void* avl_insert(void** root, void* node, AvlKeys keys, uintptr_t thread_flag) {
  if (*root == nullptr) {
    head(node)->left_word = 0;
    set_thread(node, nullptr, thread_flag);
    *root = node;
    return node;
  }
  void* path[kMaxDepth];
  bool went_right[kMaxDepth];
  int depth = 0;
  void* at = *root;
  for (;;) {
    const int order = compare(node, at, keys);
    // Nothing has been written yet, so on an equal key both the tree and the new node are
    // unchanged.
    if (order == 0) return at;
    path[depth] = at;
    went_right[depth] = order > 0;
    ++depth;
    if (order < 0) {
      if (left(at) == nullptr) break;
      at = left(at);
    } else {
      if (!has_right_child(at)) break;
      at = right_child(at);
    }
  }
  head(node)->left_word = 0;
  if (went_right[depth - 1]) {
    // The flag is copied along with the link, and this must happen before set_right_child
    // overwrites the parent's word.
    head(node)->right_word = head(at)->right_word;  // inherits the parent's successor
    set_right_child(at, node);
  } else {
    set_thread(node, at, thread_flag);
    set_left(at, node);
  }
  // Climbs while subtrees grow taller. A sum of 0 means the shorter side caught up, so the height
  // is unchanged and the climb ends; 1 or -1 means one level taller, so the parent is next; 2 or
  // -2 is rotated back to the old height, which also ends it. Adding 3 to 1, 2 gives node 2 a
  // balance of 1, then node 1 a sum of 2, and 2 becomes the root.
  for (int i = depth - 1; i >= 0; --i) {
    void* n = path[i];
    const int grown = balance(n) + (went_right[i] ? 1 : -1);
    if (grown == 0) {
      set_balance(n, 0);
      break;
    }
    if (grown == 1 || grown == -1) {
      set_balance(n, grown);
      continue;
    }
    void* top = grown > 0 ? fix_right_heavy(n, thread_flag) : fix_left_heavy(n, thread_flag);
    if (i == 0) *root = top;
    else if (went_right[i - 1]) set_right_child(path[i - 1], top);
    else set_left(path[i - 1], top);
    break;
  }
  return node;
}

void* avl_first(void* root) {
  if (root == nullptr) return nullptr;
  while (left(root) != nullptr) root = left(root);
  return root;
}

void* avl_next(void* node) {
  const uintptr_t right = head(node)->right_word;
  // The last node's thread is null apart from its flag, so masking it ends a walk with null.
  if ((right & kFlags) != 0) return reinterpret_cast<void*>(right & ~kFlags);
  return avl_first(reinterpret_cast<void*>(right));
}

}  // namespace testhost
