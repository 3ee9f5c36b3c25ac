/*
 * Computes the dominant eigenvector of a square matrix, solving a second time with a perturbation
 * when the top two eigenvalues tie. The sparse-matrix entry point only merges and compacts its
 * argument in place, then passes borrowed arrays to the compressed-row one, which does the
 * solving. A null output makes both return success without work.
 */
#include "brontelk/src/spectral/eigen_solve.h"

#include "brontelk/src/spectral/centr_solver.h"
#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

int32_t GraphCentr_EigenSolve(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                              double perturbation, const char16_t* name, SparseMatrix* A, double* out) {
  if (out == nullptr) return kStatusOk;
  if (settings == nullptr || A == nullptr || A->majorDim != A->minorDim) return kStatusBadArgument;
  // Parallel links would store one place twice; the solver takes each place once.
  int32_t code = SparseMatrix_SumDuplicates(A);
  // A row's end is read from the next row's start, so rows must lie back to back; the array
  // pointers are taken only after this step.
  if (code == kStatusOk) code = SparseMatrix_Compact(A);
  if (code != kStatusOk) return code;
  const CsrMatrix matrix{A->majorDim, SparseMatrix_Starts(A), SparseMatrix_Indexes(A), SparseMatrix_Values(A)};
  return GraphCentr_EigenSolveCsr(settings, maxIterations, printLevel, perturbation, name, matrix, out);
}

int32_t GraphCentr_EigenSolveCsr(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                                 double perturbation, const char16_t* name, const CsrMatrix& A, double* out) {
  if (out == nullptr) return kStatusOk;
  const int32_t n = A.n;
  if (settings == nullptr || settings->pool == nullptr || n < 1) return kStatusBadArgument;
  int32_t code = kStatusOk;
  EigOptions* options = centr_solver_options(settings, n, maxIterations, &code);
  if (options == nullptr) return code;
  HostBlockGuard sums(settings->pool, host_pool_alloc(settings->pool, sizeof(double) * static_cast<size_t>(n), false));
  if (!sums) {
    EigOptions_Free(&options);
    return kStatusOutOfMemory;
  }
  double eigenvalues[2];
  code = centr_solve_csr(settings, A, static_cast<double*>(sums.get()), options, eigenvalues, out);
  // The eigenvalues are filled only by a successful solve, so the code is tested first.
  if (code == kStatusOk && centr_top_pair_tied(n, eigenvalues)) {
    code = centr_tie_answer(settings, printLevel, perturbation, name);
    // The second solve overwrites the first vector in out and uses the same options, which are
    // therefore freed only afterwards.
    if (code == kStatusOk) code = centr_solve_perturbed(settings, A, perturbation, options, out);
  }
  EigOptions_Free(&options);
  return code;
}
