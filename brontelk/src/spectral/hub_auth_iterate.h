// Hub and authority scores by power iteration.
#pragma once

#include <cstdint>

struct SparseMatrix;

// The power iteration (power_iteration.h) into out (n doubles), unscaled,
// with M = A·Aᵀ for hubs and M = Aᵀ·A for authorities; A is the row-majored
// adjacency matrix and At its transpose (SparseMatrix_Transpose), and each
// product is two passes over their stored entries. Workspace and the
// interrupt check come from A's settings. Codes: 0, 0x82fff283 (not
// reported), 7, 0x803fc002, 0x803fc003.
int32_t GraphCentr_HubIterate(const SparseMatrix* A, const SparseMatrix* At, int32_t maxIterations, double* out,
                              double* eigenvalue);
int32_t GraphCentr_AuthorityIterate(const SparseMatrix* A, const SparseMatrix* At, int32_t maxIterations,
                                    double* out, double* eigenvalue);
