/*
 * Runs the shared power iteration for hubs or authorities without forming a matrix product. Both
 * entry points use one helper and differ only in which of the two matrices is applied first.
 */
#include "brontelk/src/spectral/hub_auth_iterate.h"

#include <algorithm>

#include "brontelk/src/spectral/hub_auth_product.h"
#include "brontelk/src/spectral/power_iteration.h"
#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// first·x comes first: At for hubs (A·(Aᵀ·x)), A for authorities (Aᵀ·(A·x)).
int32_t iterate(const SparseMatrix* A, const SparseMatrix* At, const SparseMatrix* first,
                const SparseMatrix* second, int32_t maxIterations, double* out, double* eigenvalue) {
  // The pointers are tested before the dimensions are read through them. The pool and the
  // interrupt check come from A's settings, so those are required too.
  if (A == nullptr || At == nullptr || eigenvalue == nullptr || A->settings == nullptr ||
      A->settings->pool == nullptr || SparseMatrix_NumRows(A) != SparseMatrix_NumCols(A) ||
      At->majorDim != A->majorDim) {
    return kStatusBadArgument;
  }
  const int32_t n = A->majorDim;
  HostPool* pool = A->settings->pool;
  // At least one double is requested, so a matrix without rows does not ask for an empty block.
  HostBlockGuard between(pool, host_pool_alloc(pool, sizeof(double) * static_cast<size_t>(std::max(n, 1)), true));
  if (!between) return kStatusOutOfMemory;
  // The product only borrows the matrices and the buffer; the guard keeps the buffer alive until
  // the iteration has returned.
  HubAuthProduct product{first, second, static_cast<double*>(between.get())};
  return centr_power_iterate(A->settings, n, hub_auth_product, &product, maxIterations, out, eigenvalue);
}

}  // namespace

int32_t GraphCentr_HubIterate(const SparseMatrix* A, const SparseMatrix* At, int32_t maxIterations, double* out,
                              double* eigenvalue) {
  return iterate(A, At, At, A, maxIterations, out, eigenvalue);
}

int32_t GraphCentr_AuthorityIterate(const SparseMatrix* A, const SparseMatrix* At, int32_t maxIterations,
                                    double* out, double* eigenvalue) {
  return iterate(A, At, A, At, maxIterations, out, eigenvalue);
}
