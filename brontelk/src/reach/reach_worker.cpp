#include "brontelk/src/reach/reach_worker.h"

#include <algorithm>

#include "brontelk/src/reach/reach_options.h"
#include "core/adjacency/compact_adjacency.h"
#include "brontelk/src/reach/reach_source_list.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/group_links.h"
#include "core/link_table/group_partition.h"
#include "core/link_table/group_subgraph.h"
#include "core/containers/int_vector.h"
#include "core/link_table/link_table.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_body.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kHopOne = 1;
constexpr int32_t kHopTwo = 2;

// Everything private to one worker, from its own pool.
struct WorkerState {
  GraphReachOptions options;  // a copy whose settings are the worker's
  int32_t* node_map;          // table index -> subgraph index for the current group
  int32_t* list;              // the current tag's translated list
  GraphReachWork* record;
  GraphReachWork* record2;
  ReachListScratch scratch;
  ReachListScratch scratch2;
};

template <typename T>
T* take(HostPool* pool, int64_t count) {
  return static_cast<T*>(host_pool_alloc(pool, sizeof(T) * static_cast<size_t>(std::max<int64_t>(count, 1)), false));
}

int32_t begin(WorkerBody* body) {
  const auto* job = static_cast<const GraphReachGroupWork*>(body->data);
  const int32_t n = job->table->node_count;
  auto* state = static_cast<WorkerState*>(host_pool_alloc(body->pool, sizeof(WorkerState), true));
  if (state == nullptr) return kStatusOutOfMemory;
  body->local = state;
  state->options = *job->options;
  state->options.settings = body->settings;
  state->node_map = take<int32_t>(body->pool, n);
  // A tag may list more nodes than the table has.
  state->list = take<int32_t>(body->pool, std::max(n, job->pair_count));
  if (state->node_map == nullptr || state->list == nullptr) return kStatusOutOfMemory;
  int32_t status = kStatusOk;
  state->record = GraphReach_CreateWork(n, &state->options, &status);
  if (status != kStatusOk) return status;
  status = ReachListScratch_Init(&state->scratch, body->pool, n);
  if (status != kStatusOk || job->output2 == nullptr) return status;
  state->record2 = GraphReach_CreateWork(n, &state->options, &status);
  if (status != kStatusOk) return status;
  return ReachListScratch_Init(&state->scratch2, body->pool, n);
}

// One list: the hop limit of the options, or hop 1 and hop 2 into two records.
int32_t compute(GraphReachGroupWork* job, WorkerState* state, const Graph* subgraph,
                const CompactAdjacency* adjacency, int32_t length, int32_t tag, int32_t label) {
  GraphReachWork* records[2] = {state->record, state->record2};
  ReachListScratch* scratches[2] = {&state->scratch, &state->scratch2};
  const int32_t passes = job->output2 != nullptr ? 2 : 1;
  for (int32_t p = 0; p < passes; ++p) {
    if (passes == 2) state->options.hop_limit = p == 0 ? kHopOne : kHopTwo;
    const int32_t rc = GraphReach_CompGroupWith(subgraph, length, state->list, tag, label, &state->options,
                                                records[p], scratches[p], adjacency);
    if (rc != kStatusOk) return rc;
    // A refused list adds no entry; the driver reports the first such reason.
    if (records[p]->status != 0 && job->refused_status == 0) job->refused_status = records[p]->status;
  }
  return kStatusOk;
}

int32_t compute_lists(GraphReachGroupWork* job, WorkerState* state, const Graph* subgraph,
                      const CompactAdjacency* adjacency, int32_t number, int32_t label, const IntVector* members) {
  if (job->pairs == nullptr) {
    // Every node a list of its own, tagged index + 1: the group's nodes in index order.
    for (int64_t i = 0; i < members->count; ++i) {
      const int32_t v = members->items[i];
      state->list[0] = state->node_map[v];
      const int32_t rc = compute(job, state, subgraph, adjacency, 1, v + 1, label);
      if (rc != kStatusOk) return rc;
    }
    return kStatusOk;
  }
  const int32_t end = job->pair_start[number + 1];
  for (int32_t p = job->pair_start[number]; p < end;) {
    const int32_t tag = job->pairs[p].tag;
    int32_t length = 0;
    for (; p < end && job->pairs[p].tag == tag; ++p)
      state->list[length++] = state->node_map[job->nodes[job->pairs[p].index]];
    const int32_t rc = compute(job, state, subgraph, adjacency, length, tag, label);
    if (rc != kStatusOk) return rc;
  }
  return kStatusOk;
}

// The private entries into the thread's output record, sources in table indexes.
int32_t copy_out(const Graph* subgraph, const GraphReachWork* from, GraphReachWork* to) {
  for (int32_t e = 0; e < from->entry_count; ++e) {
    if (to->entry_count >= to->entry_capacity) return kStatusBadArgument;
    GraphReachEntry& entry = to->entries[to->entry_count++];
    entry = from->entries[e];
    entry.source = GraphNode_GetInt(Graph_GetNode(subgraph, entry.source), subgraph, kNodeAttrIndex, -1);
  }
  return kStatusOk;
}

// The adjacency of the group's subgraph as its links would build it.
int32_t group_adjacency(const GraphReachGroupWork* job, const WorkerState* state, HostPool* pool,
                        const Graph* subgraph, int32_t label, CompactAdjacency* adjacency) {
  GroupLinks links;
  int32_t status = GroupLinks_Gather(&links, pool, job->table, job->labels, label, state->node_map,
                                     Graph_NodeCount(subgraph), job->partition->link_lists[label],
                                     job->build->skip_self_links != 0);
  if (status != kStatusOk) return status;
  status = adjacency->build_from_links(pool, Graph_NodeCount(subgraph), job->build->graph_type,
                                       job->build->parallel_links != 0, links.count, links.from, links.to);
  GroupLinks_Free(&links);
  return status;
}

int32_t item(WorkerBody* body, int32_t i) {
  auto* job = static_cast<GraphReachGroupWork*>(body->data);
  auto* state = static_cast<WorkerState*>(body->local);
  const int32_t number = job->groups->items[i];
  const int32_t label = job->group_labels[number];
  state->record->entry_count = 0;
  if (state->record2 != nullptr) state->record2->entry_count = 0;
  const IntVector* members = job->partition->node_lists[label];
  // A label no node carries yields nothing, and so does a group none of whose nodes is listed.
  if (members == nullptr || members->count == 0) return kStatusOk;
  if (job->pairs != nullptr && job->pair_start[number] == job->pair_start[number + 1]) return kStatusOk;
  // Split runs walk the subgraph's links themselves. Every other run reads
  // the group's links once, straight into the compact adjacency that all of
  // its lists search, so the subgraph needs only the group's nodes.
  const bool walks_links = state->options.in_out_split != 0;
  const IntVector no_links{nullptr, 0, 0};
  const IntVector* links = job->partition->link_lists[label];
  int32_t status = kStatusOk;
  Graph* subgraph = GraphGroups_Subgraph(body->settings, job->table, job->labels, label, state->node_map, members,
                                         walks_links ? links : &no_links, job->build, &status);
  if (subgraph == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  CompactAdjacency adjacency;
  if (!walks_links) status = group_adjacency(job, state, body->pool, subgraph, label, &adjacency);
  if (status == kStatusOk)
    status = compute_lists(job, state, subgraph, walks_links ? nullptr : &adjacency, number, label, members);
  if (status == kStatusOk) status = copy_out(subgraph, state->record, job->output);
  if (status == kStatusOk && job->output2 != nullptr) status = copy_out(subgraph, state->record2, job->output2);
  ReachListScratch_Unbind(&state->scratch);
  ReachListScratch_Unbind(&state->scratch2);
  Graph_Destroy(subgraph);
  return status;
}

}  // namespace

int32_t GraphReach_Worker(WorkerJob* job) {
  static const WorkerBodyOps ops = {"GraphReach_MemPool", 1, begin, item, nullptr, nullptr, nullptr};
  const auto* data = static_cast<const GraphReachGroupWork*>(job->job_data);
  // Private records and scratch live in the private pool, which the body destroys.
  return WorkerBody_Run(job, &ops, data->groups->item_count, nullptr);
}
