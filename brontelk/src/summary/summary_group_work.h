// The pieces a summary run by group shares between its driver, its worker
// threads and its one-at-a-time large groups: the job data of a worker and
// the write-back of one group's figures into the run's results.
#pragma once

#include <cstdint>

#include "core/link_table/group_job.h"
#include "core/threads/worker.h"
#include "host/host_report.h"

struct Graph;
struct GraphLinkTable;
struct GraphSummaryOptions;
struct GraphSummaryResults;

constexpr HostCode kMessageGroupProgressRow{0x82fff0edu};  // [101] name, done, percent, cpu, real

// Job data of one worker, zero-filled by the driver.
struct GraphSummaryGroupWork {
  GroupJob job;                         // the worker's groups and what builds their subgraphs
  GraphSummaryResults* results;         // the run's: group entries and per-node arrays of this worker's groups
  const GraphSummaryOptions* options;   // the run's private copy: one thread, print level 0
  int32_t graph_type;
  int32_t group_status;                 // the first non-zero status a group ended with; the worker stops there
};

// Entry of each worker thread: summarises its groups one by one on
// subgraphs of its own. The job status is the first failure, else the
// private pool's destroy result.
int32_t GraphSummary_Worker(WorkerJob* job);

// Progress reporter of the by-group wait: a row of groups done at print level 2 and more.
void GraphSummary_Progress(void* context, int64_t signalled);

// Group entry `group` = the group's counts with its label; with per-node
// results, every per-node value the run has goes to the node's table index
// (node attribute 100 of the subgraph). 0, or 0x803fc003 for an index
// outside the run's arrays.
int32_t SummaryGroup_WriteBack(GraphSummaryResults* run, const GraphSummaryResults* group_results, const Graph* subgraph,
                               int32_t group, int32_t table_node_count, bool per_node);
