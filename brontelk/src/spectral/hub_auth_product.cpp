/*
 * Applies two matrices in turn through a shared buffer, so x must not overlap between; a failed
 * first pass skips the second.
 */
#include "brontelk/src/spectral/hub_auth_product.h"

#include "core/sparse_matrix/sparse_matrix.h"
#include "host/status.h"

int32_t hub_auth_product(void* product, const double* x, double* y) {
  const auto* p = static_cast<const HubAuthProduct*>(product);
  const int32_t code = SparseMatrix_MultiplyLines(p->first, x, p->between);
  return code != kStatusOk ? code : SparseMatrix_MultiplyLines(p->second, p->between, y);
}
