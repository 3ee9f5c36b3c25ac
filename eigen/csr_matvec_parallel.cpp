#include "eigen/csr_matvec_parallel.h"

#include "eigen/csr_kernels.h"

int32_t EigMatvec_CsrParallel(void* context, const double* x, double* y) {
  const auto* parallel = static_cast<const CsrMatvecContext*>(context);
  const CsrMatrix* matrix = parallel->matrix;
  return Csr_MatvecParallel(matrix->n, matrix->rowStarts, matrix->columnIndexes, matrix->values, x, y,
                            parallel->options);
}

int32_t Csr_MatvecParallel(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                           const double* x, double* y, const EigOptions* /*options*/) {
  // Runs whole on the calling thread until the chunks go to host threads.
  Csr_Matvec(n, rowStarts, columnIndexes, values, x, y);
  return 0;
}
