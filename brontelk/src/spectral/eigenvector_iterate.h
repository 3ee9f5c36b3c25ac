// Eigenvector scores by power iteration on a sparse matrix.
#pragma once

#include <cstdint>

struct SparseMatrix;

// The power iteration (power_iteration.h) with M = A (A·x by
// SparseMatrix_Multiply) into out (n doubles), unscaled; workspace and the
// interrupt check from A's settings. *eigenvalue receives the last norm
// used. Codes: 0, 0x82fff283 (not reported), 7, 0x803fc002, and the
// product's 0x803fc003.
int32_t GraphCentr_EigenvectorIterate(const SparseMatrix* A, int32_t maxIterations, double* out, double* eigenvalue);
