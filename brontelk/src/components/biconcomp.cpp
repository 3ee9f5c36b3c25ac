#include "brontelk/src/components/biconcomp.h"

#include <algorithm>
#include <cstddef>

#include "core/containers/attr_offset.h"
#include "brontelk/src/components/comp_report.h"
#include "brontelk/src/paths/compact_dfs.h"
#include "brontelk/src/paths/graph_dfs.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/init_flag_check.h"
#include "core/containers/block_pool.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "host/host_block_guard.h"
#include "core/settings/separator_report.h"
#include "core/containers/stack.h"
#include "core/settings/interrupt_pace.h"
#include "core/threads/stopwatch.h"
#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/message_handler.h"

namespace {

// A link on the search's stack: its serial and the node it was scanned from.
struct LinkRecord {
  int64_t serial;
  int32_t tail;
  int32_t reserved;
};
static_assert(sizeof(LinkRecord) == 16);

// Blocks of link records and the stack start at m / 2 entries; a block is capped so one request stays sane.
constexpr int64_t kMaxRecordsPerBlock = int64_t{1} << 24;

struct BiConWork {
  GraphExtSettings* settings;
  int32_t* parent;  // the tree parent, or a mark (see finish)
  int32_t* disc;    // discovery number from 1
  int32_t* low;     // lowest discovery number reached from the subtree
  int32_t counter;
  BlockPool* records;
  Stack* stack;     // LinkRecord pointers
  int64_t link_count;
};

size_t int_bytes(int64_t count) { return static_cast<size_t>(std::max<int64_t>(count, 1)) * sizeof(int32_t); }

int32_t* alloc_ints(HostPool* pool, int64_t count, bool zero) {
  return static_cast<int32_t*>(host_pool_alloc(pool, int_bytes(count), zero));
}

void release_work(BiConWork* work) {
  HostPool* pool = work->settings->pool;
  if (work->parent != nullptr) host_pool_free(pool, work->parent);
  if (work->disc != nullptr) host_pool_free(pool, work->disc);
  if (work->low != nullptr) host_pool_free(pool, work->low);
  BlockPool_Destroy(work->records);
  Stack_Destroy(work->stack);
}

int32_t prepare_work(BiConWork* work, int32_t n, int64_t m) {
  HostPool* pool = work->settings->pool;
  work->parent = alloc_ints(pool, n, true);
  work->disc = alloc_ints(pool, n, true);
  work->low = alloc_ints(pool, n, true);
  if (work->parent == nullptr || work->disc == nullptr || work->low == nullptr) return kStatusOutOfMemory;
  const int64_t reserve = std::min(std::max<int64_t>(10, m / 2), kMaxRecordsPerBlock);
  work->records = BlockPool_Create(work->settings, sizeof(LinkRecord), reserve);
  if (work->records == nullptr) return kStatusOutOfMemory;
  int32_t status = kStatusOk;
  work->stack = Stack_Create(work->settings, static_cast<int32_t>(reserve), &status);
  return work->stack == nullptr ? status : kStatusOk;
}

// Pushes the link as scanned from tail. Its serial indexes the result's
// array, so a serial outside 0 to m - 1 (a host's graph) refuses the run.
int32_t push_link(BiConWork* work, int64_t serial, int32_t tail) {
  if (serial < 0 || serial >= work->link_count) return kStatusBadArgument;
  LinkRecord* record = static_cast<LinkRecord*>(BlockPool_Alloc(work->records));
  if (record == nullptr) return kStatusOutOfMemory;
  record->serial = serial;
  record->tail = tail;
  return Stack_Push(work->stack, reinterpret_cast<int64_t>(record));
}

// Hopcroft and Tarjan over the directed traversal's order. While a node's
// subtree is open, parent[] of a node p whose child v has closed a component
// below p holds v, and parent[v] holds p's real parent: that mark makes p an
// articulation point when p finishes. A root takes as mark the last child
// whose subtree emptied the link stack; the root is an articulation point
// unless that child was discovered right after it.
struct BiConVisitor : CompactDfsVisitor {
  const CompactAdjacency* adjacency;
  GraphBiConCompResult* result;
  BiConWork* work;
  InterruptPace* pace;  // polls the interrupt check as nodes are discovered

  int32_t start(int32_t root) {
    work->parent[root] = root;
    work->stack->top = -1;
    return kStatusOk;
  }

  int32_t discover(int32_t v) {
    if (pace->stop_after(1 + adjacency->end(v) - adjacency->begin(v))) return kStatusInterrupted;
    const int32_t number = ++work->counter;
    work->disc[v] = number;
    work->low[v] = number;
    return kStatusOk;
  }

  int32_t tree_edge(int64_t e, int32_t from, int32_t to) {
    const int32_t status = push_link(work, adjacency->serials()[e], from);
    if (status != kStatusOk) return status;
    work->parent[to] = from;
    return kStatusOk;
  }

  int32_t back_edge(int64_t e, int32_t u, int32_t w) {
    // The link to the parent (or a self-link at a root) is the tree link seen from below.
    if (w == work->parent[u]) return kStatusOk;
    const int32_t status = push_link(work, adjacency->serials()[e], u);
    if (status != kStatusOk) return status;
    work->low[u] = std::min(work->low[u], work->disc[w]);
    return kStatusOk;
  }

  int32_t finish(int32_t v) {
    int32_t* parent = work->parent;
    const int32_t* disc = work->disc;
    int32_t* low = work->low;
    const int32_t on_entry = parent[v];
    int32_t p = on_entry;
    bool articulation = false;

    if (disc[p] > disc[v]) {
      const int32_t q = parent[p];
      parent[p] = v;
      parent[v] = q;
      p = q;
      articulation = true;
    }
    if (p != v) {
      low[p] = std::min(low[p], low[v]);
      if (low[v] >= disc[p]) {
        if (disc[parent[p]] < disc[p]) {
          parent[v] = parent[p];
          parent[p] = v;
        }
        Stack* stack = work->stack;
        const int32_t number = result->component_count;
        const int32_t v_disc = disc[v];
        while (stack->top >= 0) {
          const LinkRecord* top = reinterpret_cast<const LinkRecord*>(stack->buffer[stack->top]);
          if (disc[top->tail] < v_disc) break;
          result->component[top->serial] = number;
          --stack->top;
        }
        // The tree link from p to v.
        if (stack->top >= 0) {
          const LinkRecord* top = reinterpret_cast<const LinkRecord*>(Stack_Pop(stack));
          result->component[top->serial] = number;
        }
        ++result->component_count;
        if (stack->top < 0) {
          parent[v] = p;
          parent[p] = v;
        }
      }
    } else if (disc[on_entry] == disc[v] + 1) {
      return kStatusOk;
    }
    if (articulation) result->articulation[v] = 1;
    return kStatusOk;
  }
};

struct CountLine {
  const GraphBiConCompResult* result;
};

void send_count(const void* data) {
  const GraphBiConCompResult* result = static_cast<const CountLine*>(data)->result;
  if (result->status != 0) return;
  const int32_t components = result->component_count;
  const int32_t points = result->articulation_count;
  HostCode code = kMessageBiConOther;
  if (components == 1) {
    code = points == 0 ? kMessageBiConOneNoPoint : kMessageBiConOneWithPoints;
  } else if (points == 1) {
    code = kMessageBiConOnePoint;
  }
  CompReport_Send(result->settings, kLevelNote, code, static_cast<int64_t>(components), static_cast<int64_t>(points));
}

int32_t search(Graph* graph, const GraphBiConCompOptions* options, GraphBiConCompResult* result, BiConWork* work) {
  const GraphExtSettings* settings = options->settings;
  if (Graph_GetType(graph) != kGraphUndirected) {
    const char16_t analysis[] = u"biconnected components";
    CompReport_Send(settings, kLevelError, kMessageNotForDirected, WideStr_Length(analysis), analysis);
    result->status = -3;
    return kStatusOk;
  }
  const int32_t init = Graph_RequireInit(graph, settings, GraphBiConComp_Init, u"GraphBiConComp_Init",
                                         u"GraphBiConComp_CalcComp");
  if (init != kStatusOk) return init;
  // Links are told apart by their serials alone: without them every link would be link 0.
  const int64_t serial_offset = AttrLayout_SlotOffset(graph->link_layout, kLinkAttrSerial, sizeof(int64_t));
  if (work->link_count > 0 && serial_offset == kNoAttrOffset) return kStatusBadArgument;
  if (options->print_level > 1) {
    CompReport_Method(settings, options->quiet == 0, u"biconnected", u"depth-first search");
  }

  int32_t status = GraphDFS_CheckGraph(graph);
  if (status != kStatusOk) return status;
  HostPool* pool = Graph_GetSettings(graph)->pool;
  CompactAdjacency adjacency;
  status = adjacency.build(graph, pool, CompactAdjacencyRequest{AdjacencyDirection::every_entry, true});
  if (status != kStatusOk) return status;
  InterruptPace pace(settings);
  BiConVisitor visitor;
  visitor.adjacency = &adjacency;
  visitor.result = result;
  visitor.work = work;
  visitor.pace = &pace;
  status = CompactDfs_Traverse(adjacency, pool, visitor);
  if (status != kStatusOk) return status;
  GraphDFS_PaintFinished(graph);
  result->articulation_count =
      static_cast<int32_t>(std::count_if(result->articulation, result->articulation + result->node_count,
                                         [](int32_t flag) { return flag != 0; }));
  result->status = 0;
  return kStatusOk;
}

}  // namespace

GraphBiConCompResult* GraphBiConComp_CalcComp(Graph* graph, const GraphBiConCompOptions* options, int32_t* status) {
  if (graph == nullptr || options == nullptr || options->settings == nullptr || options->settings->pool == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  GraphExtSettings* settings = options->settings;
  HostPool* pool = settings->pool;
  const int32_t n = Graph_NodeCount(graph);
  const int64_t m = Graph_LinkCount(graph);
  if (n < 0 || m < 0) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }

  HostBlockGuard record(pool, host_pool_alloc(pool, sizeof(GraphBiConCompResult), true));
  if (!record) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  GraphBiConCompResult* result = static_cast<GraphBiConCompResult*>(record.get());
  result->settings = settings;
  result->node_count = n;
  result->link_count = m;
  result->status = -1;
  HostBlockGuard component(pool, alloc_ints(pool, m, false));
  HostBlockGuard articulation(pool, alloc_ints(pool, n, true));
  if (!component || !articulation) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  result->component = static_cast<int32_t*>(component.release());
  result->articulation = static_cast<int32_t*>(articulation.release());
  // Belongs to no component until the search says otherwise, also when it never runs (a directed graph).
  std::fill(result->component, result->component + m, -1);
  record.release();

  BiConWork work{settings, nullptr, nullptr, nullptr, 0, nullptr, nullptr, m};
  int32_t run = prepare_work(&work, n, m);
  Stopwatch* stopwatch = nullptr;
  if (run == kStatusOk && settings->timer_service != nullptr) {
    stopwatch = Stopwatch_Create(settings, &run);
    if (stopwatch != nullptr) run = Stopwatch_Start(stopwatch);
  }
  if (run == kStatusOk) {
    if (options->print_level > 0 && options->quiet == 0) {
      CompReport_Send(settings, kLevelNote, kMessageBiConCompTitle);
    }
    run = search(graph, options, result, &work);
  }

  const CountLine line{result};
  const CompReportEnd end{settings, options->print_level, options->quiet, u"biconnected", stopwatch,
                          &result->cpu_seconds, &result->real_seconds};
  const int32_t reported = CompReport_Finish(end, send_count, &line);
  if (run == kStatusOk) run = reported;
  release_work(&work);
  Stopwatch_Free(stopwatch);
  set_status(status, run);
  if (run != kStatusOk) {
    // Nothing of a failed run stays in the pool.
    result->status = -2;
    GraphBiConComp_FreeResult(result);
    return nullptr;
  }
  return result;
}

int32_t GraphBiConComp_FreeResult(GraphBiConCompResult* result) {
  if (result == nullptr || result->settings == nullptr) return 0;
  HostPool* pool = result->settings->pool;
  if (result->component != nullptr) host_pool_free(pool, result->component);
  if (result->articulation != nullptr) host_pool_free(pool, result->articulation);
  host_pool_free(pool, result);
  return 0;
}
