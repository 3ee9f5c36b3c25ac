/*
 * Gathers the summed links between communities and writes them into the solution. The trees are
 * set up, the pages of all workers are put into one flat list, and a thread command lets every
 * worker fill its tree from that list. The entries are then counted and copied into arrays from
 * the solution's own pool. The page list belongs to a pool that ends with this step, so the run
 * state's pointer to it is cleared before returning.
 */
#include "commlib/links/build_comm_link_trees.h"

#include <limits>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "commlib/links/comm_link_trees.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// Every worker's pages, worker after worker, into the run state.
int32_t list_pages(CommApp* app, HostPool* pool) {
  CommEngineState& s = app->engine_state;
  int64_t pages = 0;
  // Counted first, so that the list can be had in one piece of the right size.
  for (int32_t k = 0; k < app->thread_count; ++k) pages += s.page_lists[k].page_count;
  const AdjacencyPage** list = nullptr;
  if (!pool_array(pool, pages, false, &list)) return kStatusOutOfMemory;
  int64_t at = 0;
  for (int32_t k = 0; k < app->thread_count; ++k)
    forEachPage(s.page_lists[k], [&](int32_t, const AdjacencyPage* page) {
      list[at++] = page;
      return true;
    });
  s.comm_link_pages = list;
  s.comm_link_page_count = static_cast<int32_t>(at);
  return kStatusOk;
}

// The list into the solution: one-entry slot arrays, then each worker's tree in key order.
int32_t write_links(const CommApp* app, CommSolution* solution, int64_t links) {
  HostPool* pool = solution->level_pool;
  int32_t* counts = nullptr;
  int32_t** from_slot = nullptr;
  int32_t** to_slot = nullptr;
  double** weight_slot = nullptr;
  if (!pool_array(pool, 1, true, &counts) || !pool_array(pool, 1, true, &from_slot) ||
      !pool_array(pool, 1, true, &to_slot) || !pool_array(pool, 1, true, &weight_slot))
    return kStatusOutOfMemory;
  // The slot arrays are hung into the solution before their columns exist; the counts are written
  // last, once the columns are filled.
  solution->community_link_counts = counts;
  solution->community_link_from = from_slot;
  solution->community_link_to = to_slot;
  solution->community_link_weights = weight_slot;
  if (!pool_array(pool, links, true, &from_slot[0]) || !pool_array(pool, links, true, &to_slot[0]) ||
      !pool_array(pool, links, true, &weight_slot[0]))
    return kStatusOutOfMemory;
  CommLinkTrees_Copy(app, from_slot[0], to_slot[0], weight_slot[0]);
  // The pages hold the weights in the run's unit (on the grid the rows' mean
  // weight); the host reads the sums in the unit of its own weights.
  const double unit = app->engine_state.mean_link_weight;
  // With a unit of 2.5, a stored sum of 4 becomes 10.
  for (int64_t k = 0; k < links; ++k) weight_slot[0][k] *= unit;
  counts[0] = static_cast<int32_t>(links);
  solution->community_link_total = static_cast<int32_t>(links);
  return kStatusOk;
}

int32_t collect_and_write(CommApp* app, CommSolution* solution, HostPool* step_pool) {
  // The trees have to stand and the page list has to be in the run state before the command
  // starts, since the workers read both from there.
  int32_t code = CommLinkTrees_Begin(app);
  if (code == kStatusOk) code = list_pages(app, step_pool);
  // Undirected links are listed at both ends, so the plain command would yield a pair twice, as
  // (2, 5) and as (5, 2); the other one keeps only (2, 5).
  if (code == kStatusOk)
    code = runThreadCommand(app, app->options.graph_type != 0 ? kCommandCollectCommLinks : kCommandCollectCommLinksOnce);
  if (code != kStatusOk) return code;
  const int64_t links = CommLinkTrees_Entries(app);
  // Refused before anything is allocated, because the solution keeps the count as int32 and the
  // casts in write_links rely on it.
  if (links > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  return write_links(app, solution, links);
}

}  // namespace

int32_t buildCommLinkTrees(CommApp* app, CommSolution* solution) {
  HostPoolGuard step_pool(nullptr);
  if (!step_pool) return kStatusOutOfMemory;
  const int32_t code = collect_and_write(app, solution, step_pool.get());
  // Runs on success and failure alike, and only after the entries have been copied out of the
  // trees.
  CommLinkTrees_End(app);
  app->engine_state.comm_link_pages = nullptr;
  app->engine_state.comm_link_page_count = 0;
  return code;
}
