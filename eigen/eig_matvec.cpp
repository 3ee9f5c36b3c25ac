/*
 * Adapts the serial compressed-row product to the solver's callback signature, reading the matrix
 * through the context.
 */
#include "eigen/eig_matvec.h"

#include "eigen/csr_kernels.h"

int32_t EigMatvec_Csr(void* context, const double* x, double* y) {
  const auto* matrix = static_cast<const CsrMatrix*>(context);
  Csr_Matvec(matrix->n, matrix->rowStarts, matrix->columnIndexes, matrix->values, x, y);
  return 0;
}
