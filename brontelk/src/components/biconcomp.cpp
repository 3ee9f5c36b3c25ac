#include "brontelk/src/components/biconcomp.h"

#include <algorithm>
#include <cstddef>

#include "core/containers/attr_offset.h"
#include "brontelk/src/components/comp_report.h"
#include "brontelk/src/paths/graph_dfs.h"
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
  int64_t serial_offset;
  int64_t link_count;
};

struct BiConVisit {
  GraphBiConCompResult* result;
  BiConWork* work;
  InterruptPace* pace;  // polls the interrupt check as nodes are discovered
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
int32_t push_link(BiConWork* work, const GraphLink* link, int32_t tail) {
  const int64_t serial = Attr_Read<int64_t>(link->row, work->serial_offset);
  if (serial < 0 || serial >= work->link_count) return kStatusBadArgument;
  LinkRecord* record = static_cast<LinkRecord*>(BlockPool_Alloc(work->records));
  if (record == nullptr) return kStatusOutOfMemory;
  record->serial = serial;
  record->tail = tail;
  return Stack_Push(work->stack, reinterpret_cast<int64_t>(record));
}

int32_t start(const Graph*, const GraphNode* root, void* user) {
  BiConWork* work = static_cast<BiConVisit*>(user)->work;
  work->parent[root->index] = root->index;
  work->stack->top = -1;
  return kVisitContinue;
}

int32_t discover(const Graph*, const GraphNode* node, void* user) {
  if (static_cast<BiConVisit*>(user)->pace->stop_after(1 + int64_t{node->link_count})) return kStatusInterrupted;
  BiConWork* work = static_cast<BiConVisit*>(user)->work;
  const int32_t number = ++work->counter;
  work->disc[node->index] = number;
  work->low[node->index] = number;
  return kVisitContinue;
}

int32_t tree_edge(const Graph*, const GraphLink* link, const GraphNode* from, const GraphNode* to, void* user) {
  BiConWork* work = static_cast<BiConVisit*>(user)->work;
  const int32_t status = push_link(work, link, from->index);
  if (status != kStatusOk) return status;
  work->parent[to->index] = from->index;
  return kVisitContinue;
}

int32_t back_edge(const Graph*, const GraphLink* link, const GraphNode* from, const GraphNode* to, void* user) {
  BiConWork* work = static_cast<BiConVisit*>(user)->work;
  const int32_t u = from->index;
  const int32_t w = to->index;
  // The link to the parent (or a self-link at a root) is the tree link seen from below.
  if (w == work->parent[u]) return kVisitContinue;
  const int32_t status = push_link(work, link, u);
  if (status != kStatusOk) return status;
  work->low[u] = std::min(work->low[u], work->disc[w]);
  return kVisitContinue;
}

// While a node's subtree is open, parent[] of a node p whose child v has
// closed a component below p holds v, and parent[v] holds p's real parent:
// that mark makes p an articulation point when p finishes. A root takes as
// mark the last child whose subtree emptied the link stack; the root is an
// articulation point unless that child was discovered right after it.
int32_t finish(const Graph*, const GraphNode* node, void* user) {
  const BiConVisit* visit = static_cast<const BiConVisit*>(user);
  GraphBiConCompResult* result = visit->result;
  BiConWork* work = visit->work;
  int32_t* parent = work->parent;
  const int32_t* disc = work->disc;
  int32_t* low = work->low;
  const int32_t v = node->index;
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
    return kVisitContinue;
  }
  if (articulation) result->articulation[v] = 1;
  return kVisitContinue;
}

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
  work->serial_offset = AttrLayout_SlotOffset(graph->link_layout, kLinkAttrSerial, sizeof(int64_t));
  if (work->link_count > 0 && work->serial_offset == kNoAttrOffset) return kStatusBadArgument;
  if (options->print_level > 1) {
    CompReport_Method(settings, options->quiet == 0, u"biconnected", u"depth-first search");
  }

  GraphDFSVisitor visitor{};
  visitor.start = start;
  visitor.discover = discover;
  visitor.finish = finish;
  visitor.tree_edge = tree_edge;
  visitor.back_edge = back_edge;
  InterruptPace pace(settings);
  BiConVisit visit{result, work, &pace};
  const int32_t status = GraphDFS_Traverse(graph, &visitor, &visit);
  if (status != kStatusOk) return status;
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

  BiConWork work{settings, nullptr, nullptr, nullptr, 0, nullptr, nullptr, kNoAttrOffset, m};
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
