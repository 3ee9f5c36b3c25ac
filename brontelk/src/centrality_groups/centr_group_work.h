// What a centrality run by group shares between its driver, its worker
// threads and its one-at-a-time large groups: the job data of a worker, the
// worker body and the copy of one group's per-node results into the run's state.
#pragma once

#include <cstdint>

#include "core/link_table/group_job.h"
#include "core/threads/worker.h"

struct Graph;
struct GraphCentrOptions;
struct GraphCentrState;

// Job data of one worker, zero-filled by the driver.
struct GraphCentrGroupWork {
  GroupJob job;                       // the worker's groups and what builds their subgraphs
  GraphCentrState* state;             // the run's: this worker writes only its groups' nodes
  const GraphCentrOptions* options;   // the driver's worker options, one thread; each worker copies them
};

// Entry of each worker thread: runs the centrality driver on each of its
// groups' subgraphs in a private pool and merges the results. The job
// status is the first failure's code or a group's non-zero status, else the
// private pool's destroy result.
int32_t GraphCentr_GroupWorker(WorkerJob* job);

// Copies the per-node arrays the run's state has (and the group's state
// has) from subgraph node i to table node attribute 100 of i: degrees,
// influence, clustering, closeness with its sums, node betweenness, the
// first n entries of eigenvector, hub and authority, page rank. Link
// betweenness, unreached counts and times are not copied. A node without
// index (-1) is skipped; 0x803fc003 for an index past the table's nodes.
int32_t GraphCentr_MergeResults(const Graph* subgraph, GraphCentrState* full_state, int32_t full_node_count,
                                const GraphCentrState* group_state);
