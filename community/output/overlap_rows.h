// The overlap rows of a run: for every node and every community its links
// reach, the share of the node's link weight that goes there. Rows are
// summed in a balanced tree of the host's "ferqon" extension keyed by
// (node, community), so a repeated pair costs a lookup.
#pragma once

#include <cstdint>
#include <optional>

#include "community/state/ferqon_nodes.h"
#include "host/host_extension_guard.h"

struct CommSolution;
struct HostPool;

// A tree node: the tree's two words, the key {node, community} and the summed weight.
struct OverlapRowNode {
  uintptr_t tree_words[2];
  int32_t node;
  int32_t community;
  double weight;
};
static_assert(sizeof(OverlapRowNode) == 32);
static_assert(offsetof(OverlapRowNode, node) == kFerqonKeyOffset);

class OverlapRows {
 public:
  // Tree nodes and the per-node row counts come from the work pool, which
  // outlives this record.
  OverlapRows(HostPool* work_pool, int32_t nodes) : work_pool_(work_pool), nodes_(nodes), blocks_(work_pool) {}

  // Loads "ferqon", creates the tree and a spare node: 0 or 0x803fc002.
  int32_t open();
  // Adds w to the row (node, community): 0 or 0x803fc002.
  int32_t add(int32_t node, int32_t community, double w);
  // The rows into the solution's level pool, by node ascending, each node's
  // weights divided by their sum (0 where they sum to 0): 0, 0x803fc002, or
  // 0x803fc003 for more rows than an int32 counts.
  int32_t write(CommSolution* solution);

 private:
  HostPool* work_pool_;
  int32_t nodes_;
  FerqonNodeBlocks<OverlapRowNode> blocks_;
  std::optional<HostExtensionGuard> ferqon_;
  FerqonTreeHolder tree_;  // destroyed before the extension goes
  OverlapRowNode* spare_ = nullptr;
  int32_t* node_rows_ = nullptr;  // rows per node
  int64_t rows_ = 0;
};
