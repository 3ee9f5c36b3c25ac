// The unions of the component split, thinned by the node workers: every
// worker lists, in the order of a walk of its pages, the links whose two
// nodes carry one label, leaving out each link inside its own node range
// that joins nodes its earlier links already joined. A union of such a link
// changes nothing wherever it comes in the walk of all pages, so the unions
// of the lists, worker after worker, leave every set and every root as the
// unions of all links do.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

class UnionFind;
struct CommWorker;

// A block of a worker's list, from the worker's pool: this head, then room
// for kUnionBlockPairs pairs of node numbers (v, u).
struct UnionBlock {
  UnionBlock* next;
  int64_t count;  // pairs in this block
};
constexpr int64_t kUnionBlockPairs = 65536;

inline int32_t* UnionBlock_Pairs(UnionBlock* block) { return reinterpret_cast<int32_t*>(block + 1); }
inline const int32_t* UnionBlock_Pairs(const UnionBlock* block) {
  return reinterpret_cast<const int32_t*>(block + 1);
}

struct ComponentUnionsWork {
  UnionBlock** lists;  // one list per worker, null first
};

// Command 31 (pages): the worker's list; 0x803fc002 when its pool refuses a block.
int32_t collectComponentUnions(CommWorker* worker);

// The lists of this process's workers, freed with the holder.
class ComponentUnionLists {
 public:
  ComponentUnionLists(CommApp* app, HostPool* pool) : app_(app), pool_(pool) {}
  ~ComponentUnionLists();
  ComponentUnionLists(const ComponentUnionLists&) = delete;
  ComponentUnionLists& operator=(const ComponentUnionLists&) = delete;

  // Every worker lists its unions (command 31): 0, 0x803fc002 without the
  // list heads, or the first failure of a worker.
  int32_t collect();
  // Makes the unions of every list into sets, worker after worker; false
  // when the interrupt check asked to stop.
  bool unite(const UnionFind& sets) const;

 private:
  CommApp* app_;
  HostPool* pool_;
  ComponentUnionsWork work_{};
};
