// Matrix-vector callbacks over a CsrMatrix.
#pragma once

#include <cstdint>

#include "eigen/eig_problem.h"

// Context: a CsrMatrix. Runs Csr_Matvec over all rows; always 0.
int32_t EigMatvec_Csr(void* context, const double* x, double* y);
