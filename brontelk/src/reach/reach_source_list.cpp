#include "brontelk/src/reach/reach_source_list.h"

#include <algorithm>
#include <cstring>

#include "core/graph/init_flag_check.h"
#include "brontelk/src/reach/reach_levels.h"
#include "brontelk/src/reach/reach_messages.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/graph/graph_weight_check.h"
#include "host/host_block_guard.h"
#include "core/containers/list.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/message_handler.h"

namespace {

constexpr int32_t kInvalidRun = -2;

struct Figures {
  int32_t reached = 0;
  int32_t distinct_sources = 0;  // sources taken out of the reached set (option 183 = 0)
  double reached_weight = 0.0;
  double source_weight = 0.0;
  double total_weight = 0.0;
  int32_t in = 0, out = 0, one = 0, both = 0;
  double in_weight = 0.0, out_weight = 0.0, one_weight = 0.0, both_weight = 0.0;
};

std::size_t bytes_of(int32_t n, std::size_t width) { return static_cast<std::size_t>(std::max(n, 1)) * width; }

// The checks every run makes before it touches an array, in their fixed
// order; true when the run may go on, else the work status has been set and
// *run_status holds what the run returns.
bool passes_checks(const Graph* graph, int32_t k, const int32_t* sources, const GraphReachOptions* options,
                   GraphReachWork* work, int32_t* run_status) {
  const GraphExtSettings* settings = Graph_GetSettings(graph);
  *run_status = kStatusOk;
  if (graph == nullptr || settings == nullptr || settings->pool == nullptr || options == nullptr || k < 0 ||
      (k > 0 && sources == nullptr)) {
    work->status = kInvalidRun;
    *run_status = kStatusBadArgument;
    return false;
  }
  if (Graph_RequireInit(graph, settings, GraphReach_Init, u"GraphReach_Init", u"GraphReach_Comp") != 0) {
    work->status = kInvalidRun;
    return false;
  }
  const bool split = options->in_out_split != 0;
  if (split && !(options->hop_limit == 1 && Graph_GetType(graph) != kGraphUndirected)) {
    Reach_Send(settings, kLevelError, kMessageReachSplitRefused);
    work->status = kInvalidRun;
    return false;
  }
  // A hop limit below 1 and a record without the arrays this run writes are refused, not followed.
  const int32_t n = Graph_NodeCount(graph);
  if (options->hop_limit < 1 || work->reached_flags == nullptr || work->hops == nullptr || work->colours == nullptr ||
      work->queue == nullptr || (split && (work->in_flags == nullptr || work->out_flags == nullptr)) ||
      (n > 0 && graph->nodes == nullptr)) {
    work->status = kInvalidRun;
    *run_status = kStatusBadArgument;
    return false;
  }
  const int32_t weights = Reach_NodeWeightStatus(settings, Graph_CheckNodeWeights(graph, kWeightLimit));
  if (weights != 0) {
    work->status = weights;
    return false;
  }
  for (int32_t i = 0; i < k; ++i) {
    if (sources[i] < 0 || sources[i] >= n) {
      Reach_SendInt(settings, kLevelError, kMessageReachSourceOutside, sources[i]);
      work->status = kInvalidRun;
      return false;
    }
  }
  return true;
}

// Beyond two hops the search needs what the breadth-first traversal needs.
int32_t check_search(const Graph* graph, int32_t k, int32_t hop_limit) {
  if (hop_limit < 3 || k == 0) return kStatusOk;
  return Graph_RequireInit(graph, Graph_GetSettings(graph), GraphBFS_Init, u"GraphBFS_Init", u"GraphBFS_Traverse");
}

// The nodes within the hop limit of the list, marked in seen and listed in order.
int32_t mark_levels(const Graph* graph, const CompactAdjacency* adjacency, int32_t k, const int32_t* sources,
                    int32_t hop_limit, int32_t* seen, int32_t* order) {
  if (adjacency != nullptr) return Reach_MarkLevels(CompactEntries(*adjacency), k, sources, hop_limit, seen, order);
  return Reach_MarkLevels(GraphEntries{graph}, k, sources, hop_limit, seen, order);
}

// In flags of the nodes linking into a source, out flags of the nodes a
// source links to; one pass over the links with a membership array gives
// what a pass per source would.
int32_t mark_split(const Graph* graph, int32_t k, const int32_t* sources, GraphReachWork* work) {
  const int32_t n = Graph_NodeCount(graph);
  HostPool* pool = Graph_GetSettings(graph)->pool;
  HostBlockGuard member_block(pool, host_pool_alloc(pool, bytes_of(n, sizeof(int32_t)), true));
  if (!member_block) return kStatusOutOfMemory;
  auto* member = static_cast<int32_t*>(member_block.get());
  for (int32_t i = 0; i < k; ++i) member[sources[i]] = 1;
  std::memset(work->in_flags, 0, static_cast<std::size_t>(n) * sizeof(int32_t));
  std::memset(work->out_flags, 0, static_cast<std::size_t>(n) * sizeof(int32_t));
  for (ListNode* entry = List_Next(Graph_LinkList(graph)); entry != nullptr; entry = List_Next(entry)) {
    const auto* link = static_cast<const GraphLink*>(List_Data(entry));
    const int32_t from = link->from->index;
    const int32_t to = link->to->index;
    if (member[to] != 0) work->in_flags[from] = 1;
    // A self-link on a source makes it an in-neighbour of itself only.
    if (member[from] != 0 && from != to) work->out_flags[to] = 1;
  }
  return kStatusOk;
}

void count_split(int32_t n, const double* weights, int32_t k, const int32_t* sources, const GraphReachOptions* options,
                 GraphReachWork* work, Figures* f) {
  if (options->sources_count != 0)
    for (int32_t i = 0; i < k; ++i) work->out_flags[sources[i]] = 1;
  for (int32_t v = 0; v < n; ++v) {
    const bool in = work->in_flags[v] != 0;
    const bool out = work->out_flags[v] != 0;
    const double w = weights != nullptr ? weights[v] : 0.0;
    if (in) ++f->in, f->in_weight += w;
    if (out) ++f->out, f->out_weight += w;
    if (in != out) ++f->one, f->one_weight += w;
    if (in && out) ++f->both, f->both_weight += w;
  }
}

// Takes the sources out of the reached set, each once, with their weight in list order.
void take_out_sources(int32_t k, const int32_t* sources, const double* weights, int32_t* reached, Figures* f) {
  for (int32_t i = 0; i < k; ++i) {
    const int32_t s = sources[i];
    if (reached[s] == 0) continue;
    reached[s] = 0;
    ++f->distinct_sources;
    if (weights != nullptr) f->source_weight += weights[s];
  }
}

int32_t append_entries(int32_t n, int32_t k, const int32_t* sources, int32_t tag, int32_t group, bool has_weights,
                       const GraphReachOptions* options, GraphReachWork* work, const Figures& f) {
  const bool drop_sources = options->sources_count == 0;
  const int32_t unreached = n - f.reached - (drop_sources ? f.distinct_sources : 0);
  for (int32_t i = 0; i < k; ++i) {
    int32_t status = kStatusOk;
    GraphReachEntry* entry = GraphReach_AppendEntry(work, &status);
    if (entry == nullptr) return status;
    entry->source = sources[i];
    entry->tag = tag;
    entry->group = group;
    entry->reached = f.reached;
    entry->unreached = unreached;
    entry->in_count = f.in;
    entry->out_count = f.out;
    entry->in_or_out_only_count = f.one;
    entry->in_and_out_count = f.both;
    if (!has_weights) continue;
    entry->reached_weight = f.reached_weight;
    entry->unreached_weight = f.total_weight - f.reached_weight - (drop_sources ? f.source_weight : 0.0);
    entry->in_weight = f.in_weight;
    entry->out_weight = f.out_weight;
    entry->in_or_out_only_weight = f.one_weight;
    entry->in_and_out_weight = f.both_weight;
  }
  return kStatusOk;
}

double sum_all(const double* weights, int32_t n) {
  double total = 0.0;
  for (int32_t v = 0; v < n; ++v) total += weights[v];
  return total;
}

// Counts and weighs the touched nodes whose reached flag is set, clearing
// the flags when asked. The weights are summed in index order, as a walk over
// every node would sum them.
void count_touched(int32_t* touched, int32_t count, const double* weights, int32_t* reached, bool clear, Figures* f) {
  if (weights != nullptr) std::sort(touched, touched + count);
  for (int32_t t = 0; t < count; ++t) {
    const int32_t v = touched[t];
    if (reached[v] == 0) continue;
    if (clear) reached[v] = 0;
    ++f->reached;
    if (weights != nullptr) f->reached_weight += weights[v];
  }
}

// The run as the host sees it: every array of the record in use. When the
// run clears the reached flags first, they mark what the search has seen, the
// hops list it, and only the listed nodes are counted; otherwise the flags
// may hold what came before, the colours mark what the search has seen and
// every node is counted.
int32_t run_plain(const Graph* graph, const CompactAdjacency* adjacency, int32_t k, const int32_t* sources,
                  int32_t tag, int32_t group, const GraphReachOptions* options, GraphReachWork* work) {
  const int32_t n = Graph_NodeCount(graph);
  const int32_t hop_limit = options->hop_limit;
  const bool split = options->in_out_split != 0;
  const bool has_weights = Graph_HasNodeAttr(graph, kNodeAttrWeight) != 0;
  HostPool* pool = Graph_GetSettings(graph)->pool;
  HostBlockGuard weight_block(pool, has_weights ? host_pool_alloc(pool, bytes_of(n, sizeof(double)), false) : nullptr);
  if (has_weights && !weight_block) return kStatusOutOfMemory;
  auto* weights = static_cast<double*>(weight_block.get());
  if (weights != nullptr) Graph_GetNodeWeights(graph, weights, nullptr);
  int32_t* reached = work->reached_flags;
  const bool cleared = options->clear_while_counting == 0;
  if (cleared) std::memset(reached, 0, static_cast<std::size_t>(n) * sizeof(int32_t));
  Figures f;
  if (weights != nullptr) f.total_weight = sum_all(weights, n);

  int32_t rc = check_search(graph, k, hop_limit);
  if (rc == kStatusOk && split) rc = mark_split(graph, k, sources, work);
  if (rc != kStatusOk) {
    // The sources are marked before the search, where the run failed.
    for (int32_t i = 0; i < k; ++i) reached[sources[i]] = 1;
    return rc;
  }
  if (cleared) {
    const int32_t marked = mark_levels(graph, adjacency, k, sources, hop_limit, reached, work->hops);
    if (options->sources_count == 0) take_out_sources(k, sources, weights, reached, &f);
    count_touched(work->hops, marked, weights, reached, false, &f);
  } else {
    for (int32_t i = 0; i < k; ++i) reached[sources[i]] = 1;
    std::memset(work->colours, 0, static_cast<std::size_t>(n) * sizeof(int32_t));
    const int32_t marked = mark_levels(graph, adjacency, k, sources, hop_limit, work->colours, work->hops);
    for (int32_t i = 0; i < marked; ++i) reached[work->hops[i]] = 1;
    if (options->sources_count == 0) take_out_sources(k, sources, weights, reached, &f);
    for (int32_t v = 0; v < n; ++v) {
      if (reached[v] == 0) continue;
      reached[v] = 0;
      ++f.reached;
      if (weights != nullptr) f.reached_weight += weights[v];
    }
  }
  if (split) count_split(n, weights, k, sources, options, work, &f);
  return append_entries(n, k, sources, tag, group, has_weights, options, work, f);
}

// A private record whose flags start clear: the reached flags mark what the
// search has seen, and only the touched nodes are counted, in index order,
// and their flags cleared again.
int32_t run_touched(const Graph* graph, const CompactAdjacency* adjacency, int32_t k, const int32_t* sources,
                    int32_t tag, int32_t group, const GraphReachOptions* options, GraphReachWork* work,
                    ReachListScratch* scratch) {
  const int32_t n = Graph_NodeCount(graph);
  int32_t* reached = work->reached_flags;
  if (scratch->flags_clear == 0) {
    std::memset(reached, 0, static_cast<std::size_t>(scratch->capacity) * sizeof(int32_t));
    scratch->flags_clear = 1;
  }
  if (scratch->graph != graph) {
    scratch->has_weights = Graph_HasNodeAttr(graph, kNodeAttrWeight) != 0 ? 1 : 0;
    scratch->total_weight = 0.0;
    if (scratch->has_weights != 0) {
      Graph_GetNodeWeights(graph, scratch->weights, nullptr);
      scratch->total_weight = sum_all(scratch->weights, n);
    }
    scratch->graph = graph;
  }
  const double* weights = scratch->has_weights != 0 ? scratch->weights : nullptr;
  const int32_t checked = check_search(graph, k, options->hop_limit);
  if (checked != kStatusOk) return checked;
  int32_t* touched = scratch->touched;
  const int32_t touched_count = mark_levels(graph, adjacency, k, sources, options->hop_limit, reached, touched);

  Figures f;
  f.total_weight = scratch->total_weight;
  if (options->sources_count == 0) take_out_sources(k, sources, weights, reached, &f);
  count_touched(touched, touched_count, weights, reached, true, &f);
  return append_entries(n, k, sources, tag, group, weights != nullptr, options, work, f);
}

int32_t run(const Graph* graph, int32_t k, const int32_t* sources, int32_t tag, int32_t group,
            const GraphReachOptions* options, GraphReachWork* work, ReachListScratch* scratch,
            const CompactAdjacency* adjacency) {
  if (work == nullptr) return kStatusBadArgument;
  work->status = 0;
  int32_t run_status = kStatusOk;
  if (!passes_checks(graph, k, sources, options, work, &run_status)) return run_status;
  const bool touched_counting =
      scratch != nullptr && options->in_out_split == 0 && Graph_NodeCount(graph) <= scratch->capacity;
  if (touched_counting) return run_touched(graph, adjacency, k, sources, tag, group, options, work, scratch);
  if (scratch != nullptr) scratch->flags_clear = 0;
  return run_plain(graph, adjacency, k, sources, tag, group, options, work);
}

}  // namespace

int64_t GraphReach_Comp(const Graph* graph, int32_t count, const int32_t* sources, int32_t tag,
                        const GraphReachOptions* options, GraphReachWork* work, int32_t* status) {
  set_status(status, run(graph, count, sources, tag, 0, options, work, nullptr, nullptr));
  return 0;
}

int32_t GraphReach_CompGroup(const Graph* graph, int32_t count, const int32_t* sources, int32_t tag, int32_t group,
                             const GraphReachOptions* options, GraphReachWork* work) {
  return run(graph, count, sources, tag, group, options, work, nullptr, nullptr);
}

int32_t GraphReach_CompGroupWith(const Graph* graph, int32_t count, const int32_t* sources, int32_t tag, int32_t group,
                                 const GraphReachOptions* options, GraphReachWork* work, ReachListScratch* scratch,
                                 const CompactAdjacency* adjacency) {
  return run(graph, count, sources, tag, group, options, work, scratch, adjacency);
}

int32_t ReachListScratch_Init(ReachListScratch* scratch, HostPool* pool, int32_t capacity) {
  *scratch = ReachListScratch{};
  scratch->pool = pool;
  scratch->touched = static_cast<int32_t*>(host_pool_alloc(pool, bytes_of(capacity, sizeof(int32_t)), false));
  scratch->weights = static_cast<double*>(host_pool_alloc(pool, bytes_of(capacity, sizeof(double)), false));
  if (scratch->touched == nullptr || scratch->weights == nullptr) {
    ReachListScratch_Free(scratch);
    return kStatusOutOfMemory;
  }
  scratch->capacity = capacity;
  return kStatusOk;
}

void ReachListScratch_Free(ReachListScratch* scratch) {
  if (scratch->pool == nullptr) return;
  if (scratch->touched != nullptr) host_pool_free(scratch->pool, scratch->touched);
  if (scratch->weights != nullptr) host_pool_free(scratch->pool, scratch->weights);
  *scratch = ReachListScratch{};
}
