/*
 * Sorts the keyed link records and scans them once, giving the longest run, by which a caller can
 * size buffers that serve every run.
 */
#include "community/reduce/community_link_runs.h"

#include <algorithm>

#include "community/state/compare_int.h"
#include "community/state/pool_array.h"
#include "core/util/array_sort.h"
#include "host/status.h"

int32_t CommunityLinkRuns::allocate(HostPool* pool, int64_t links) {
  if (links > INT32_MAX) return kStatusBadArgument;
  links_ = links;
  return pool_array(pool, links, false, &records_) ? kStatusOk : kStatusOutOfMemory;
}

int64_t CommunityLinkRuns::sort_and_measure() {
  Array_Sort(records_, links_, sizeof(CommunityLinkRecord), compareInt);
  int64_t longest = 0;
  for (int64_t start = 0; start < links_;) {
    int64_t end = start + 1;
    while (end < links_ && records_[end].key == records_[start].key) ++end;
    // Keys -1, -1, -1, 2, 2, 5 give 2, not 3; with no grouped link the result is 0.
    if (records_[start].key >= 0) longest = std::max(longest, end - start);
    start = end;
  }
  return longest;
}
