// Keys that order a node's adjacency entries as Graph_AddLink orders them,
// for builders that place a whole list of links at once: the far node above,
// the link's list index inverted below, so that ascending keys give
// ascending far nodes and, among equal ones, the latest link first. Indexes
// up to INT32_MAX fit.
#pragma once

#include <cstdint>

inline uint64_t LinkKey_Make(int32_t far, int64_t index) {
  return static_cast<uint64_t>(static_cast<uint32_t>(far)) << 32 | (0xFFFFFFFFu - static_cast<uint32_t>(index));
}
inline int32_t LinkKey_Far(uint64_t key) { return static_cast<int32_t>(key >> 32); }
inline int64_t LinkKey_Index(uint64_t key) { return 0xFFFFFFFFu - static_cast<uint32_t>(key); }

// Calls run(first, end) for each run of a node's sorted keys that Graph_AddLink
// would keep as one link: without parallel links, every key naming the same
// far node (on types 0 and 2 the links between two nodes whichever way they
// run); with them, each key alone. A run's last key is its earliest link,
// the one kept; its first is the latest.
template <typename Run>
void LinkKeys_ForEachRun(const uint64_t* keys, int32_t count, bool parallel, Run run) {
  for (int32_t i = 0; i < count;) {
    int32_t end = i + 1;
    if (!parallel)
      while (end < count && LinkKey_Far(keys[end]) == LinkKey_Far(keys[i])) ++end;
    run(i, end);
    i = end;
  }
}
