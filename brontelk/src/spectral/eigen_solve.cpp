#include "brontelk/src/spectral/eigen_solve.h"

#include "brontelk/src/spectral/centr_solver.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "host/status.h"

int32_t GraphCentr_EigenSolve(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                              double perturbation, const char16_t* name, SparseMatrix* A, double* out) {
  if (out == nullptr) return kStatusOk;
  if (settings == nullptr || A == nullptr || A->majorDim != A->minorDim) return kStatusBadArgument;
  // Parallel links would store one place twice; the solver takes each place once.
  int32_t code = SparseMatrix_SumDuplicates(A);
  if (code == kStatusOk) code = SparseMatrix_Compact(A);
  if (code != kStatusOk) return code;
  const int32_t n = A->majorDim;
  EigOptions* options = centr_solver_options(settings, n, maxIterations, &code);
  if (options == nullptr) return code;
  const int32_t* starts = SparseMatrix_Starts(A);
  const int32_t* indexes = SparseMatrix_Indexes(A);
  const double* values = SparseMatrix_Values(A);
  double eigenvalues[2];
  code = centr_solve_csr(settings, n, starts, indexes, values, options, eigenvalues, out);
  if (code == kStatusOk && centr_top_pair_tied(n, eigenvalues)) {
    code = centr_tie_answer(settings, printLevel, perturbation, name);
    if (code == kStatusOk) code = centr_solve_perturbed(settings, n, starts, indexes, values, perturbation, options, out);
  }
  EigOptions_Free(&options);
  return code;
}
