// The links of a problem grouped by the community that holds both ends: one
// 8-byte record per link (key, link index), sorted by key, so that each
// community's links form one run.
#pragma once

#include <cstdint>

struct HostPool;

struct CommunityLinkRecord {
  int32_t key;   // the community, or -1 for a link that is not grouped
  int32_t link;  // index into the problem's link arrays
};
static_assert(sizeof(CommunityLinkRecord) == 8);

class CommunityLinkRuns {
 public:
  // Records for `links` links from the pool: 0, 0x803fc002, or 0x803fc003
  // for more links than an int32 index reaches.
  int32_t allocate(HostPool* pool, int64_t links);

  // Keys every link whose ends both lie in a community that `wanted` picks
  // (community[from] == community[to] and wanted(k)), the rest -1, then sorts
  // by key with Array_Sort. Gives the longest run of one key (-1 aside).
  template <typename Wanted>
  int64_t group(const int32_t* from, const int32_t* to, const int32_t* community, Wanted&& wanted) {
    for (int64_t i = 0; i < links_; ++i) {
      const int32_t k = community[from[i]];
      records_[i] = {k == community[to[i]] && wanted(k) ? k : -1, static_cast<int32_t>(i)};
    }
    return sort_and_measure();
  }

  // Calls visit(key, first record, record count) for each run of one key, in
  // ascending key order; a non-zero answer ends the walk with it.
  template <typename Visit>
  int32_t for_each_run(Visit&& visit) const {
    int64_t start = 0;
    while (start < links_ && records_[start].key < 0) ++start;
    while (start < links_) {
      int64_t end = start + 1;
      while (end < links_ && records_[end].key == records_[start].key) ++end;
      const int32_t code = visit(records_[start].key, records_ + start, end - start);
      if (code != 0) return code;
      start = end;
    }
    return 0;
  }

 private:
  int64_t sort_and_measure();

  CommunityLinkRecord* records_ = nullptr;
  int64_t links_ = 0;
};
