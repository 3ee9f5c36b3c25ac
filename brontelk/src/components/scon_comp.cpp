#include "brontelk/src/components/scon_comp.h"

#include "brontelk/src/components/comp_report.h"
#include "brontelk/src/components/con_comp.h"
#include "brontelk/src/paths/graph_dfs.h"
#include "core/graph/init_flag_check.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/containers/stack.h"
#include "core/settings/interrupt_pace.h"
#include "host/status.h"

namespace {

// Marks a node that is on the work stack, not yet in a component.
constexpr int32_t kOnStack = -1;

int32_t discover(const Graph*, const GraphNode* node, void* user) {
  const GraphConCompVisit* visit = static_cast<const GraphConCompVisit*>(user);
  if (visit->pace->stop_after(1 + int64_t{node->link_count})) return kStatusInterrupted;
  GraphConCompWork* work = visit->work;
  const int32_t v = node->index;
  visit->result->component[v] = kOnStack;
  work->root[v] = v;
  work->order[v] = work->counter++;
  return Stack_Push(work->stack, v);
}

int32_t finish(const Graph*, const GraphNode* node, void* user) {
  const GraphConCompVisit* visit = static_cast<const GraphConCompVisit*>(user);
  GraphConCompResult* result = visit->result;
  GraphConCompWork* work = visit->work;
  int32_t* component = result->component;
  int32_t* root = work->root;
  const int32_t* order = work->order;
  const int32_t v = node->index;
  int32_t root_v = root[v];
  for (int32_t i = 0; i < node->link_count; ++i) {
    const GraphLink* link = node->adjacency[i];
    const int32_t w = (link->from == node ? link->to : link->from)->index;
    if (component[w] == kOnStack && order[root_v] >= order[root[w]]) root_v = root[w];
  }
  root[v] = root_v;
  if (root_v != v) return kVisitContinue;
  // v's component is v and everything pushed after it.
  Stack* stack = work->stack;
  const int32_t number = result->component_count;
  int32_t popped;
  do {
    popped = static_cast<int32_t>(Stack_Pop(stack));
    component[popped] = number;
  } while (popped != v);
  ++result->component_count;
  return kVisitContinue;
}

}  // namespace

int32_t GraphSConComp_Search(Graph* graph, const GraphConCompOptions* options, GraphConCompResult* result,
                             GraphConCompWork* work) {
  if (graph == nullptr) return kStatusBadArgument;
  result->component_count = 0;
  const GraphExtSettings* settings = options->settings;
  const int32_t init = Graph_RequireInit(graph, settings, GraphSConComp_Init, u"GraphSConComp_Init",
                                         u"GraphConComp_CalcComp");
  if (init != kStatusOk) return init;
  if (work->root == nullptr || work->order == nullptr || work->stack == nullptr) return kStatusBadArgument;
  if (options->print_level > 1) CompReport_Method(settings, true, u"strongly connected", u"depth-first search");

  work->counter = 0;
  work->stack->top = -1;
  GraphDFSVisitor visitor{};
  visitor.discover = discover;
  visitor.finish = finish;
  InterruptPace pace(settings);
  GraphConCompVisit visit{result, work, &pace};
  return GraphDFS_Traverse(graph, &visitor, &visit);
}
