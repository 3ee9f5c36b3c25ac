/*
 * Finds strongly connected components with a visitor whose discover and finish steps are driven by
 * one depth-first traversal of a compact adjacency. The work record carries the discovery order,
 * roots and stack between those steps, and the component array serves both as on-stack marker and
 * as final numbering. The search must reset the counter, stack and component count before the
 * traversal starts.
 */
#include "brontelk/src/components/scon_comp.h"

#include "brontelk/src/components/comp_report.h"
#include "brontelk/src/components/con_comp.h"
#include "brontelk/src/paths/compact_dfs.h"
#include "brontelk/src/paths/graph_dfs.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/init_flag_check.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/containers/stack.h"
#include "core/settings/interrupt_pace.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

// Marks a node that is on the work stack, not yet in a component.
constexpr int32_t kOnStack = -1;

// Tarjan-style roots: a node's root is the earliest-discovered node on the
// work stack that its links reach; a node that stays its own root closes a
// component of itself and everything pushed after it.
struct SConVisitor : CompactDfsVisitor {
  // The pointers are borrowed from the search's locals and arguments, which outlive the traversal.
  const CompactAdjacency* adjacency;
  GraphConCompResult* result;
  GraphConCompWork* work;
  InterruptPace* pace;  // polls the interrupt check as nodes are discovered

  int32_t discover(int32_t v) {
    // The charge includes the list length because finish scans the whole list again.
    if (pace->stop_after(1 + adjacency->end(v) - adjacency->begin(v))) return kStatusInterrupted;
    result->component[v] = kOnStack;
    work->root[v] = v;
    work->order[v] = work->counter++;
    return Stack_Push(work->stack, v);
  }

  int32_t finish(int32_t v) {
    int32_t* component = result->component;
    int32_t* root = work->root;
    const int32_t* order = work->order;
    const int32_t* far = adjacency->far();
    int32_t root_v = root[v];
    for (int64_t e = adjacency->begin(v); e < adjacency->end(v); ++e) {
      const int32_t w = far[e];
      // A neighbour that already has a component number is skipped: its component is closed, and
      // taking its root would keep v from closing its own.
      if (component[w] == kOnStack && order[root_v] >= order[root[w]]) root_v = root[w];
    }
    root[v] = root_v;
    // A node with an earlier root stays on the stack until that root finishes. For links 0-1, 1-2,
    // 2-0 followed from 0, nodes 2 and 1 take root 0, and finishing 0 pops 2, 1, 0 into one
    // component.
    if (root_v != v) return kStatusOk;
    Stack* stack = work->stack;
    const int32_t number = result->component_count;
    int32_t popped;
    // The loop ends because discover pushed v and v is still on the stack.
    do {
      popped = static_cast<int32_t>(Stack_Pop(stack));
      component[popped] = number;
    } while (popped != v);
    ++result->component_count;
    return kStatusOk;
  }
};

}  // namespace

int32_t GraphSConComp_Search(Graph* graph, const GraphConCompOptions* options, GraphConCompResult* result,
                             GraphConCompWork* work) {
  if (graph == nullptr) return kStatusBadArgument;
  // Doubles as the next component number while the traversal runs, so it has to start at 0.
  result->component_count = 0;
  const GraphExtSettings* settings = options->settings;
  const int32_t init = Graph_RequireInit(graph, settings, GraphSConComp_Init, u"GraphSConComp_Init",
                                         u"GraphConComp_CalcComp");
  if (init != kStatusOk) return init;
  if (work->root == nullptr || work->order == nullptr || work->stack == nullptr) return kStatusBadArgument;
  if (options->print_level > 1) CompReport_Method(settings, true, u"strongly connected", u"depth-first search");

  int32_t status = GraphDFS_CheckGraph(graph);
  if (status != kStatusOk) return status;
  HostPool* pool = Graph_GetSettings(graph)->pool;
  CompactAdjacency adjacency;
  status = adjacency.build(graph, pool, CompactAdjacencyRequest{});
  if (status != kStatusOk) return status;
  // Restarting the discovery numbers and emptying the stack lets one work record serve successive
  // searches.
  work->counter = 0;
  work->stack->top = -1;
  InterruptPace pace(settings);
  SConVisitor visitor;
  visitor.adjacency = &adjacency;
  visitor.result = result;
  visitor.work = work;
  visitor.pace = &pace;
  status = CompactDfs_Traverse(adjacency, pool, visitor);
  // Runs only after a complete traversal; any other status is returned without painting the graph.
  if (status == kStatusOk) GraphDFS_PaintFinished(graph);
  return status;
}
