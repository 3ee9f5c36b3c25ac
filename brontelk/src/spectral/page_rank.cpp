/*
 * Turns a graph into columns of link ends and weights and runs the page rank iteration over them,
 * once with the weights and once without. Both runs share one table, which is built only after the
 * method and the output arrays show that there is work to do. The weighted run goes first, and its
 * failure skips the other.
 */
#include "brontelk/src/spectral/page_rank.h"

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/spectral/page_rank_iterate.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/util/missing_value.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

constexpr int32_t kMethodAutomatic = -1;
constexpr int32_t kMethodEigenSolver = 1;
constexpr int32_t kMethodPowerIteration = 2;

// The graph as link columns in link-list order, with its weights when it has them.
GraphLinkTable* flatten(const Graph* graph, GraphExtSettings* settings, int32_t* status) {
  GraphBuildOptions* options = GraphBuildOptions_Create(settings, status);
  if (options == nullptr) return nullptr;
  GraphBuildOptions_Set(options, kBuildGraphType, Graph_GetType(graph));
  if (Graph_HasLinkAttr(graph, kLinkAttrWeight) != 0) GraphBuildOptions_Set(options, kLinkAttrWeight, 1);
  GraphLinkTable* table = GraphLinkTable_Create(graph, options, status);
  // The options are needed only while the table is made, so they are freed whether or not that
  // succeeded.
  GraphBuildOptions_Free(options);
  return table;
}

int32_t iterate(const GraphLinkTable* table, int32_t debugLevel, const double* weights, double damping,
                double tolerance, double* rank) {
  // The graph type goes along because on an undirected graph a link carries rank in both
  // directions.
  return GraphCentr_PageRankIterate(table->settings, debugLevel, table->from, table->to, weights, table->node_count,
                                    table->link_count, table->graph_type, damping, tolerance, rank);
}

}  // namespace

int32_t GraphCentr_PageRank(const Graph* graph, int32_t method, int32_t debugLevel, double damping, double tolerance,
                            double* weighted, double* unweighted) {
  if (graph == nullptr) return kStatusBadArgument;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  if (method == kMethodEigenSolver) {
    centr_report(settings, kLevelError, kMessagePageRankMethod);
    return kMessagePageRankMethod;
  }
  // A method such as 0 or 3 ends here with code 0 and leaves both arrays untouched, so a return of
  // 0 alone does not prove that ranks were written.
  if (method != kMethodAutomatic && method != kMethodPowerIteration) return kStatusOk;
  if (weighted == nullptr && unweighted == nullptr) return kStatusOk;
  int32_t status = kStatusOk;
  GraphLinkTable* table = flatten(graph, settings, &status);
  if (table == nullptr) return status;
  if (weighted != nullptr) {
    // The iteration adds weights as it finds them, so missing ones are replaced beforehand.
    // Without a weight column the null pointer is passed on, and the iteration counts each link as
    // 1.0.
    if (double* column = table->link_weight) {
      for (int64_t k = 0; k < table->link_count; ++k)
        if (IsMissingValue(column[k])) column[k] = 1.0;
    }
    status = iterate(table, debugLevel, table->link_weight, damping, tolerance, weighted);
  }
  if (unweighted != nullptr && status == kStatusOk)
    status = iterate(table, debugLevel, nullptr, damping, tolerance, unweighted);
  GraphLinkTable_Destroy(table);
  return status;
}
