/*
 * Turns a graph's adjacency lists into a row-majored matrix in three passes over the nodes. The
 * first checks the nodes and totals their links, the second collects the row lengths from which
 * SparseMatrix_CreateLines lays out the matrix, and the third writes columns and values straight
 * into it. The graph must not change between passes, since the row sizes are fixed before the
 * links are read.
 */
#include "core/sparse_matrix/sparse_matrix_build.h"

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "host/host_block_guard.h"
#include "core/util/missing_value.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

SparseMatrix* Graph_ToSparseMatrix(const Graph* graph, int32_t useWeights, double replacement, int32_t* status) {
  set_status(status, kStatusBadArgument);
  if (graph == nullptr || graph->settings == nullptr || graph->settings->pool == nullptr) return nullptr;
  const int32_t n = graph->node_count;
  if (n < 0 || (n > 0 && graph->nodes == nullptr)) return nullptr;
  // One entry per adjacency entry: counted from the nodes rather than taken
  // as 2m, since a self-link is listed once.
  int64_t entries = 0;
  // Later passes dereference nodes and adjacency arrays without testing them again, so every node
  // is checked here. The total is 64-bit and is compared with the limit before it is narrowed.
  for (int32_t i = 0; i < n; ++i) {
    const GraphNode* node = graph->nodes[i];
    if (node == nullptr || node->link_count < 0 || (node->link_count > 0 && node->adjacency == nullptr)) return nullptr;
    entries += node->link_count;
  }
  if (entries > INT32_MAX) return nullptr;
  // Without the declared attribute, a request for weights falls back to 1.0 for every link.
  const bool weighted = useWeights != 0 && Graph_HasLinkAttr(graph, kLinkAttrWeight) != 0;

  GraphExtSettings* settings = graph->settings;
  HostPool* pool = settings->pool;
  set_status(status, kStatusOutOfMemory);
  // An empty graph still asks for one element, so a null block can only mean that memory ran out.
  HostBlockGuard lengthBlock(pool, host_pool_alloc(pool, static_cast<size_t>(n > 0 ? n : 1) * sizeof(int32_t), false));
  if (!lengthBlock) return nullptr;
  auto* lengths = static_cast<int32_t*>(lengthBlock.get());
  for (int32_t i = 0; i < n; ++i) lengths[i] = graph->nodes[i]->link_count;
  int32_t created = kStatusOk;
  SparseMatrix* matrix =
      SparseMatrix_CreateLines(settings, kSparseRowMajored, n, n, static_cast<int32_t>(entries), lengths, &created);
  // Creation can fail with a partly built matrix, which is destroyed here so that the caller only
  // ever gets a complete one or null.
  if (created != kStatusOk) {
    SparseMatrix_Destroy(matrix);
    set_status(status, created);
    return nullptr;
  }
  // Written in place, line i from its start.
  for (int32_t i = 0; i < n; ++i) {
    const GraphNode* node = graph->nodes[i];
    int32_t* indexes = matrix->indexes + matrix->starts[i];
    double* values = matrix->values + matrix->starts[i];
    for (int32_t k = 0; k < node->link_count; ++k) {
      const GraphLink* link = node->adjacency[k];
      // Columns follow the adjacency order and are not sorted or merged, so parallel links give
      // repeated columns in a row.
      indexes[k] = GraphLink_OtherEnd(link, node)->index;
      double value = 1.0;
      if (weighted) {
        value = GraphLink_Weight(link, graph);
        if (IsMissingValue(value)) value = replacement;
      }
      values[k] = value;
    }
  }
  set_status(status, kStatusOk);
  return matrix;
}
