/*
 * Rewrites one run of link records as a small link list of its own: each record names a link of
 * the larger problem, both its ends are numbered through the shared numbering, and the results go
 * to the record's own position in the lists.
 */
#include "community/reduce/run_lists.h"

#include "host/status.h"

int32_t RunLists_Fill(const ProblemLinks& links, const CommunityLinkRecord* records, int64_t count,
                      LocalNumbering* numbering, int32_t* local_of, const int32_t* top_numbers, RunLists* lists) {
  for (int64_t r = 0; r < count; ++r) {
    const int32_t link = records[r].link;
    const int32_t ends[2] = {links.from[link], links.to[link]};
    for (int32_t node : ends) {
      bool is_new = false;
      const int32_t code = numbering->number(node, local_of, &is_new);
      if (code != kStatusOk) return code;
      // Later links at the same node reuse its local number, so its top-level number is stored
      // just once.
      if (is_new && lists->top_of_local != nullptr)
        lists->top_of_local[local_of[node]] = top_numbers != nullptr ? top_numbers[node] : node;
    }
    lists->from[r] = local_of[ends[0]];
    lists->to[r] = local_of[ends[1]];
    if (lists->weights != nullptr) lists->weights[r] = links.weights != nullptr ? links.weights[link] : 1.0;
  }
  return kStatusOk;
}
