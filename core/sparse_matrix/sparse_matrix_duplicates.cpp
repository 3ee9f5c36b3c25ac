/*
 * Merges repeated minor indexes within each line by adding their values, working in place. A first
 * scan finds out whether any line is out of order, as only such lines need the mark workspace.
 * Each line then goes through the cheaper sorted merge or the marked one, and its length and the
 * matrix's entry count shrink to what was kept. Starts do not move, so the slots freed at a line's
 * end become spare room.
 */
#include <algorithm>

#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Equal neighbours count as sorted, and so does a line of no or one entry.
bool is_sorted_line(const int32_t* indexes, int32_t first, int32_t end) {
  for (int32_t k = first + 1; k < end; ++k) {
    if (indexes[k] < indexes[k - 1]) return false;
  }
  return true;
}

// A line sorted by minor index holds its repeats side by side; the new end.
int32_t merge_sorted_line(int32_t* indexes, double* values, int32_t first, int32_t end) {
  int32_t kept = first;
  for (int32_t k = first; k < end; ++k) {
    // The k > first test keeps the first entry from being compared with the slot before the line,
    // which belongs to another line or lies outside the array.
    if (k > first && indexes[k] == indexes[kept - 1]) {
      values[kept - 1] += values[k];
      continue;
    }
    if (kept != k) {
      indexes[kept] = indexes[k];
      values[kept] = values[k];
    }
    ++kept;
  }
  return kept;
}

// Any other line: mark[j] holds the slot of minor index j in this line, or
// -1, and is cleared again before the next line. The new end.
int32_t merge_line(int32_t* indexes, double* values, int32_t first, int32_t end, int32_t* mark) {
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
  // Only marks set by this line are cleared, which costs one step per kept entry instead of a
  // sweep over the whole minor dimension.
  for (int32_t k = first; k < kept; ++k) mark[indexes[k]] = -1;
  return kept;
}

}  // namespace

int32_t SparseMatrix_SumDuplicates(SparseMatrix* matrix) {
  if (matrix == nullptr || matrix->settings == nullptr || matrix->settings->pool == nullptr ||
      matrix->starts == nullptr || (matrix->majorDim > 0 && matrix->lengths == nullptr) ||
      (matrix->entryCount > 0 && (matrix->indexes == nullptr || matrix->values == nullptr)) ||
      matrix->minorDim < 0) {
    return kStatusBadArgument;
  }
  if (matrix->entryCount == 0 || matrix->minorDim == 0) return kStatusOk;
  // The lines of a graph's matrix come sorted; the marks serve the others.
  bool unsorted = false;
  for (int32_t i = 0; i < matrix->majorDim && !unsorted; ++i)
    unsorted = !is_sorted_line(matrix->indexes, matrix->starts[i], matrix->starts[i] + matrix->lengths[i]);
  HostPool* pool = matrix->settings->pool;
  // The workspace is obtained before any line is touched, so a failure leaves the matrix
  // unchanged.
  HostBlockGuard markBlock(
      pool, unsorted ? host_pool_alloc(pool, static_cast<size_t>(matrix->minorDim) * sizeof(int32_t), false) : nullptr);
  if (unsorted && !markBlock) return kStatusOutOfMemory;
  auto* mark = static_cast<int32_t*>(markBlock.get());
  if (mark != nullptr) std::fill(mark, mark + matrix->minorDim, -1);
  int64_t entries = 0;
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    const int32_t first = matrix->starts[i];
    const int32_t end = first + matrix->lengths[i];
    // The first scan used the same test, so whenever a line takes the marked merge the marks have
    // been allocated.
    const int32_t kept = is_sorted_line(matrix->indexes, first, end)
                             ? merge_sorted_line(matrix->indexes, matrix->values, first, end)
                             : merge_line(matrix->indexes, matrix->values, first, end, mark);
    matrix->lengths[i] = kept - first;
    entries += kept - first;
  }
  matrix->entryCount = static_cast<int32_t>(entries);
  return kStatusOk;
}
