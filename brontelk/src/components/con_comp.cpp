/*
 * Numbers the connected components of an undirected graph or link table, and the strongly
 * connected ones of a directed graph. GraphConComp_Comp allocates the result and the search's work
 * memory, hands both to GraphConComp_CalcComp and releases the work afterwards, while the result
 * goes to the caller, who gives it back through GraphConComp_FreeResult. GraphConComp_CalcComp
 * picks the search by graph type and method and times it when the settings have a timer service.
 * The result's status ties the steps together: it must be 0 before the closing report, or the
 * count line is left out.
 */
#include "brontelk/src/components/con_comp.h"

#include <algorithm>
#include <cstddef>

#include "brontelk/src/components/comp_report.h"
#include "brontelk/src/components/con_comp_union_find.h"
#include "core/graph/init_flag_check.h"
#include "brontelk/src/components/scon_comp.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "host/host_block_guard.h"
#include "core/link_table/link_table.h"
#include "core/containers/stack.h"
#include "core/threads/stopwatch.h"
#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "core/settings/interrupt_pace.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/message_handler.h"

namespace {

// A count of 0 still asks for one entry, so for an empty graph a null block means failure and not
// an empty array.
size_t int_bytes(int64_t count) { return static_cast<size_t>(std::max<int64_t>(count, 1)) * sizeof(int32_t); }

int32_t* alloc_ints(HostPool* pool, int64_t count) {
  return static_cast<int32_t*>(host_pool_alloc(pool, int_bytes(count), true));
}

void release_work(GraphConCompWork* work) {
  HostPool* pool = work->settings->pool;
  if (work->root != nullptr) host_pool_free(pool, work->root);
  if (work->order != nullptr) host_pool_free(pool, work->order);
  if (work->parent != nullptr) host_pool_free(pool, work->parent);
  Stack_Destroy(work->stack);
  *work = GraphConCompWork{work->settings, nullptr, nullptr, 0, 0, nullptr, nullptr};
}

// The arrays the input's search needs; 0x803fc002 when one cannot be had.
int32_t prepare_work(GraphConCompWork* work, int32_t type, int32_t method, int32_t n) {
  HostPool* pool = work->settings->pool;
  if (type != kGraphUndirected) {
    work->root = alloc_ints(pool, n);
    work->order = alloc_ints(pool, n);
    if (work->root == nullptr || work->order == nullptr) return kStatusOutOfMemory;
    // Reserved whole, so that the search never grows it.
    int32_t status = kStatusOk;
    work->stack = Stack_Create(work->settings, n, &status);
    return work->stack == nullptr ? status : kStatusOk;
  }
  // The undirected depth-first search gets nothing here, since it allocates its own stack.
  if (method != kConCompDepthFirst) {
    // Widened before the addition, because n + 1 in 32 bits would overflow at n = 2147483647.
    work->parent = alloc_ints(pool, static_cast<int64_t>(n) + 1);
    if (work->parent == nullptr) return kStatusOutOfMemory;
  }
  return kStatusOk;
}

// Each tree is grown from the lowest-numbered node not yet reached, so
// components are numbered in the order of their lowest-numbered node. Only
// the component each node falls in is wanted, not the depth-first order, so
// a node is labelled when first reached and pushed once: one pass over the
// adjacency entries, no marks written into the graph's rows (the graph
// traversal's link marks made this search three times slower than igraph's).
int32_t depth_first_search(Graph* graph, const GraphConCompOptions* options, GraphConCompResult* result) {
  // Stays -1 on every early return, an interrupt included, so a partly labelled array never comes
  // with a count.
  result->component_count = -1;
  const GraphExtSettings* settings = options->settings;
  if (options->print_level > 1) CompReport_Method(settings, true, u"connected", u"depth-first search");
  if (graph == nullptr || graph->nodes == nullptr) return kStatusBadArgument;
  const int32_t init =
      Graph_RequireInit(graph, settings, GraphConComp_Init, u"GraphConComp_Init", u"GraphConComp_CalcComp");
  if (init != kStatusOk) return init;
  // Graphs refused by the undirected traversal stay refused here.
  const int32_t traversal_init =
      Graph_RequireInit(graph, settings, GraphUDFS_Init, u"GraphUDFS_Init", u"GraphUDFS_Traverse");
  if (traversal_init != kStatusOk) return traversal_init;
  const int32_t n = graph->node_count;
  HostPool* pool = settings->pool;
  CompactAdjacency adjacency;
  int32_t status = adjacency.build(graph, pool, CompactAdjacencyRequest{});
  if (status != kStatusOk) return status;
  // n entries are enough: a node is pushed only in the step that labels it, and a labelled node is
  // never pushed again.
  HostBlockGuard stack_block(pool, host_pool_alloc(pool, int_bytes(n), false));
  if (!stack_block) return kStatusOutOfMemory;
  int32_t* stack = static_cast<int32_t*>(stack_block.get());
  int32_t* component = result->component;
  // GraphConComp_Comp hands the array over zeroed, which would read as every node already being in
  // component 0.
  std::fill(component, component + n, -1);
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  InterruptPace pace(settings);
  int32_t count = 0;
  // With 5 nodes and links 0-3 and 1-4, r = 0 labels nodes 0 and 3 with 0, r = 1 labels nodes 1
  // and 4 with 1, r = 2 gets 2 for itself, and r = 3 and 4 are skipped: the count is 3.
  for (int32_t r = 0; r < n; ++r) {
    if (component[r] >= 0) continue;
    component[r] = count;
    int32_t top = 0;
    stack[top++] = r;
    while (top > 0) {
      const int32_t x = stack[--top];
      if (pace.stop_after(1 + offsets[x + 1] - offsets[x])) return kStatusInterrupted;
      for (int64_t e = offsets[x]; e < offsets[x + 1]; ++e) {
        const int32_t y = far[e];
        if (component[y] < 0) {
          component[y] = count;
          stack[top++] = y;
        }
      }
    }
    ++count;
  }
  result->component_count = count;
  return kStatusOk;
}

struct CountLine {
  const GraphConCompResult* result;
  const char16_t* kind;
};

void send_count(const void* data) {
  const CountLine* line = static_cast<const CountLine*>(data);
  // Failed, interrupted and refused runs have a non-zero status here and get no count line.
  if (line->result->status != 0) return;
  const int32_t count = line->result->component_count;
  const char16_t graph[] = u"graph";
  CompReport_Send(line->result->settings, kLevelNote, count == 1 ? kMessageOneComponent : kMessageComponents,
                  int64_t{5}, graph, static_cast<int64_t>(count), WideStr_Length(line->kind), line->kind);
}

}  // namespace

GraphConCompResult* GraphConComp_Comp(Graph* graph, const GraphLinkTable* table, const GraphConCompOptions* options,
                                      int32_t* status) {
  if (options == nullptr || options->settings == nullptr || options->settings->pool == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  GraphExtSettings* settings = options->settings;
  HostPool* pool = settings->pool;
  // With neither graph nor table the run goes on with n = 0, and the depth-first search then
  // refuses the null graph.
  const int32_t n = graph != nullptr ? Graph_NodeCount(graph) : table != nullptr ? table->node_count : 0;

  HostBlockGuard record(pool, host_pool_alloc(pool, sizeof(GraphConCompResult), true));
  if (!record) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  GraphConCompResult* result = static_cast<GraphConCompResult*>(record.get());
  result->settings = settings;
  result->status = kCompRunning;
  if (n < 0) {
    // A host table's count that no array can be made for.
    result->status = kCompFailed;
    // The record alone is returned, with a null array and a node count of 0, so
    // GraphConComp_FreeResult still works on it.
    set_status(status, kStatusBadArgument);
    return static_cast<GraphConCompResult*>(record.release());
  }
  result->component = alloc_ints(pool, n);
  if (result->component == nullptr) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  result->node_count = n;
  // Released only once the array is in place: until then the guard frees the record on an early
  // return, and from here on the caller is to free both.
  record.release();

  // Has to agree with the type GraphConComp_CalcComp reads, because it decides which work arrays
  // exist for the search chosen there.
  const int32_t type = graph != nullptr ? Graph_GetType(graph) : table != nullptr ? table->graph_type : 0;
  GraphConCompWork work{settings, nullptr, nullptr, 0, 0, nullptr, nullptr};
  int32_t run = prepare_work(&work, type, options->method, n);
  if (run == kStatusOk) run = GraphConComp_CalcComp(graph, table, options, result, &work);
  release_work(&work);
  set_status(status, run);
  return result;
}

int32_t GraphConComp_CalcComp(Graph* graph, const GraphLinkTable* table, const GraphConCompOptions* options,
                              GraphConCompResult* result, GraphConCompWork* work) {
  if (result == nullptr || work == nullptr || options == nullptr || options->settings == nullptr) {
    return kStatusBadArgument;
  }
  result->status = kCompRunning;
  GraphExtSettings* settings = options->settings;
  Stopwatch* stopwatch = nullptr;
  // Later steps run only while status is kStatusOk, but a failure does not return at once, so the
  // closing report and Stopwatch_Free are reached on every path from here.
  int32_t status = kStatusOk;
  if (settings->timer_service != nullptr) {
    stopwatch = Stopwatch_Create(settings, &status);
    if (stopwatch != nullptr) status = Stopwatch_Start(stopwatch);
  }

  int32_t type = kGraphUndirected;
  if (status == kStatusOk) {
    int32_t n = 0;
    if (graph != nullptr) {
      type = Graph_GetType(graph);
      n = Graph_NodeCount(graph);
    } else if (table != nullptr) {
      type = table->graph_type;
      n = table->node_count;
      // The depth-first searches are handed graph alone, which is null in this branch.
      if (options->method == kConCompDepthFirst) status = kStatusBadArgument;
    }
    // The result must hold every node of the input.
    if (n != result->node_count || (n > 0 && result->component == nullptr)) status = kStatusBadArgument;
  }
  if (status == kStatusOk) {
    if (options->print_level > 0 && options->quiet == 0) CompReport_Send(settings, kLevelNote, kMessageConCompTitle);
    if (type == kGraphDirected && options->method != kConCompDepthFirst) {
      CompReport_Send(settings, kLevelError, kMessageUnionFindDirected);
      // status stays kStatusOk, so the call returns 0 unless the report fails, and the refusal
      // shows just in the result.
      result->status = kCompNotApplicable;
    } else {
      if (type != kGraphUndirected) {
        status = GraphSConComp_Search(graph, options, result, work);
      } else if (options->method != kConCompDepthFirst) {
        status = GraphConComp_UnionFindSearch(graph, table, options, result, work);
      } else {
        status = depth_first_search(graph, options, result);
      }
      // Has to be set before CompReport_Finish, because send_count drops the count line for any
      // other value.
      if (status == kStatusOk) result->status = 0;
    }
  }

  const CountLine line{result, type == kGraphUndirected ? u"connected" : u"strongly connected"};
  const CompReportEnd end{settings, options->print_level, options->quiet, u"connected", stopwatch,
                          &result->cpu_seconds, &result->real_seconds};
  const int32_t reported = CompReport_Finish(end, send_count, &line);
  Stopwatch_Free(stopwatch);
  // A failed usage query leaves the search's own status in the result.
  if (reported != kStatusOk) return reported;
  // An interrupt keeps its own code in the result, so a caller can tell it from a failure.
  if (status != kStatusOk) result->status = status == kStatusInterrupted ? kStatusInterrupted : kCompFailed;
  return status;
}

int32_t GraphConComp_FreeResult(GraphConCompResult* result) {
  if (result == nullptr || result->settings == nullptr) return 0;
  // The record is freed last, since the pointers to the pool and the array are read from it.
  HostPool* pool = result->settings->pool;
  if (result->component != nullptr) host_pool_free(pool, result->component);
  host_pool_free(pool, result);
  return 0;
}
