// Balanced trees of the host's "ferqon" extension as the community steps use
// them: caller-owned nodes taken from a pool a block at a time (only a new
// key takes one), the tree destroyed before that pool goes, and walks in key
// order with the tree's lock held.
#pragma once

#include <cstdint>
#include <memory>

#include "host/ferqon.h"
#include "host/host_kernel.h"
#include "host/status.h"

struct FerqonTreeDestroy {
  void operator()(FerqonTree* tree) const { tree->destroy(tree); }
};
using FerqonTreeHolder = std::unique_ptr<FerqonTree, FerqonTreeDestroy>;

// Zeroed nodes from the pool, 1024 to a block.
template <typename Node>
class FerqonNodeBlocks {
 public:
  explicit FerqonNodeBlocks(HostPool* pool) : pool_(pool) {}

  // A zeroed node, or null when the pool has no memory.
  Node* take() {
    if (used_ == kNodesPerBlock) {
      block_ = static_cast<Node*>(host_pool_alloc(pool_, sizeof(Node) * kNodesPerBlock, true));
      if (block_ == nullptr) return nullptr;
      used_ = 0;
    }
    return &block_[used_++];
  }

 private:
  static constexpr int32_t kNodesPerBlock = 1024;
  HostPool* pool_;
  Node* block_ = nullptr;
  int32_t used_ = kNodesPerBlock;
};

// Visits the nodes in key order under the tree's lock: visit(k, node) for
// k = 0, 1, ...; a non-zero answer ends the walk with it.
template <typename Node, typename Visit>
int32_t FerqonNodes_Walk(FerqonTree* tree, Visit&& visit) {
  ferqon_lock_for_walk(tree);
  int32_t code = kStatusOk;
  int64_t k = 0;
  for (void* node = ferqon_first(tree); node != nullptr && code == kStatusOk; node = ferqon_successor(tree, node))
    code = visit(k++, *static_cast<const Node*>(node));
  ferqon_unlock(tree);
  return code;
}
