/*
 * Checks that the matrix is square and runs the shared power iteration on it, with a small
 * callback supplying the product.
 */
#include "brontelk/src/spectral/eigenvector_iterate.h"

#include "brontelk/src/spectral/power_iteration.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "host/status.h"

namespace {

int32_t multiply(void* matrix, const double* x, double* y) {
  return SparseMatrix_Multiply(static_cast<const SparseMatrix*>(matrix), x, y);
}

}  // namespace

int32_t GraphCentr_EigenvectorIterate(const SparseMatrix* A, int32_t maxIterations, double* out, double* eigenvalue) {
  if (A == nullptr || eigenvalue == nullptr || SparseMatrix_NumRows(A) != SparseMatrix_NumCols(A))
    return kStatusBadArgument;
  // The callback argument is an untyped mutable pointer, hence the cast; multiply restores the
  // const before using the matrix.
  return centr_power_iterate(A->settings, SparseMatrix_NumRows(A), multiply, const_cast<SparseMatrix*>(A),
                             maxIterations, out, eigenvalue);
}
