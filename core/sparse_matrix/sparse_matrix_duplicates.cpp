#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

int32_t SparseMatrix_SumDuplicates(SparseMatrix* matrix) {
  if (matrix == nullptr || matrix->settings == nullptr || matrix->settings->pool == nullptr ||
      matrix->starts == nullptr || (matrix->majorDim > 0 && matrix->lengths == nullptr) ||
      (matrix->entryCount > 0 && (matrix->indexes == nullptr || matrix->values == nullptr)) ||
      matrix->minorDim < 0) {
    return kStatusBadArgument;
  }
  if (matrix->entryCount == 0 || matrix->minorDim == 0) return kStatusOk;
  HostPool* pool = matrix->settings->pool;
  HostBlockGuard markBlock(pool, host_pool_alloc(pool, static_cast<size_t>(matrix->minorDim) * sizeof(int32_t), false));
  if (!markBlock) return kStatusOutOfMemory;
  // mark[j]: the slot that holds minor index j in the line being merged, or -1.
  auto* mark = static_cast<int32_t*>(markBlock.get());
  for (int32_t j = 0; j < matrix->minorDim; ++j) mark[j] = -1;
  int32_t* indexes = matrix->indexes;
  double* values = matrix->values;
  int64_t entries = 0;
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    const int32_t first = matrix->starts[i];
    const int32_t end = first + matrix->lengths[i];
    int32_t kept = first;
    for (int32_t k = first; k < end; ++k) {
      const int32_t j = indexes[k];
      if (mark[j] >= 0) {
        values[mark[j]] += values[k];
        continue;
      }
      mark[j] = kept;
      indexes[kept] = j;
      values[kept] = values[k];
      ++kept;
    }
    for (int32_t k = first; k < kept; ++k) mark[indexes[k]] = -1;
    matrix->lengths[i] = kept - first;
    entries += kept - first;
  }
  matrix->entryCount = static_cast<int32_t>(entries);
  return kStatusOk;
}
