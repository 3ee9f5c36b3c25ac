// Hub or authority scores through the eigen-solver, on a product of a sparse
// matrix with its transpose.
#pragma once

#include <cstdint>

struct GraphExtSettings;
struct SparseMatrix;

// The two top eigenpairs of P = MᵀM into out (2n doubles), unscaled, the
// second refined only as far as telling it from the first needs, where
// M is the n × n matrix that M's lines form when read as rows and Mt holds
// the same entries the other way round (lines: the rows of Mᵀ); both are
// compacted first (a failure code ends the call). P is applied as Mᵀ·(M·x)
// and never stored, except when its two top eigenvalues tie (within 1e-8 of
// the larger magnitude, centr_top_pair_tied):
// then, with a perturbation above 0, P is formed (Csr_ProductAtA, with mark,
// n int32, and dense, n doubles, as its workspace) and P plus perturbation
// times its smallest stored magnitude in every entry is solved (warning
// 0x82fff1cd at a print level above 0); at or below 0 the result is
// 0x82fff1cc, reported with the name. *tied, when given, tells whether the
// top pair tied. A null out gives 0. Codes: 0, 0x803fc002,
// 0x82fff283 (not reported), 0x82fff1cc, 7, 0x803fc003.
int32_t GraphCentr_HubAuthProductSolve(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                                       double perturbation, const char16_t* name, SparseMatrix* M, SparseMatrix* Mt,
                                       double* out, int32_t* mark, double* dense, bool* tied);
