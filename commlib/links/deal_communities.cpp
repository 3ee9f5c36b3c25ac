/*
 * Deals communities to captains greedily, the heaviest first, each to the captain with the least
 * load so far. Counts are copied and sorted together with their community numbers, then walked
 * from the largest down. A linked list keeps the captains in ascending load, so its head is the
 * next receiver.
 */
#include "commlib/links/deal_communities.h"

#include <utility>

#include "community/state/pool_array.h"
#include "core/util/quick_sort_scheme.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Community numbers sorted by their 64-bit internal counts.
class ByCount {
 public:
  ByCount(int64_t* counts, int32_t* communities) : counts_(counts), communities_(communities) {}
  // Two comparisons instead of a difference, which in 64 bits need not fit the int32 result.
  int32_t compare(int64_t a, int64_t b) const { return (counts_[a] > counts_[b]) - (counts_[a] < counts_[b]); }
  void swap(int64_t a, int64_t b) const {
    std::swap(counts_[a], counts_[b]);
    std::swap(communities_[a], communities_[b]);
  }

 private:
  int64_t* counts_;
  int32_t* communities_;
};

// The captains in ascending load, as a list through `next` (-1 ends it).
struct LoadList {
  int64_t* loads;
  int32_t* next;
  int32_t head;

  // The head took more load: it moves before the first captain whose load is
  // at least its own, or to the end.
  void settle() {
    const int32_t moved = head;
    const int32_t second = next[moved];
    // With loads 5, 3, 4 in list order 0, 1, 2, captain 0 moves behind captain 2 and captain 1
    // becomes the head.
    if (second < 0 || loads[second] >= loads[moved]) return;
    head = second;
    int32_t before = second;
    while (next[before] >= 0 && loads[next[before]] < loads[moved]) before = next[before];
    next[moved] = next[before];
    next[before] = moved;
  }
};

}  // namespace

int32_t dealCommunities(HostPool* pool, const int64_t* internal, int32_t communities, int32_t captains,
                        int32_t* owner, int64_t* loads) {
  int64_t* counts = nullptr;
  int32_t* order = nullptr;
  int32_t* next = nullptr;
  const bool made = pool_array(pool, communities, false, &counts) && pool_array(pool, communities, false, &order) &&
                    pool_array(pool, captains, false, &next);
  if (made) {
    for (int32_t g = 0; g < communities; ++g) {
      counts[g] = internal[g];
      order[g] = g;
    }
    quickSortScheme(ByCount(counts, order), communities);
    for (int32_t c = 0; c < captains; ++c) {
      loads[c] = 0;
      next[c] = c + 1 < captains ? c + 1 : -1;
    }
    LoadList list{loads, next, 0};
    // Counts 7, 5, 4 over two captains: 7 goes to captain 0, then 5 and 4 both to captain 1, for
    // loads 7 and 9.
    for (int32_t i = communities - 1; i >= 0; --i) {
      owner[order[i]] = list.head;
      loads[list.head] += counts[i];
      list.settle();
    }
  }
  for (void* block : {static_cast<void*>(counts), static_cast<void*>(order), static_cast<void*>(next)})
    if (block != nullptr) host_pool_free(pool, block);
  return made ? kStatusOk : kStatusOutOfMemory;
}
