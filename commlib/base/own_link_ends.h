// The ends of links that fall in one worker's node range, gathered a stretch
// at a time without a branch per end: links come in any order, and a branch
// on "is this end mine" is then mispredicted about as often as it is taken.
#pragma once

#include <algorithm>
#include <cstdint>

struct OwnLinkEnds {
  static constexpr int32_t kStretch = 1024;  // links per gathering: 16 KiB on the stack
  int32_t link[2 * kStretch];                // each end's link, in link order
  int32_t node[2 * kStretch];                // its node
  int32_t count = 0;
};

// The ends in [lo, hi) of links first to first + length - 1 (length at most
// kStretch): both ends of each link when `to` is given, else the from end.
inline void gatherOwnLinkEnds(const int32_t* from, const int32_t* to, int64_t first, int32_t length, int64_t lo,
                              int64_t hi, OwnLinkEnds* ends) {
  const auto width = static_cast<uint64_t>(hi - lo);
  int32_t count = 0;
  for (int32_t i = 0; i < length; ++i) {
    const int64_t k = first + i;
    const int32_t a = from[k];
    ends->link[count] = static_cast<int32_t>(k);
    ends->node[count] = a;
    count += static_cast<uint64_t>(a - lo) < width ? 1 : 0;
    if (to == nullptr) continue;
    const int32_t b = to[k];
    ends->link[count] = static_cast<int32_t>(k);
    ends->node[count] = b;
    count += static_cast<uint64_t>(b - lo) < width ? 1 : 0;
  }
  ends->count = count;
}

// visit(node, link) for every end in [lo, hi) of links first to end - 1, in
// link order (a link's from end before its to end). Nodes are taken as they
// stand: callers check them first.
template <typename Visit>
void forEachOwnLinkEnd(const int32_t* from, const int32_t* to, int64_t first, int64_t end, int64_t lo, int64_t hi,
                       Visit visit) {
  OwnLinkEnds ends;
  for (int64_t stretch = first; stretch < end; stretch += OwnLinkEnds::kStretch) {
    const auto length = static_cast<int32_t>(std::min<int64_t>(OwnLinkEnds::kStretch, end - stretch));
    gatherOwnLinkEnds(from, to, stretch, length, lo, hi, &ends);
    for (int32_t e = 0; e < ends.count; ++e) visit(ends.node[e], ends.link[e]);
  }
}
