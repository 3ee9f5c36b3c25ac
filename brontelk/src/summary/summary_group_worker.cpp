// The worker thread of a summary run by group.
#include "brontelk/src/summary/summary_core.h"
#include "brontelk/src/summary/summary_group_work.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/link_table/group_job.h"
#include "core/link_table/link_table.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_body.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr const char* kPoolName = "GraphSummary_MemPool";

// State of one worker thread, held in body->local from begin() to end() and reused from group to
// group.
struct GroupWorkerLocal {
  int32_t* new_index;  // one entry per table node
  GraphSummaryResults* results;  // sized for the worker's largest group, reused for each
};

GraphSummaryGroupWork* work_of(const WorkerBody* body) { return static_cast<GraphSummaryGroupWork*>(body->data); }

// Prepares what the worker's groups share. A failure returns its code at once and leaves cleanup
// of the pieces already built to end().
int32_t begin(WorkerBody* body) {
  GraphSummaryGroupWork* work = work_of(body);
  auto* local = static_cast<GroupWorkerLocal*>(host_pool_alloc(body->pool, sizeof(GroupWorkerLocal), true));
  if (local == nullptr) return kStatusOutOfMemory;
  // Stored before the remaining allocations, so that end() can reach a half-filled record.
  body->local = local;
  local->new_index = GroupJob_NewIndex(&work->job, body->pool);
  if (local->new_index == nullptr) return kStatusOutOfMemory;
  int64_t largest = 0, largest_links = 0;
  GroupJob_Largest(&work->job, &largest, &largest_links);
  int32_t status = kStatusOk;
  // Sized once for the largest group: groups of 3, 10 and 7 nodes give per-node arrays for 10. The
  // group count is 0 because one group's figures go into the record's own counts.
  local->results = GraphSummary_CreateResults(body->settings, work->graph_type, static_cast<int32_t>(largest), 0,
                                              work->options, &status);
  // Turns a null record that came without a code into a failure.
  if (local->results == nullptr && status == kStatusOk) status = kStatusOutOfMemory;
  return status;
}

// Builds the subgraph of group i, summarises it into the shared local record and copies the
// figures to the run before the next group overwrites them.
int32_t item(WorkerBody* body, int32_t i) {
  GraphSummaryGroupWork* work = work_of(body);
  auto* local = static_cast<GroupWorkerLocal*>(body->local);
  int32_t status = kStatusOk;
  Graph* subgraph = GroupJob_Subgraph(&work->job, body->settings, i, local->new_index, &status);
  // There is nothing to destroy yet, so the status goes back directly.
  if (subgraph == nullptr) return status;
  status = GraphSummary_CompGraph(subgraph, local->results, work->options);
  // The core reports in two ways: its return code, and a status in the record that can be non-zero
  // although the call returned OK. Either one prevents the write-back.
  if (status == kStatusOk && local->results->status != 0) {
    // A group that failed or was stopped ends this worker's share; the driver makes it the run's status.
    work->group_status = local->results->status;
  } else if (status == kStatusOk) {
    status = SummaryGroup_WriteBack(work->results, local->results, subgraph, GroupJob_Label(&work->job, i),
                                    work->job.table->node_count, work->options->per_node_results != 0);
  }
  Graph_Destroy(subgraph);
  // The item itself still returns OK here; the failure travels in group_status, and the cancel
  // ends the remaining groups.
  if (status == kStatusOk && work->group_status != 0) WorkerJob_Cancel(body->job);
  return status;
}

// Frees in reverse order of begin(), testing each pointer because begin() may have failed between
// any two steps. The local record goes last, since it holds the other pointers.
int32_t end(WorkerBody* body) {
  auto* local = static_cast<GroupWorkerLocal*>(body->local);
  if (local == nullptr) return kStatusOk;
  if (local->results != nullptr) GraphSummary_FreeResults(local->results);
  if (local->new_index != nullptr) host_pool_free(body->pool, local->new_index);
  host_pool_free(body->pool, local);
  body->local = nullptr;
  return kStatusOk;
}

}  // namespace

int32_t GraphSummary_Worker(WorkerJob* job) {
  static const WorkerBodyOps ops = {kPoolName, 1, begin, item, nullptr, end, nullptr};
  auto* work = static_cast<GraphSummaryGroupWork*>(job->job_data);
  return WorkerBody_Run(job, &ops, work->job.groups->item_count, nullptr);
}
