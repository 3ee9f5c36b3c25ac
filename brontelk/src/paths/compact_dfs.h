// Depth-first traversal of every node over a compact adjacency, for the
// component searches that run one per call: the order of GraphDFS_Traverse
// (trees from the lowest-numbered white node, entries in adjacency order, a
// far end that is grey gives a back edge) without reading the graph's rows.
// The visitor's steps are inlined; each returns 0 to go on or a status that
// ends the traversal.
#pragma once

#include <algorithm>
#include <cstdint>

#include "brontelk/src/paths/path_distance.h"
#include "core/adjacency/compact_adjacency.h"
#include "host/host_block_guard.h"
#include "host/status.h"

// What a visitor may take part in; every step is optional.
struct CompactDfsVisitor {
  int32_t start(int32_t) { return kStatusOk; }
  int32_t discover(int32_t) { return kStatusOk; }
  int32_t finish(int32_t) { return kStatusOk; }
  // The entry e of node u leads to v.
  int32_t tree_edge(int64_t, int32_t, int32_t) { return kStatusOk; }
  int32_t back_edge(int64_t, int32_t, int32_t) { return kStatusOk; }
};

// Colours, resume positions and the node stack come from the pool and go
// back to it; 0, 0x803fc002 when they cannot be had, or a step's status.
template <typename Visitor>
int32_t CompactDfs_Traverse(const CompactAdjacency& adjacency, HostPool* pool, Visitor& visitor) {
  const int32_t n = adjacency.node_count();
  const size_t entries = static_cast<size_t>(std::max(n, 1));
  HostBlockGuard colour_block(pool, host_pool_alloc(pool, entries * sizeof(int32_t), true));
  HostBlockGuard resume_block(pool, host_pool_alloc(pool, entries * sizeof(int64_t), false));
  HostBlockGuard stack_block(pool, host_pool_alloc(pool, entries * sizeof(int32_t), false));
  if (!colour_block || !resume_block || !stack_block) return kStatusOutOfMemory;
  auto* colour = static_cast<int32_t*>(colour_block.get());
  auto* resume = static_cast<int64_t*>(resume_block.get());
  auto* stack = static_cast<int32_t*>(stack_block.get());
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();

  int32_t status = kStatusOk;
  auto fails = [&status](int32_t result) {
    status = result;
    return result != kStatusOk;
  };
  for (int32_t root = 0; root < n; ++root) {
    if (colour[root] != kColourWhite) continue;
    if (fails(visitor.start(root))) return status;
    colour[root] = kColourGrey;
    if (fails(visitor.discover(root))) return status;
    // A node is on the stack only while a child of it is being scanned, so n entries suffice.
    int32_t top = 0;
    int32_t x = root;
    int64_t e = offsets[root];
    for (;;) {
      if (e == offsets[x + 1]) {
        colour[x] = kColourBlack;
        if (fails(visitor.finish(x))) return status;
        if (top == 0) break;
        x = stack[--top];
        e = resume[x];
        continue;
      }
      const int32_t y = far[e];
      const int32_t seen = colour[y];
      if (seen == kColourWhite) {
        if (fails(visitor.tree_edge(e, x, y))) return status;
        resume[x] = e + 1;
        stack[top++] = x;
        colour[y] = kColourGrey;
        if (fails(visitor.discover(y))) return status;
        x = y;
        e = offsets[y];
        continue;
      }
      if (seen == kColourGrey && fails(visitor.back_edge(e, x, y))) return status;
      ++e;
    }
  }
  return kStatusOk;
}
