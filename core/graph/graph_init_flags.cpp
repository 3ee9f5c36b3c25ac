/*
 * Turns the analysis requests of the build options into attribute declarations on the graph, node
 * and link layouts. Graph_DeclareInits walks the requests in a fixed order and chains calls on one
 * Declarer, whose status is read once at the end. Requests overlap, so one id may be declared
 * several times in a call; this relies on a repeated declaration returning kStatusOk, as any other
 * status would stop the rest.
 */
#include "core/graph/graph_init_flags.h"

#include "core/containers/attr_layout.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "host/status.h"

namespace {

// Declarations stop at the first failure and remember its status.
class Declarer {
 public:
  explicit Declarer(Graph* graph) : graph_(graph) {}

  Declarer& G(int32_t id) { return declare(graph_->graph_layout, id, kAttrTypeInt32); }
  Declarer& N(int32_t id) { return declare(graph_->node_layout, id, kAttrTypeInt32); }
  Declarer& L(int32_t id) { return declare(graph_->link_layout, id, kAttrTypeInt32); }
  Declarer& serial() { return declare(graph_->link_layout, kLinkAttrSerial, kAttrTypeInt64); }
  int32_t status() const { return status_; }

 private:
  // After a failure the later calls in the chain do nothing, so the first bad status survives to
  // the end. Declarations made before it are not undone.
  Declarer& declare(AttrLayout* layout, int32_t id, int32_t type) {
    if (status_ == kStatusOk) status_ = AttrLayout_Declare(layout, id, type);
    return *this;
  }

  Graph* graph_;
  int32_t status_ = kStatusOk;
};

// Request value 3 passes both this test and unweighted, 1 and 2 pass one each, and other values
// pass neither.
bool weighted(int32_t request) { return request == 1 || request == 3; }
bool unweighted(int32_t request) { return request == 2 || request == 3; }

}  // namespace

int32_t Graph_DeclareInits(Graph* graph, const GraphBuildOptions* options) {
  if (graph == nullptr || options == nullptr) return kStatusBadArgument;
  // Any type other than kGraphUndirected takes the directed branches below.
  const bool undirected = options->graph_type == kGraphUndirected;
  Declarer d(graph);

  if (options->component_request != 0) {
    if (undirected) {
      d.G(GraphConComp_Init).G(GraphUDFS_Init).N(kNodeAttrColour).L(kLinkAttrMark);
    } else {
      d.G(GraphSConComp_Init).G(GraphDFS_Init).N(kNodeAttrColour);
    }
  }
  if (options->biconnected_request != 0) {
    d.G(GraphBiConComp_Init).G(GraphDFS_Init).N(kNodeAttrColour).serial();
  }
  {
    const int32_t a = options->centr_link_request_a;
    const int32_t b = options->centr_link_request_b;
    // The two link requests are merged: with a = 1 and b = 2 both w and u hold, so serials, the
    // BFS flag with node colours and the Dijkstra flag are all declared. A path request of 2 alone
    // adds the BFS flag and colours but no serials.
    const bool w = weighted(a) || weighted(b);
    const bool u = unweighted(a) || unweighted(b);
    if (w || u) d.serial();
    if (u || unweighted(options->centr_path_request)) d.G(GraphBFS_Init).N(kNodeAttrColour);
    if (w || weighted(options->centr_path_request)) d.G(GraphShortPath_DijkInit);
    d.G(GraphCentr_Init);
  }
  if (options->shortest_path_request != 0) {
    d.G(GraphShortPath_DijkInit).G(GraphBFS_Init).N(kNodeAttrColour);
  }
  if (options->reach_request != 0) {
    d.G(GraphBFS_Init).N(kNodeAttrColour).G(GraphReach_Init);
  }
  if (options->summary_request != 0) {
    d.G(GraphSummary_Init);
    if (undirected) {
      d.G(GraphConComp_Init).G(GraphUDFS_Init).N(kNodeAttrColour).L(kLinkAttrMark);
      d.G(GraphBiConComp_Init).G(GraphDFS_Init).serial();
    } else {
      d.G(GraphSConComp_Init).G(GraphDFS_Init).N(kNodeAttrColour);
    }
    d.G(GraphShortPath_DijkInit).G(GraphBFS_Init).N(kNodeAttrColour);
  }
  if (options->dfs_request != 0) {
    d.G(GraphTraverse_Init);
    if (undirected) {
      d.G(GraphUDFS_Init).N(kNodeAttrColour).L(kLinkAttrMark);
    } else {
      d.G(GraphDFS_Init).N(kNodeAttrColour);
    }
  }
  if (options->link_serial_request != 0) d.serial();
  // Needs the same set as components on an undirected graph, plus serials, whatever the graph type
  // is.
  if (options->undirected_connectivity_request != 0) {
    d.serial().G(GraphConComp_Init).G(GraphUDFS_Init).N(kNodeAttrColour).L(kLinkAttrMark);
  }
  return d.status();
}
