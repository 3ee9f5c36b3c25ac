/*
 * Builds the opposite orientation of a matrix by a counting sort on the minor indexes. One pass
 * counts the entries of each new line, the counts become starts with spare room, and a second pass
 * over the source drops each entry into the next slot of its line. Every block is held by a guard
 * until all allocations have succeeded, so an early return frees what was obtained. The source
 * matrix is only read, and the result shares its settings and pool.
 */
#include <cmath>

#include "host/host_block_guard.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Arrays may be null only when the matching count is 0, so the passes below can follow them
// without further tests.
bool is_built(const SparseMatrix* matrix) {
  return matrix != nullptr && matrix->settings != nullptr && matrix->settings->pool != nullptr &&
         matrix->starts != nullptr && (matrix->majorDim == 0 || matrix->lengths != nullptr) &&
         (matrix->entryCount == 0 || (matrix->indexes != nullptr && matrix->values != nullptr));
}

// Entries per minor index: the lengths of the transpose's lines. False when
// an index lies outside the matrix.
bool count_minor_indexes(const SparseMatrix* matrix, int32_t* counts) {
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    const int32_t* line = matrix->indexes + matrix->starts[i];
    for (int32_t k = 0; k < matrix->lengths[i]; ++k) {
      const int32_t j = line[k];
      if (j < 0 || j >= matrix->minorDim) return false;
      ++counts[j];
    }
  }
  return true;
}

}  // namespace

SparseMatrix* SparseMatrix_Transpose(const SparseMatrix* matrix, int32_t* status) {
  set_status(status, kStatusBadArgument);
  if (!is_built(matrix)) return nullptr;
  const int32_t lines = matrix->minorDim;
  // Room for further lines, as at creation; sizes that leave 32 bits count as
  // no room at all rather than wrapping.
  const double wantedSlots = std::ceil(static_cast<double>(lines) * (matrix->lineSpareFactor + 1.0));
  // Three new lines with a factor of 2.0 want ceil(3 × 3.0) = 9 slots. Writing the test as not
  // greater than zero also refuses NaN, and the upper bound is checked before the cast to an
  // integer.
  if (!(wantedSlots > 0.0) || wantedSlots > INT32_MAX || lines < 1) return nullptr;
  const int64_t majorSlots = static_cast<int64_t>(wantedSlots);

  HostPool* pool = matrix->settings->pool;
  set_status(status, kStatusOutOfMemory);
  HostBlockGuard countBlock(pool, host_pool_alloc(pool, static_cast<size_t>(lines) * sizeof(int32_t), true));
  if (!countBlock) return nullptr;
  auto* counts = static_cast<int32_t*>(countBlock.get());
  HostBlockGuard startBlock(pool, host_pool_alloc(pool, static_cast<size_t>(majorSlots + 1) * sizeof(int32_t), false));
  if (!startBlock) return nullptr;
  auto* starts = static_cast<int32_t*>(startBlock.get());

  // The refusals from here to the next allocation concern bad indexes or sizes, so the status goes
  // back from out of memory to bad argument.
  set_status(status, kStatusBadArgument);
  if (!count_minor_indexes(matrix, counts)) return nullptr;
  // Each new line gets spare room in proportion to its length.
  int64_t next = 0;
  starts[0] = 0;
  for (int32_t j = 0; j < lines; ++j) {
    // With a factor of 2.0, counts of 1, 0 and 2 get room for 3, 0 and 6 entries, making the
    // starts 0, 3, 3 and 9. An empty line gets no room, and a factor of 0 packs the lines tightly.
    const int64_t room = matrix->entrySpareFactor != 0.0
                             ? static_cast<int64_t>(std::ceil(counts[j] * (1.0 + matrix->entrySpareFactor)))
                             : counts[j];
    next += room;
    // Checked after every line, before the sum is narrowed to a 32-bit start.
    if (next > INT32_MAX) return nullptr;
    starts[j + 1] = static_cast<int32_t>(next);
  }
  // Lines beyond the used ones are empty and have no room of their own.
  for (int64_t j = lines + 1; j <= majorSlots; ++j) starts[j] = starts[lines];
  // The cast drops the fraction: 2.0 adds two slots to a total of 9 for 11, while 0.5 adds none. A
  // matrix without entries thus passes with 2.0 but is refused with 0.5.
  const int64_t capacity = static_cast<int64_t>(matrix->lineSpareFactor) + starts[lines];
  if (capacity <= 0 || capacity > INT32_MAX) return nullptr;

  set_status(status, kStatusOutOfMemory);
  HostBlockGuard indexBlock(pool, host_pool_alloc(pool, static_cast<size_t>(capacity) * sizeof(int32_t), false));
  if (!indexBlock) return nullptr;
  // A source without entries may have no value array, and the result then has none either.
  const bool hasValues = matrix->values != nullptr;
  HostBlockGuard valueBlock(
      pool, hasValues ? host_pool_alloc(pool, static_cast<size_t>(capacity) * sizeof(double), false) : nullptr);
  if (hasValues && !valueBlock) return nullptr;
  // The lengths are zeroed because they also serve as the fill position of each line in the
  // placing pass.
  HostBlockGuard lengthBlock(pool, host_pool_alloc(pool, static_cast<size_t>(lines) * sizeof(int32_t), true));
  if (!lengthBlock) return nullptr;
  HostBlockGuard record(pool, host_pool_alloc(pool, sizeof(SparseMatrix), true));
  if (!record) return nullptr;

  auto* indexes = static_cast<int32_t*>(indexBlock.get());
  auto* values = static_cast<double*>(valueBlock.get());
  auto* lengths = static_cast<int32_t*>(lengthBlock.get());
  // Source lines walked in order give each new line increasing minor indexes.
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    const int32_t from = matrix->starts[i];
    for (int32_t k = 0; k < matrix->lengths[i]; ++k) {
      const int32_t j = matrix->indexes[from + k];
      // The length before the increment is the offset of the next unused slot. With starts 0, 3, 3
      // and 9, two entries of minor index 2 go to slots 3 and 4. Each length ends equal to its
      // count, which never exceeds the line's room.
      const int32_t slot = starts[j] + lengths[j]++;
      indexes[slot] = i;
      if (values != nullptr) values[slot] = matrix->values[from + k];
    }
  }

  // Nothing can fail from here on, so the guards release their blocks to the result.
  auto* result = static_cast<SparseMatrix*>(record.release());
  // The two orientations are 0 and 1, so subtracting from 1 swaps them.
  result->howMajored = 1 - matrix->howMajored;
  result->majorDim = lines;
  result->minorDim = matrix->majorDim;
  result->entryCount = matrix->entryCount;
  result->majorSlots = static_cast<int32_t>(majorSlots);
  // The lengths array covers only the lines in use, although starts has room for majorSlots of
  // them.
  result->lineCapacity = lines;
  result->entrySpan = static_cast<int32_t>(capacity);
  result->entryCapacity = static_cast<int32_t>(capacity);
  result->lineSpareFactor = matrix->lineSpareFactor;
  result->entrySpareFactor = matrix->entrySpareFactor;
  result->starts = static_cast<int32_t*>(startBlock.release());
  result->lengths = static_cast<int32_t*>(lengthBlock.release());
  result->indexes = static_cast<int32_t*>(indexBlock.release());
  result->values = static_cast<double*>(valueBlock.release());
  result->settings = matrix->settings;
  set_status(status, kStatusOk);
  return result;
}
