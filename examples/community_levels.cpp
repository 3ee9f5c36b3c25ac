/*
 * Finds the community of each node at one level of a solution, checking each number against its
 * level's count before using it.
 */
#include "examples/community_levels.h"

namespace {

constexpr int32_t kAlgorithmMultiLevel = 10;

}  // namespace

bool level_communities(const CommSolution& solution, int32_t algorithm, int32_t level,
                       std::vector<int32_t>* communities) {
  if (level < 0 || level >= solution.levels || solution.nodes < 0 || solution.community_numbers == nullptr ||
      solution.communities == nullptr)
    return false;
  // Level 2 of algorithm 10 looks up levels 0, 1 and 2 in turn, each result being the index into
  // the next; other algorithms read level 2 directly.
  const int32_t first = algorithm == kAlgorithmMultiLevel ? 0 : level;
  communities->assign(static_cast<size_t>(solution.nodes), 0);
  for (int32_t v = 0; v < solution.nodes; ++v) {
    int32_t k = v;
    for (int32_t l = first; l <= level; ++l) {
      const int32_t* numbers = solution.community_numbers[l];
      if (numbers == nullptr) return false;
      k = numbers[k];
      if (k < 0 || k >= solution.communities[l]) return false;
    }
    (*communities)[static_cast<size_t>(v)] = k;
  }
  return true;
}
