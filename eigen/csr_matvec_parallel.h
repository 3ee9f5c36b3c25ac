// The matrix-vector product for a thread count above 1.
#pragma once

#include <cstdint>

#include "eigen/eig_options.h"
#include "eigen/eig_problem.h"

struct CsrMatvecContext {
  const CsrMatrix* matrix;
  const EigOptions* options;
};

// Context: a CsrMatvecContext. The result of Csr_MatvecParallel.
int32_t EigMatvec_CsrParallel(void* context, const double* x, double* y);

// y = A·x split by the options' thread count; 0 on success, 1 when an array
// cannot be had from the options' pool, else the host wait's code.
int32_t Csr_MatvecParallel(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                           const double* x, double* y, const EigOptions* options);
