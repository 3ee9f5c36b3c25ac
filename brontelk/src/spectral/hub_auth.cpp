/*
 * Computes hub and authority scores of a directed graph, first weighted, then unweighted. For each
 * weighting it builds the adjacency matrix and its transpose and picks a route: power iteration, a
 * single eigen-solve when the matrix is symmetric, or solves of the two products. In the last
 * route the hubs come first, because the authorities can often be derived from them by a
 * multiplication instead of a second solve. The entry function checks the graph type and reports a
 * failure to converge, while the pair function passes that code up.
 */
#include "brontelk/src/spectral/hub_auth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/spectral/eigen_solve.h"
#include "brontelk/src/spectral/hub_auth_iterate.h"
#include "brontelk/src/spectral/hub_auth_product_solve.h"
#include "brontelk/src/spectral/score_scaling.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "core/sparse_matrix/sparse_matrix_build.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

constexpr int32_t kMethodAutomatic = -1;
constexpr int32_t kMethodEigenSolver = 1;
constexpr double kMissingWeightCounts = 1.0;
constexpr char16_t kGraphTypeName[] = u"hub/auth centrality";

// unique_ptr does not call its deleter on a null pointer, so a matrix that could not be built
// needs no special handling.
struct MatrixDeleter {
  void operator()(SparseMatrix* matrix) const { SparseMatrix_Destroy(matrix); }
};
using MatrixHandle = std::unique_ptr<SparseMatrix, MatrixDeleter>;

struct Names {
  const char16_t* hub;
  const char16_t* authority;
};

int32_t iterate(const SparseMatrix* A, const SparseMatrix* At, int32_t maxIterations, double* hub,
                double* authority) {
  double eigenvalue = 0.0;
  int32_t code = kStatusOk;
  // Hubs run first and their failure skips the authorities; both runs share one eigenvalue
  // variable because the value is not used afterwards.
  if (hub != nullptr) code = GraphCentr_HubIterate(A, At, maxIterations, hub, &eigenvalue);
  if (code == kStatusOk && authority != nullptr)
    code = GraphCentr_AuthorityIterate(A, At, maxIterations, authority, &eigenvalue);
  return code;
}

// A·Aᵀ = Aᵀ·A = A², whose eigenvectors are A's: one solve serves both.
int32_t solve_symmetric(const GraphExtSettings* settings, SparseMatrix* A, int32_t maxIterations, int32_t printLevel,
                        double perturbation, const Names& names, double* hub, double* authority) {
  const int32_t n = A->majorDim;
  // The solve writes into whichever array was asked for, hubs first, and the name passed for
  // messages follows the same choice.
  double* out = hub != nullptr ? hub : authority;
  const int32_t code = GraphCentr_EigenSolve(settings, maxIterations, printLevel, perturbation,
                                             hub != nullptr ? names.hub : names.authority, A, out);
  if (code != kStatusOk) return code;
  centr_scale_scores(out, n);
  // Only the n scores are copied, after scaling, so the authority array does not receive the
  // solver's second vector.
  if (hub != nullptr && authority != nullptr) std::memcpy(authority, hub, sizeof(double) * static_cast<size_t>(n));
  return kStatusOk;
}

// For a unit eigenvector h of A·Aᵀ with eigenvalue σ² > 0, Aᵀ·h / σ is one
// of Aᵀ·A with the same eigenvalue, and both products have one spectrum: the
// authorities of an untied solve follow from the hubs with one product per
// vector. Each vector is brought to unit length, as the solver gives them.
// False when Aᵀ·h is 0 (no eigenvalue above 0 to carry it).
bool authority_from_hubs(const SparseMatrix* At, int32_t n, const double* hub, double* authority) {
  // With one node there is only one vector to convert. As an example, a single link 0→1 of weight
  // 2 has the hub vector (1, 0); Aᵀ turns it into (0, 2), whose length is 2, and the division
  // gives the authority vector (0, 1).
  for (int32_t v = 0; v < std::min(n, 2); ++v) {
    double* a = authority + static_cast<size_t>(v) * n;
    SparseMatrix_MultiplyLines(At, hub + static_cast<size_t>(v) * n, a);
    double norm = 0.0;
    for (int32_t i = 0; i < n; ++i) norm += a[i] * a[i];
    norm = std::sqrt(norm);
    // Only a vanishing first vector sends the caller to a separate solve. A vanishing second one
    // is stored as zeros, since the division below is skipped for a zero norm.
    if (norm == 0.0 && v == 0) return false;
    for (int32_t i = 0; i < n; ++i) a[i] = norm > 0.0 ? a[i] / norm : 0.0;
  }
  return true;
}

int32_t solve_products(const GraphExtSettings* settings, SparseMatrix* A, SparseMatrix* At, int32_t maxIterations,
                       int32_t printLevel, double perturbation, const Names& names, double* hub, double* authority) {
  const int32_t n = A->majorDim;
  HostPool* pool = settings->pool;
  HostBlockGuard dense(pool, host_pool_alloc(pool, sizeof(double) * static_cast<size_t>(n), false));
  // The second block is requested only when the first was obtained, so testing mark alone covers
  // both allocations.
  HostBlockGuard mark(pool, dense ? host_pool_alloc(pool, sizeof(int32_t) * static_cast<size_t>(n), false) : nullptr);
  if (!mark) return kStatusOutOfMemory;
  auto* denseArray = static_cast<double*>(dense.get());
  auto* markArray = static_cast<int32_t*>(mark.get());
  // Stays false when no hubs are wanted, when the top pair tied or when the derivation fails; the
  // authorities then get their own solve.
  bool derived = false;
  // Lines of At are the rows of Aᵀ, and (Aᵀ)ᵀ·Aᵀ = A·Aᵀ.
  if (hub != nullptr) {
    bool tied = false;
    const int32_t code = GraphCentr_HubAuthProductSolve(settings, maxIterations, printLevel, perturbation, names.hub,
                                                        At, A, hub, markArray, denseArray, &tied);
    if (code != kStatusOk) return code;
    // After a tie the hub vector belongs to the perturbed product, not to A·Aᵀ, so the relation
    // used by authority_from_hubs no longer holds. The order of the tests also keeps that function
    // from running without an authority array.
    derived = authority != nullptr && !tied && authority_from_hubs(At, n, hub, authority);
    // Scaling comes after the derivation, which starts from the hub vector at the length the
    // solver gave it.
    centr_scale_scores(hub, n);
  }
  if (authority != nullptr) {
    if (!derived) {
      // The matrices are swapped against the hub solve, which turns the product into Aᵀ·A. No tie
      // flag is asked for, as nothing is derived from this result.
      const int32_t code = GraphCentr_HubAuthProductSolve(settings, maxIterations, printLevel, perturbation,
                                                          names.authority, A, At, authority, markArray, denseArray,
                                                          nullptr);
      if (code != kStatusOk) return code;
    }
    centr_scale_scores(authority, n);
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphCentr_HubAuthPair(const Graph* graph, double* hub, double* authority, int32_t maxIterations,
                               int32_t method, int32_t weighted, int32_t printLevel, double perturbation) {
  if (hub == nullptr && authority == nullptr) return kStatusOk;
  int32_t code = kStatusOk;
  MatrixHandle A(Graph_ToSparseMatrix(graph, weighted, kMissingWeightCounts, &code));
  if (A == nullptr) return code;
  MatrixHandle At(SparseMatrix_Transpose(A.get(), &code));
  if (At == nullptr) return code;
  // Only the eigen-solver value is tested, so an automatic method of -1 passed in here would run
  // the power iteration; GraphCentr_HubAuth replaces it beforehand. This route uses A before its
  // repeated entries are summed.
  if (method != kMethodEigenSolver) return iterate(A.get(), At.get(), maxIterations, hub, authority);

  const Names names = weighted != 0 ? Names{u"weighted hub", u"weighted authority"}
                                    : Names{u"unweighted hub", u"unweighted authority"};
  const GraphExtSettings* settings = Graph_GetSettings(graph);
  // Parallel links store one place twice, and the symmetry test compares single entries.
  code = SparseMatrix_SumDuplicates(A.get());
  if (code != kStatusOk) return code;
  // For example, two links 0→1 of weight 1 and one link 1→0 of weight 2 make a symmetric matrix,
  // which shows only after the first two are summed to 2.
  if (SparseMatrix_IsSymmetric(SparseMatrix_NumRows(A.get()), SparseMatrix_NumCols(A.get()), A->starts, A->lengths,
                               A->indexes, A->values) != 0) {
    return solve_symmetric(settings, A.get(), maxIterations, printLevel, perturbation, names, hub, authority);
  }
  return solve_products(settings, A.get(), At.get(), maxIterations, printLevel, perturbation, names, hub, authority);
}

int32_t GraphCentr_HubAuth(const Graph* graph, int32_t printLevel, int32_t maxIterations, int32_t method,
                           double perturbation, double* weightedHub, double* unweightedHub,
                           double* weightedAuthority, double* unweightedAuthority) {
  if (Graph_NodeCount(graph) <= 0) return kStatusOk;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  if (method == kMethodAutomatic) method = kMethodEigenSolver;
  // The type is checked before any matrix is built, so a refused graph leaves all four arrays
  // untouched.
  if (Graph_GetType(graph) != kGraphDirected) {
    centr_report_text(settings, kLevelError, kMessageHubAuthGraphType, kGraphTypeName);
    return kMessageHubAuthGraphType;
  }
  int32_t code = GraphCentr_HubAuthPair(graph, weightedHub, weightedAuthority, maxIterations, method, 1, printLevel,
                                        perturbation);
  if (code == kStatusOk)
    code = GraphCentr_HubAuthPair(graph, unweightedHub, unweightedAuthority, maxIterations, method, 0, printLevel,
                                  perturbation);
  // The code may come from either weighting; reporting it here gives one message per call.
  if (code == kMessageNoConvergence) centr_report(settings, kLevelError, kMessageNoConvergence);
  return code;
}
