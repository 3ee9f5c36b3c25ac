// The dominant eigenvector of a symmetric sparse matrix through the eigen-solver.
#pragma once

#include <cstdint>

#include "eigen/eig_problem.h"

struct GraphExtSettings;
struct SparseMatrix;

// Sums A's repeated entries and compacts it (its failure code ends the
// call), then solves for the two top eigenpairs into out (2n doubles: the
// dominant vector, then the second), unscaled. When the two top eigenvalues
// are within 1e-8 of the larger magnitude (centr_top_pair_tied) the
// dominant one is not unique: with a perturbation at or
// below 0 that is 0x82fff1cc (reported with the name), above 0 the matrix
// plus perturbation times A's smallest stored magnitude in every entry is
// solved instead (warning 0x82fff1cd at a print level above 0). A null out
// gives 0. Codes: 0, 0x803fc002, 0x82fff283 (not reported), 0x82fff1cc,
// 7 when the settings' interrupt check asks, 0x803fc003.
int32_t GraphCentr_EigenSolve(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                              double perturbation, const char16_t* name, SparseMatrix* A, double* out);

// The same solve of a matrix in compressed rows that stores each place at
// most once (read only; values null when they are all 1). The second pair is refined only as far as
// telling it from the first needs, so the second vector of out is the
// solver's approximation of it; a matrix without negative values starts
// from its row sums.
int32_t GraphCentr_EigenSolveCsr(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                                 double perturbation, const char16_t* name, const CsrMatrix& A, double* out);
