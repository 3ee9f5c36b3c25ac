/*
 * Scores the nodes of a graph by the dominant eigenvector of its adjacency matrix, once with link
 * weights and once with plain links. The entry function settles the method and then takes one of
 * two routes. The power iteration builds and frees a sparse matrix for each requested output,
 * while the eigen-solver route reads the graph once and changes only the value array between its
 * solves. Results go straight into the caller's arrays, and the first failing code ends the run
 * and is returned.
 */
#include "brontelk/src/spectral/eigenvector.h"

#include <array>
#include <utility>

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/spectral/adjacency_matrix.h"
#include "brontelk/src/spectral/eigen_solve.h"
#include "brontelk/src/spectral/eigenvector_iterate.h"
#include "brontelk/src/spectral/score_scaling.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "core/sparse_matrix/sparse_matrix_build.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

constexpr int32_t kMethodAutomatic = -1;
constexpr int32_t kMethodEigenSolver = 1;
constexpr int32_t kMethodPowerIteration = 2;
constexpr double kMissingWeightCounts = 1.0;

struct Weighting {
  double* out;
  int32_t use_weights;
  const char16_t* name;
};
// Weighted first: a failure there leaves the unweighted array unwritten.
using Weightings = std::array<Weighting, 2>;

int32_t iterate(const Graph* graph, int32_t maxIterations, const Weighting& w) {
  int32_t code = kStatusOk;
  // The values are part of the matrix, so each weighting builds its own here; on a null return the
  // reason is in code.
  SparseMatrix* A = Graph_ToSparseMatrix(graph, w.use_weights, kMissingWeightCounts, &code);
  if (A == nullptr) return code;
  // The iteration rejects a null eigenvalue pointer, so a local receives the value, which is then
  // dropped.
  double eigenvalue = 0.0;
  code = GraphCentr_EigenvectorIterate(A, maxIterations, w.out, &eigenvalue);
  SparseMatrix_Destroy(A);
  return code;
}

// Both weightings through the eigen-solver on one matrix structure, read
// once from a compact adjacency: a link weighs its attribute 60 (a missing
// value counting 1) or 1.
int32_t solve(const Graph* graph, int32_t printLevel, int32_t maxIterations, double perturbation,
              const Weightings& weightings) {
  GraphExtSettings* settings = Graph_GetSettings(graph);
  const int32_t n = Graph_NodeCount(graph);
  bool weights = false;
  // Weights are requested only when a weighted output is wanted and the graph has the attribute;
  // an unweighted request alone asks for none.
  for (const Weighting& w : weightings) weights |= w.out != nullptr && w.use_weights != 0;
  weights = weights && Graph_HasLinkAttr(graph, kLinkAttrWeight) != 0;
  AdjacencyMatrix matrix;
  {
    CompactAdjacency adjacency;
    CompactAdjacencyRequest request;
    request.lengths = weights ? AdjacencyLengths::weight : AdjacencyLengths::none;
    int32_t code = adjacency.build(graph, settings->pool, request);
    if (code == kStatusOk) code = matrix.build(std::move(adjacency), settings->pool);
    if (code != kStatusOk) return code;
  }
  for (const Weighting& w : weightings) {
    if (w.out == nullptr) continue;
    // When there are no lengths, the weighted run falls back to the counts, so both outputs are
    // then solved from the same values.
    const double* values = w.use_weights != 0 && matrix.lengths() != nullptr ? matrix.lengths() : matrix.counts();
    const CsrMatrix A{n, matrix.starts(), matrix.indexes(), values};
    const int32_t code =
        GraphCentr_EigenSolveCsr(settings, maxIterations, printLevel, perturbation, w.name, A, w.out);
    if (code != kStatusOk) return code;
    // The array holds 2n doubles, but only n is passed: the scores are the first vector, and the
    // second stays as the solver left it.
    centr_scale_scores(w.out, n);
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphCentr_Eigenvector(const Graph* graph, int32_t printLevel, int32_t maxIterations, int32_t method,
                               double perturbation, double* weighted, double* unweighted) {
  if (Graph_NodeCount(graph) <= 0) return kStatusOk;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  const bool directed = Graph_GetType(graph) == kGraphDirected;
  if (method == kMethodAutomatic) method = directed ? kMethodPowerIteration : kMethodEigenSolver;
  // Reached only by an explicit request for the eigen-solver, since the automatic choice has
  // already sent directed graphs to the power iteration.
  if (method == kMethodEigenSolver && directed) {
    centr_report(settings, kLevelError, kMessageEigenDirected);
    return kMessageEigenDirected;
  }
  const Weightings weightings = {Weighting{weighted, 1, u"weighted eigenvector"},
                                 Weighting{unweighted, 0, u"unweighted eigenvector"}};
  int32_t code = kStatusOk;
  if (method == kMethodEigenSolver) {
    // With both arrays null this skips reading the graph, which solve would otherwise do before
    // looking at the outputs.
    if (weighted != nullptr || unweighted != nullptr)
      code = solve(graph, printLevel, maxIterations, perturbation, weightings);
  } else {
    for (const Weighting& w : weightings) {
      if (w.out == nullptr) continue;
      code = iterate(graph, maxIterations, w);
      if (code != kStatusOk) break;
    }
  }
  // Neither route reports this code itself, so it is reported once here, whichever weighting
  // failed.
  if (code == kMessageNoConvergence) centr_report(settings, kLevelError, kMessageNoConvergence);
  return code;
}
