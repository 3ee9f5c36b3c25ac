/*
 * Merges small communities when the adjacency is spread over captains. Each captain sums its links
 * from small communities to others in a tree and lists them in key order; the general gathers the
 * lists, sums pairs that several captains reported, builds a row-indexed graph and runs the merge
 * on it. The new community count and labels are then broadcast. Every process must make the same
 * exchange calls in the same order, so a failure is first agreed on or announced through a verdict
 * or a count of -1, and only then returned.
 */
#include "commlib/merge/grid_second_phase.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/merge/entry_blocks.h"
#include "commlib/merge/merge_small_comms.h"
#include "community/state/pool_array.h"
#include "core/util/quick_sort_scheme.h"
#include "host/ferqon.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// A pair of communities in a captain's tree; the pair is the key. The
// summed weight travels with the number of adjacency entries it sums.
struct PairEntry {
  FerqonNodeHead head;
  int32_t from;
  int32_t to;
  double weight;
  double entries;
};
// The tree finds its key at a fixed place in the node, so from and to must stay there, side by
// side; moving either field would break the lookups.
static_assert(offsetof(PairEntry, from) == kFerqonKeyOffset);
static_assert(offsetof(PairEntry, to) == 20);
static_assert(offsetof(PairEntry, weight) == 24);
static_assert(sizeof(PairEntry) == 40);

// Four parallel arrays: index e in each describes the same pair.
struct PairLinks {
  int32_t* from = nullptr;
  int32_t* to = nullptr;
  double* weight = nullptr;
  double* entries = nullptr;
  // At a captain, the distinct pairs it collected; at the general, all gathered links, which may
  // still repeat a pair.
  int32_t count = 0;
};

// The pairs' tree, filled from the captain's pages; false when an entry cannot be had.
bool fill_pairs(const CommApp* app, FerqonTree* tree, HostPool* pool, int64_t* count) {
  const int32_t* labels = app->labels;
  const int32_t* sizes = app->community_sizes;
  const int32_t small = app->options.small_community_size;
  EntryBlocks<PairEntry> blocks(pool);
  // One entry is always held ready, because the insert needs a node before it is known whether the
  // pair is new. A known pair leaves the spare unused for the next link, so nodes are consumed
  // only by new pairs.
  PairEntry* spare = blocks.next();
  bool ok = spare != nullptr;
  for (int32_t k = 0; k < app->thread_count && ok; ++k) {
    forEachNodeRecord(app->engine_state.page_lists[k], [&](const AdjacencyRecord& record) {
      const int32_t g = labels[record.node];
      // Only links that start in a small community are kept; the other end may be of any size. The
      // test of ok is repeated here because a return ends one record and not the page walk.
      if (!ok || sizes[g] > small) return;
      for (int32_t e = 0; e < record.count; ++e) {
        const int32_t h = labels[record.neighbours[e]];
        if (h == g) continue;
        spare->from = g;
        spare->to = h;
        auto* found = static_cast<PairEntry*>(ferqon_insert(tree, spare));
        // A different node means the pair is already in the tree. Links of weight 2 and 3 between
        // the same two communities end as one entry with weight 5 and entries 2.
        if (found != spare) {
          found->weight += record.weights[e];
          found->entries += 1.0;
          continue;
        }
        spare->weight = record.weights[e];
        spare->entries = 1.0;
        ++*count;
        // The old spare now belongs to the tree and must not be written as a new key again, so a
        // fresh one is taken at once.
        spare = blocks.next();
        if (spare == nullptr) {
          ok = false;
          return;
        }
      }
    });
  }
  return ok;
}

// The captain's pairs in key order, in arrays of the pool.
bool collect_pairs(const CommApp* app, HostPool* pool, PairLinks* links) {
  FerqonTree* tree = ferqon_create_tree(app->ferqon, 2);
  if (tree == nullptr) return false;
  int64_t count = 0;
  // The operands run from left to right, so count is read only after fill_pairs has finished it,
  // and the arrays get exactly that length.
  bool ok = fill_pairs(app, tree, pool, &count) && count <= std::numeric_limits<int32_t>::max() &&
            pool_array(pool, count, false, &links->from) && pool_array(pool, count, false, &links->to) &&
            pool_array(pool, count, false, &links->weight) && pool_array(pool, count, false, &links->entries);
  if (ok) {
    int32_t at = 0;
    ferqon_lock_for_walk(tree);
    for (void* node = ferqon_first(tree); node != nullptr; node = ferqon_successor(tree, node), ++at) {
      const auto* entry = static_cast<const PairEntry*>(node);
      links->from[at] = entry->from;
      links->to[at] = entry->to;
      links->weight[at] = entry->weight;
      links->entries[at] = entry->entries;
    }
    ferqon_unlock(tree);
    links->count = at;
  }
  // The tree goes while the pool that holds its nodes still stands. The copied arrays lie in the
  // same pool and stay valid for the gathers.
  tree->destroy(tree);
  return ok;
}

// The four link arrays, each by its own gather at the counts.
int32_t gather_links(bool general, PairLinks* links, const int32_t* counts, const int32_t* displacements) {
  // Captains and general must run the four gathers in this same order. Counts and displacements
  // are in elements and not bytes, so one set serves the int32 and the double arrays alike.
  const int32_t count = links->count;
  int32_t code = grid_gather_counts_at_general(general, links->from, count, links->from, counts, displacements);
  if (code == kStatusOk)
    code = grid_gather_counts_at_general(general, links->to, count, links->to, counts, displacements);
  if (code == kStatusOk)
    code = grid_gather_counts_at_general(general, links->weight, count, links->weight, counts, displacements);
  if (code == kStatusOk)
    code = grid_gather_counts_at_general(general, links->entries, count, links->entries, counts, displacements);
  return code;
}

// Gathered links ordered by (from, to), the weight and entries moving with their pair.
class PairOrder {
 public:
  explicit PairOrder(PairLinks* links) : l_(links) {}
  int32_t compare(int64_t a, int64_t b) const {
    // Comparing instead of subtracting keeps the order right for any int32 values, even where a
    // difference would overflow.
    if (l_->from[a] != l_->from[b]) return l_->from[a] < l_->from[b] ? -1 : 1;
    return (l_->to[a] > l_->to[b]) - (l_->to[a] < l_->to[b]);
  }
  void swap(int64_t a, int64_t b) const {
    std::swap(l_->from[a], l_->from[b]);
    std::swap(l_->to[a], l_->to[b]);
    std::swap(l_->weight[a], l_->weight[b]);
    std::swap(l_->entries[a], l_->entries[b]);
  }

 private:
  PairLinks* l_;
};

// Sorts the gathered links and keeps one per pair with the summed weight and entries; their number.
int32_t sum_pairs(PairLinks* links) {
  // Sorting brings equal pairs from different captains next to each other. (1,2) with weight 3,
  // (1,2) with 4 and (1,5) with 1 become (1,2) with 7 and (1,5) with 1, and the answer is 2.
  // Writing in place works because kept never passes e.
  quickSortScheme(PairOrder(links), links->count);
  int32_t kept = 0;
  for (int32_t e = 0; e < links->count; ++e) {
    if (kept > 0 && links->from[kept - 1] == links->from[e] && links->to[kept - 1] == links->to[e]) {
      links->weight[kept - 1] += links->weight[e];
      links->entries[kept - 1] += links->entries[e];
      continue;
    }
    links->from[kept] = links->from[e];
    links->to[kept] = links->to[e];
    links->weight[kept] = links->weight[e];
    links->entries[kept] = links->entries[e];
    ++kept;
  }
  return kept;
}

// The rows of the small-community graph over the distinct, sorted pairs.
bool build_rows(HostPool* pool, int32_t communities, const PairLinks& links, int32_t distinct,
                SmallCommunityGraph* graph) {
  int32_t* starts = nullptr;
  if (!pool_array(pool, int64_t{communities} + 1, false, &starts)) return false;
  // Marks every row as empty first; the rows still at -1 after the loop are left to
  // closeEmptyRows. For four communities and first ends 0, 0, 2 the array becomes 0, -1, 2, 3, 3.
  std::fill(starts, starts + communities + 1, -1);
  for (int32_t e = 0; e < distinct; ++e)
    if (e == 0 || links.from[e] != links.from[e - 1]) starts[links.from[e]] = e;
  // Ends the last filled row. The index is at most communities, which the extra element covers.
  if (distinct > 0) starts[links.from[distinct - 1] + 1] = distinct;
  starts[communities] = distinct;
  *graph = SmallCommunityGraph{starts, links.to, links.weight, links.entries, closeEmptyRows(starts, communities)};
  return true;
}

// Every process says whether it has what it needs before the first
// exchange; one that has not stops them all with 0x803fc002.
int32_t agree(int32_t* short_of_memory, LinksVerdict* verdict) {
  // The sum replaces the caller's own flag, so every process sees the same number and takes the
  // same branch below.
  const int32_t code = grid_all_sum(short_of_memory);
  if (code != kStatusOk) return code;
  if (*short_of_memory == 0) return kStatusOk;
  grid_note_agreed_failure();
  *verdict = LinksVerdict::failed;
  return kStatusOutOfMemory;
}

// Run before the graph is built, because build_rows uses the first ends as indices into its row
// array.
bool names_communities(const PairLinks& links, int32_t communities) {
  for (int32_t e = 0; e < links.count; ++e)
    if (links.from[e] < 0 || links.from[e] >= communities || links.to[e] < 0 || links.to[e] >= communities)
      return false;
  return true;
}

}  // namespace

// The captain's half of the exchange; each call here has its counterpart in generalGetCommLinks.
// The verdict tells gridSecondPhase how far the processes still agree: untold means an exchange
// broke, failed means all of them know.
int32_t captainGetCommLinks(CommApp* app, LinksVerdict* verdict) {
  *verdict = LinksVerdict::untold;
  if (!grid_bound()) return kStatusBadArgument;
  HostPoolGuard pool("captainGetCommLinks");
  PairLinks links;
  // If the pool could not be made, collect_pairs is skipped and the flag says so, but the captain
  // still takes part in the agreement.
  int32_t short_of_memory = pool && collect_pairs(app, pool.get(), &links) ? 0 : 1;
  int32_t code = agree(&short_of_memory, verdict);
  if (code == kStatusOk) code = grid_gather_at_general(false, links.count, nullptr);
  int32_t told = static_cast<int32_t>(LinksVerdict::failed);
  if (code == kStatusOk) code = grid_broadcast(&told);
  if (code != kStatusOk || *verdict == LinksVerdict::failed) return code;
  *verdict = told == 1 ? LinksVerdict::gathered : told == 0 ? LinksVerdict::nothing : LinksVerdict::failed;
  if (*verdict == LinksVerdict::failed) {
    grid_note_agreed_failure();
    // The broadcast word carries no reason, so a captain reports lack of memory even where the
    // general refused a count.
    return kStatusOutOfMemory;
  }
  if (*verdict == LinksVerdict::nothing) return kStatusOk;
  code = gather_links(false, &links, nullptr, nullptr);
  // A failed exchange leaves this process out of step with the others.
  if (code != kStatusOk) *verdict = LinksVerdict::untold;
  return code;
}

int32_t generalGetCommLinks(CommApp* app, int32_t role, CommEngineInterface* record, LinksVerdict* verdict) {
  *verdict = LinksVerdict::untold;
  if (!grid_bound()) return kStatusBadArgument;
  // The general is a rank of the gather too and contributes a count of 0.
  const int32_t ranks = app->general_rank + 1;
  HostPoolGuard pool("generalGetCommLinks");
  int32_t* counts = nullptr;
  int32_t* displacements = nullptr;
  int32_t failed = pool && pool_array(pool.get(), ranks, false, &counts) &&
                           pool_array(pool.get(), ranks, false, &displacements)
                       ? 0
                       : 1;
  int32_t code = agree(&failed, verdict);
  if (code != kStatusOk || *verdict == LinksVerdict::failed) return code;
  code = grid_gather_at_general(true, 0, counts);
  if (code != kStatusOk) return code;
  // A captain's count is not trusted to be a count.
  bool refused = false;
  int64_t total = 0;
  for (int32_t r = 0; r < ranks; ++r) {
    // A negative count is remembered and then taken as 0, so the sums stay meaningful until the
    // verdict can be broadcast. Leaving the loop early with an error would keep the captains
    // waiting for that word.
    refused = refused || counts[r] < 0;
    counts[r] = std::max(counts[r], 0);
    // Counts 3, 0, 2 give displacements 0, 3, 3 and a total of 5. The cap takes effect only when
    // the total is too large, and then no links are gathered.
    displacements[r] = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    total += counts[r];
  }
  // The gathers count in int32 elements.
  bool short_of_memory = total > std::numeric_limits<int32_t>::max();
  PairLinks links;
  links.count = short_of_memory ? 0 : static_cast<int32_t>(total);
  // A total already found too large skips the allocations.
  short_of_memory = short_of_memory || !pool_array(pool.get(), total, false, &links.from) ||
                    !pool_array(pool.get(), total, false, &links.to) ||
                    !pool_array(pool.get(), total, false, &links.weight) ||
                    !pool_array(pool.get(), total, false, &links.entries);
  const LinksVerdict told = refused || short_of_memory ? LinksVerdict::failed
                            : total == 0   ? LinksVerdict::nothing
                                           : LinksVerdict::gathered;
  // Captains compare this word with 1 and 0, so the enum's numeric values are part of the
  // exchange.
  int32_t word = static_cast<int32_t>(told);
  code = grid_broadcast(&word);
  if (code != kStatusOk) return code;
  *verdict = told;
  if (told == LinksVerdict::failed) {
    grid_note_agreed_failure();
    return refused ? kStatusBadArgument : kStatusOutOfMemory;
  }
  // No small community links to another: nothing merges.
  if (told == LinksVerdict::nothing) return kStatusOk;
  code = gather_links(true, &links, counts, displacements);
  if (code != kStatusOk) {
    *verdict = LinksVerdict::untold;
    return code;
  }
  // From here on the verdict stays gathered even on failure, which makes gridSecondPhase broadcast
  // the -1 that the captains are waiting for.
  if (!names_communities(links, app->community_count)) return kStatusBadArgument;
  // links.count keeps the gathered number; only the first distinct elements are meaningful
  // afterwards.
  const int32_t distinct = sum_pairs(&links);
  SmallCommunityGraph graph{};
  if (!build_rows(pool.get(), app->community_count, links, distinct, &graph)) return kStatusOutOfMemory;
  // The merge gets the run's own count and labels to update, which gridSecondPhase then sends to
  // the captains.
  return mergeSmallComms(record, role, app->options.debug_level, app->journal, pool.get(), app->current_resolution,
                         app->nodes, &app->community_count, graph, app->community_sizes, app->labels);
}

// Runs on every process. Captains learn the outcome of the merge only through the broadcasts at
// the end.
int32_t gridSecondPhase(CommApp* app) {
  if (!grid_bound()) return kStatusBadArgument;
  LinksVerdict verdict = LinksVerdict::untold;
  const int32_t code = app->role == kRoleGeneral ? generalGetCommLinks(app, app->role, app->engine, &verdict)
                                         : captainGetCommLinks(app, &verdict);
  // Stopped at the verdict, every process already knows; untold, the driver ends the grid.
  if (verdict == LinksVerdict::untold || verdict == LinksVerdict::failed) return code;
  // A failure after the verdict travels as a count of -1.
  int32_t count = code == kStatusOk ? app->community_count : -1;
  // Also reached when there was nothing to merge; the count and labels then go out unchanged.
  int32_t sent = grid_broadcast(&count);
  if (sent != kStatusOk) return sent;
  if (count < 0) {
    grid_note_agreed_failure();
    // A captain's own code is still good when the general's merge failed, so it answers with lack
    // of memory; the general returns its real code.
    return code != kStatusOk ? code : kStatusOutOfMemory;
  }
  // The count is stored only once it is known to be valid, and the labels follow in a second
  // broadcast, one for each node.
  app->community_count = count;
  return grid_broadcast(app->labels, app->nodes);
}
