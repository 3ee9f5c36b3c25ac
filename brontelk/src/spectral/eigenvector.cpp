#include "brontelk/src/spectral/eigenvector.h"

#include <initializer_list>

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/spectral/eigen_solve.h"
#include "brontelk/src/spectral/eigenvector_iterate.h"
#include "brontelk/src/spectral/score_scaling.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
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

int32_t compute(const Graph* graph, int32_t printLevel, int32_t maxIterations, int32_t method, double perturbation,
                const Weighting& w) {
  int32_t code = kStatusOk;
  SparseMatrix* A = Graph_ToSparseMatrix(graph, w.use_weights, kMissingWeightCounts, &code);
  if (A == nullptr) return code;
  if (method == kMethodEigenSolver) {
    code = GraphCentr_EigenSolve(Graph_GetSettings(graph), maxIterations, printLevel, perturbation, w.name, A, w.out);
    if (code == kStatusOk) centr_scale_scores(w.out, Graph_NodeCount(graph));
  } else {
    double eigenvalue = 0.0;
    code = GraphCentr_EigenvectorIterate(A, maxIterations, w.out, &eigenvalue);
  }
  SparseMatrix_Destroy(A);
  return code;
}

}  // namespace

int32_t GraphCentr_Eigenvector(const Graph* graph, int32_t printLevel, int32_t maxIterations, int32_t method,
                               double perturbation, double* weighted, double* unweighted) {
  if (Graph_NodeCount(graph) <= 0) return kStatusOk;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  const bool directed = Graph_GetType(graph) == kGraphDirected;
  if (method == kMethodAutomatic) method = directed ? kMethodPowerIteration : kMethodEigenSolver;
  if (method == kMethodEigenSolver && directed) {
    centr_report(settings, kLevelError, kMessageEigenDirected);
    return kMessageEigenDirected;
  }
  int32_t code = kStatusOk;
  for (const Weighting& w : {Weighting{weighted, 1, u"weighted eigenvector"},
                             Weighting{unweighted, 0, u"unweighted eigenvector"}}) {
    if (w.out == nullptr) continue;
    code = compute(graph, printLevel, maxIterations, method, perturbation, w);
    if (code != kStatusOk) break;
  }
  if (code == kMessageNoConvergence) centr_report(settings, kLevelError, kMessageNoConvergence);
  return code;
}
