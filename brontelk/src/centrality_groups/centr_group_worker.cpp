// The worker thread of a centrality run by group.
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_groups/centr_group_work.h"
#include "brontelk/src/centrality_run/centr_driver.h"
#include "core/graph/graph.h"
#include "core/link_table/group_job.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_body.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr const char* kPoolName = "GraphCentr_MemPool";

// Built by begin, used by item for one group after another, and torn down by end, which judges by
// null pointers which parts were made.
struct CentrWorkerLocal {
  GraphCentrOptions options;  // private copy on the private settings
  int32_t* new_index;         // one entry per table node
  GraphCentrState* state;     // sized for the worker's largest group, reused for each
};

GraphCentrGroupWork* work_of(const WorkerBody* body) { return static_cast<GraphCentrGroupWork*>(body->data); }

// Hangs the local record on the body before the later steps can fail, so that end finds a partly
// built record and frees it.
int32_t begin(WorkerBody* body) {
  GraphCentrGroupWork* work = work_of(body);
  auto* local = static_cast<CentrWorkerLocal*>(host_pool_alloc(body->pool, sizeof(CentrWorkerLocal), true));
  if (local == nullptr) return kStatusOutOfMemory;
  body->local = local;
  local->options = *work->options;
  // From here on the copy reaches the worker's own settings, while the options shared through the
  // work record stay unchanged.
  local->options.settings = body->settings;
  local->new_index = GroupJob_NewIndex(&work->job, body->pool);
  if (local->new_index == nullptr) return kStatusOutOfMemory;
  // One state has to fit whichever group comes next: with groups of 10 and 400 nodes it is made
  // for 400.
  int64_t largest_nodes = 0, largest_links = 0;
  GroupJob_Largest(&work->job, &largest_nodes, &largest_links);
  int32_t status = kStatusOk;
  local->state = GraphCentr_CreateStateByCounts(static_cast<int32_t>(largest_nodes), largest_links, 1,
                                                &local->options, &status);
  // A null state without a code becomes out of memory, so item is not left to run on a missing
  // state.
  if (local->state == nullptr && status == kStatusOk) status = kStatusOutOfMemory;
  return status;
}

// Builds the subgraph of group i, computes into the worker's state, and copies the results out
// before the next group overwrites them.
int32_t item(WorkerBody* body, int32_t i) {
  GraphCentrGroupWork* work = work_of(body);
  auto* local = static_cast<CentrWorkerLocal*>(body->local);
  int32_t status = kStatusOk;
  Graph* subgraph = GroupJob_Subgraph(&work->job, body->settings, i, local->new_index, &status);
  // Without a subgraph the item ends with the status the builder left; kStatusOk here means that
  // the group is passed over.
  if (subgraph == nullptr) return status;
  status = GraphCentr_CalcCentrality(subgraph, const_cast<GraphBuildOptions*>(work->job.build_options), 0, nullptr,
                                     &local->options, local->state);
  // A group that ended with a status ends this worker's share; the driver makes it the run's.
  if (status == kStatusOk) status = local->state->status;
  // The merge reads node indices from the subgraph, so it has to come before Graph_Destroy, which
  // also runs after a failure.
  if (status == kStatusOk)
    status = GraphCentr_MergeResults(subgraph, work->state, work->job.table->node_count, local->state);
  Graph_Destroy(subgraph);
  return status;
}

// Frees the state and the index array before the record that holds their pointers. The code of
// freeing the state is the one handed back.
int32_t end(WorkerBody* body) {
  auto* local = static_cast<CentrWorkerLocal*>(body->local);
  if (local == nullptr) return kStatusOk;
  const int32_t freed = local->state != nullptr ? GraphCentr_FreeState(local->state) : kStatusOk;
  if (local->new_index != nullptr) host_pool_free(body->pool, local->new_index);
  host_pool_free(body->pool, local);
  body->local = nullptr;
  return freed;
}

}  // namespace

int32_t GraphCentr_GroupWorker(WorkerJob* job) {
  // The table is constant and shared by the threads; what differs per thread hangs on the body.
  static const WorkerBodyOps ops = {kPoolName, 1, begin, item, nullptr, end, nullptr};
  auto* work = static_cast<GraphCentrGroupWork*>(job->job_data);
  // The private settings carry the run's handler only for debugging.
  HostMessageHandler* handler = work->options->debug_level > 0 ? job->settings->message_handler : nullptr;
  return WorkerBody_Run(job, &ops, work->job.groups->item_count, handler);
}
