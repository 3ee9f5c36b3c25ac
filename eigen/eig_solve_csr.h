// The CSR entry of the eigen-solver: sizes the search space from the matrix
// and runs the Davidson iteration on it.
#pragma once

#include <cstdint>

#include "eigen/eig_options.h"

// nev = min(option 26, n) eigenpairs at the end chosen by option 25 of the
// symmetric n × n matrix in compressed-row form (read only). Outputs:
// eigenvalues (nev), eigenvectors (n × nev, column-major), residuals (nev).
// Result: a code of eig_codes.h or the callback's own; 9 when n < 1, an
// array is missing, the arrays are not a well-formed n × n matrix or a value
// is not finite.
int32_t EigSolve_Csr(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                     const EigOptions* options, double* eigenvalues, double* eigenvectors, double* residuals);

// EigSolve_Csr that also reports, when products is not null, the
// matrix-vector products the solve did (for measurements).
int32_t EigSolve_CsrCounting(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                             const EigOptions* options, double* eigenvalues, double* eigenvectors,
                             double* residuals, int64_t* products);
