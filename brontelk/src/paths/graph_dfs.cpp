/*
 * Runs depth-first traversals without recursion, keeping node colours, and link marks when
 * undirected, in the graph's own attribute rows. Both public traversals go through traverse, which
 * checks the graph, allocates the stack and resume positions, finds the attribute offsets and lets
 * prepare reset the marks. It then calls visit_tree for each node still white, so every component
 * gets its own tree. The last two functions offer the entry checks and the final colours on their
 * own, for searches that do not run through traverse.
 */
#include "brontelk/src/paths/graph_dfs.h"

#include <algorithm>
#include <memory>

#include "core/containers/attr_offset.h"
#include "core/graph/init_flag_check.h"
#include "brontelk/src/paths/path_distance.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "host/host_block_guard.h"
#include "core/containers/list.h"
#include "core/containers/stack.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

using StackHolder = std::unique_ptr<Stack, decltype(&Stack_Destroy)>;

// Link marks of the undirected traversal.
constexpr int32_t kLinkUnscanned = 0;
constexpr int32_t kLinkScanned = 2;

// Node colours and link marks live in the graph's rows at offsets found once.
struct GraphMarks {
  int64_t colour;
  // Stays 0 in a directed traversal, which neither reads nor writes link marks.
  int64_t mark;

  int32_t colour_of(const GraphNode* node) const { return Attr_Read<int32_t>(node->row, colour); }
  // Changes the row behind a const node: constness of the node or graph does not mean that its
  // colours stay put.
  void paint(const GraphNode* node, int32_t value) const { Attr_Write<int32_t>(node->row, colour, value); }
  int32_t mark_of(const GraphLink* link) const { return Attr_Read<int32_t>(link->row, mark); }
  void set_mark(const GraphLink* link, int32_t value) const { Attr_Write<int32_t>(link->row, mark, value); }
};

// The steps below answer true when the traversal ends there, *status then
// holding what it returns (0 also when a callback stopped it).

// Writes colour 0 and calls initialize, node by node; writes every link mark
// 0 when the traversal is undirected.
template <bool kUndirected>
bool prepare(Graph* graph, const GraphDFSVisitor* visitor, const GraphMarks& marks, void* user, int32_t* status) {
  for (int32_t i = 0; i < graph->node_count; ++i) {
    const GraphNode* node = graph->nodes[i];
    // Without a row there is nowhere to keep the colour. Nodes before this one have by then been
    // painted and shown to initialize.
    if (node->row == nullptr) {
      *status = kStatusBadArgument;
      return true;
    }
    marks.paint(node, kColourWhite);
    if (visitor->initialize != nullptr && Visit_Ends(visitor->initialize(graph, node, user), status)) return true;
  }
  if constexpr (kUndirected) {
    for (ListNode* entry = List_Next(graph->links); entry != nullptr; entry = List_Next(entry)) {
      const GraphLink* link = static_cast<const GraphLink*>(List_Data(entry));
      if (link->row == nullptr) {
        *status = kStatusBadArgument;
        return true;
      }
      // A mark left at kLinkScanned by an earlier traversal would hide a back edge from this one.
      marks.set_mark(link, kLinkUnscanned);
    }
  }
  return false;
}

// Stores the result in *status even on success, so a push can be tested and recorded in one
// expression.
bool fails(int32_t result, int32_t* status) {
  *status = result;
  return result != kStatusOk;
}

// One depth-first tree from root. The node being scanned is held in x; it
// goes back on the stack, with its resume position, when a tree edge leads
// on to a child.
template <bool kUndirected>
bool visit_tree(const Graph* graph, const GraphDFSVisitor* v, const GraphMarks& marks, GraphNode* root,
                Stack* stack, int32_t* resume, void* user, int32_t* status) {
  if (v->start != nullptr && Visit_Ends(v->start(graph, root, user), status)) return true;
  marks.paint(root, kColourGrey);
  if (v->discover != nullptr && Visit_Ends(v->discover(graph, root, user), status)) return true;
  // Needed for the root because it is popped straight away below. A child needs no such reset: it
  // starts with i = 0 in hand, and its entry is written before it is first pushed.
  resume[root->index] = 0;
  if (fails(Stack_Push(stack, reinterpret_cast<int64_t>(root)), status)) return true;

  // Between pops the stack holds the unfinished ancestors of x, the nearest on top. Finishing x
  // therefore resumes its parent, and an empty stack means that the root is finished.
  while (stack->top >= 0) {
    const GraphNode* x = reinterpret_cast<const GraphNode*>(Stack_Pop(stack));
    int32_t i = resume[x->index];
    for (;;) {
      if (i >= x->link_count) {
        // Black is set before finish is called, so the callback already sees the node's final
        // colour.
        marks.paint(x, kColourBlack);
        if (v->finish != nullptr && Visit_Ends(v->finish(graph, x, user), status)) return true;
        break;
      }
      const GraphLink* link = x->adjacency[i];
      GraphNode* y = link->from == x ? link->to : link->from;
      // Read before examine_edge runs, so the link is classified by the colour y had when the scan
      // reached it, whatever the callback does.
      const int32_t colour = marks.colour_of(y);
      // A directed traversal keeps this value throughout, so every link to a grey node counts as a
      // back edge there, even one leading to the tree parent.
      int32_t mark = kLinkUnscanned;
      if constexpr (kUndirected) {
        // The old mark is taken before the new one is set, so just the first of a link's two scans
        // sees it unscanned. Link 0-1, followed from 0 as a tree edge, is already marked when 1
        // scans it, and grey 0 gives no back edge. A second, parallel link 0-1 is still unscanned
        // at that point and does give one.
        mark = marks.mark_of(link);
        marks.set_mark(link, kLinkScanned);
      }
      if (v->examine_edge != nullptr && Visit_Ends(v->examine_edge(graph, link, x, y, user), status)) {
        return true;
      }
      ++i;
      if (colour == kColourWhite) {
        if (v->tree_edge != nullptr && Visit_Ends(v->tree_edge(graph, link, x, y, user), status)) return true;
        // Since i has already moved on, x resumes after the tree link: a child found at entry 2
        // stores 3. Storing the old position would examine the same link again.
        resume[x->index] = i;
        if (fails(Stack_Push(stack, reinterpret_cast<int64_t>(x)), status)) return true;
        marks.paint(y, kColourGrey);
        if (v->discover != nullptr && Visit_Ends(v->discover(graph, y, user), status)) return true;
        // The child is scanned at once without going through the stack; it is pushed only if it
        // finds a child of its own.
        x = y;
        i = 0;
      } else if (colour == kColourGrey && mark == kLinkUnscanned) {
        if (v->back_edge != nullptr && Visit_Ends(v->back_edge(graph, link, x, y, user), status)) return true;
      }
    }
  }
  return false;
}

template <bool kUndirected>
int32_t traverse(Graph* graph, const GraphDFSVisitor* visitor, void* user, int32_t flag, const char16_t* flag_name,
                 const char16_t* operation) {
  if (visitor == nullptr || graph == nullptr) return kStatusBadArgument;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  int32_t status = Graph_RequireInit(graph, settings, flag, flag_name, operation);
  if (status != kStatusOk) return status;
  if (settings == nullptr || graph->nodes == nullptr) return kStatusBadArgument;
  const int32_t n = graph->node_count;

  // n resume positions; never a zero-byte request, which a host may answer with null.
  const size_t resume_bytes = static_cast<size_t>(std::max(n, 1)) * sizeof(int32_t);
  HostBlockGuard resume(settings->pool, host_pool_alloc(settings->pool, resume_bytes, true));
  if (!resume) return kStatusOutOfMemory;
  StackHolder stack(Stack_Create(settings, std::max(10, n / 2), &status), Stack_Destroy);
  if (!stack) return status;

  GraphMarks marks;
  marks.colour = AttrLayout_SlotOffset(graph->node_layout, kNodeAttrColour, sizeof(int32_t));
  marks.mark = kUndirected ? AttrLayout_SlotOffset(graph->link_layout, kLinkAttrMark, sizeof(int32_t)) : 0;
  // The directed case passes the second test with its placeholder 0, so a graph without link marks
  // is refused only by the undirected traversal.
  if (marks.colour == kNoAttrOffset || marks.mark == kNoAttrOffset) return kStatusBadArgument;

  if (prepare<kUndirected>(graph, visitor, marks, user, &status)) return status;
  int32_t* positions = static_cast<int32_t*>(resume.get());
  for (int32_t r = 0; r < n; ++r) {
    GraphNode* root = graph->nodes[r];
    // Nodes reached from an earlier root are already black. With links 0-2 and 1-3, root 0 takes
    // 2, root 1 takes 3, and both 2 and 3 are skipped here.
    if (marks.colour_of(root) != kColourWhite) continue;
    // A callback's stop also ends here with status 0, so the remaining trees are not started.
    if (visit_tree<kUndirected>(graph, visitor, marks, root, stack.get(), positions, user, &status)) return status;
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphDFS_Traverse(Graph* graph, const GraphDFSVisitor* visitor, void* user) {
  return traverse<false>(graph, visitor, user, GraphDFS_Init, u"GraphDFS_Init", u"GraphDFS_Traverse");
}

int32_t GraphUDFS_Traverse(Graph* graph, const GraphDFSVisitor* visitor, void* user) {
  return traverse<true>(graph, visitor, user, GraphUDFS_Init, u"GraphUDFS_Init", u"GraphUDFS_Traverse");
}

// Makes the tests of the directed traversal without painting a node or calling a callback, so a
// refused graph keeps its colours.
int32_t GraphDFS_CheckGraph(const Graph* graph) {
  if (graph == nullptr) return kStatusBadArgument;
  const int32_t status =
      Graph_RequireInit(graph, Graph_GetSettings(graph), GraphDFS_Init, u"GraphDFS_Init", u"GraphDFS_Traverse");
  if (status != kStatusOk) return status;
  if (Graph_GetSettings(graph) == nullptr || graph->nodes == nullptr) return kStatusBadArgument;
  if (AttrLayout_SlotOffset(graph->node_layout, kNodeAttrColour, sizeof(int32_t)) == kNoAttrOffset) {
    return kStatusBadArgument;
  }
  for (int32_t i = 0; i < graph->node_count; ++i)
    if (graph->nodes[i]->row == nullptr) return kStatusBadArgument;
  return kStatusOk;
}

// Tests neither the offset nor the rows before writing through them, so call it only on a graph
// for which GraphDFS_CheckGraph has returned 0.
void GraphDFS_PaintFinished(Graph* graph) {
  GraphMarks marks{AttrLayout_SlotOffset(graph->node_layout, kNodeAttrColour, sizeof(int32_t)), 0};
  for (int32_t i = 0; i < graph->node_count; ++i) marks.paint(graph->nodes[i], kColourBlack);
}
