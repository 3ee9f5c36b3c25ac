// The CSR entry of the eigen-solver: sizes the search space from the matrix
// and runs the Davidson iteration on it.
#pragma once

#include <cstdint>

#include "eigen/eig_options.h"
#include "eigen/eig_problem.h"

// nev = min(option 26, n) eigenpairs at the end chosen by option 25 of the
// symmetric n × n matrix in compressed-row form (read only). Outputs:
// eigenvalues (nev), eigenvectors (n × nev, column-major), residuals (nev).
// Result: a code of eig_codes.h or the callback's own; 9 when n < 1, an
// array is missing, the arrays are not a well-formed n × n matrix or a value
// is not finite.
int32_t EigSolve_Csr(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                     const EigOptions* options, double* eigenvalues, double* eigenvectors, double* residuals);

// True for arrays that EigSolve_Csr takes: a well-formed n × n matrix, n at
// least 1, every value finite.
bool EigSolve_CsrAccepts(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values);

// EigSolve_Csr that also reports, when products is not null, the
// matrix-vector products the solve did (for measurements).
int32_t EigSolve_CsrCounting(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                             const EigOptions* options, double* eigenvalues, double* eigenvectors,
                             double* residuals, int64_t* products);

// The same solve for a symmetric matrix that is only applied, never stored
// (a product of two sparse matrices, say): sized from its order, its stored
// entries and its infinity norm (an upper bound serves), solved through the
// callback; the dense path expands it through the callback. 9 for a missing
// array or callback, n < 1, or a norm that is negative or not finite.
int32_t EigSolve_Operator(int32_t n, int64_t entries, double norm, EigMatvecFn matvec, void* context,
                          const EigOptions* options, double* eigenvalues, double* eigenvectors, double* residuals);

// What a caller knows of its matrix that saves products. A start vector
// near the wanted end's eigenvector shortens the way there. A separation
// serves a caller that asks of the later pairs only whether they stand
// farther than it from the first: each is accepted once its Ritz value lies
// farther from the first's than the separation and ten thousand times its
// residual, and refined to the full tolerance only while it does not. So
// that an eigenvalue repeating the first one shows in the basis, the last
// three columns of the start block then grow from a random vector.
struct EigGuide {
  const double* start;  // n entries, or null
  double separation;    // 0: every pair to the full tolerance
};

// EigSolve_Operator with a guide; its start vector is read before the first
// product and not kept.
int32_t EigSolve_OperatorGuided(int32_t n, int64_t entries, double norm, EigMatvecFn matvec, void* context,
                                const EigGuide& guide, const EigOptions* options, double* eigenvalues,
                                double* eigenvectors, double* residuals);
