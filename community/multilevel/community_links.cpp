/*
 * Walks the links once to count them and again to fill arrays of exactly that size. Both walks go
 * through each_link, so they select the same links. The solution's entries for the level are set
 * after the second walk has succeeded, so a failure leaves them and the total as they were.
 */
#include "community/multilevel/community_links.h"

#include <limits>

#include "community/multilevel/problem_items.h"
#include "community/state/pool_array.h"

namespace {

// Visits each link {u, v, weight} with u < v in order.
template <typename Visit>
int32_t each_link(const CommApp* app, Visit&& visit) {
  return ProblemItems_Walk(app, false, [&](int32_t node, const auto& items) {
    // The strict comparison also drops a node's link to itself.
    for (int32_t k = 0; k < items.size(); ++k)
      if (items.neighbour(k) > node) visit(node, items.neighbour(k), items.weight(k));
    return kStatusOk;
  });
}

}  // namespace

int32_t CommunityLinks_Write(const CommApp* app, CommSolution* solution, int32_t level) {
  int64_t count = 0;
  int32_t code = each_link(app, [&](int32_t, int32_t, double) { ++count; });
  if (code != kStatusOk) return code;
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  // Tested in 64 bits before anything is allocated: a total of 2147483000 plus 1000 new links
  // exceeds 2147483647 and is refused.
  if (count > kLargest || solution->community_link_total + count > kLargest) return kStatusBadArgument;
  int32_t* from = nullptr;
  int32_t* to = nullptr;
  double* weights = nullptr;
  if (!pool_array(solution->level_pool, count, false, &from) || !pool_array(solution->level_pool, count, false, &to) ||
      !pool_array(solution->level_pool, count, false, &weights))
    return kStatusOutOfMemory;
  int64_t k = 0;
  code = each_link(app, [&](int32_t u, int32_t v, double weight) {
    from[k] = u;
    to[k] = v;
    weights[k] = weight;
    ++k;
  });
  if (code != kStatusOk) return code;
  solution->community_link_counts[level] = static_cast<int32_t>(k);
  solution->community_link_total += static_cast<int32_t>(k);
  solution->community_link_from[level] = from;
  solution->community_link_to[level] = to;
  solution->community_link_weights[level] = weights;
  return kStatusOk;
}
