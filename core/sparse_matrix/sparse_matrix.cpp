/*
 * Builds, compacts and frees matrices whose lines sit in shared index and value arrays with a
 * spare slot between them. SparseMatrix_Create checks the input arrays, lets
 * SparseMatrix_CreateLines lay out the record and its starts, then copies each line to its new
 * place. All memory comes from the pool of the settings kept in the matrix, so those settings must
 * outlive it. When memory runs out after the record exists, the creators return it incomplete,
 * with the failure in status, and the caller still has to destroy it. SparseMatrix_Compact gives
 * up the gaps and replaces the starts array.
 */
#include "core/sparse_matrix/sparse_matrix.h"

#include <cstring>

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The host's line arrays must describe exactly `entries` entries, each line
// inside the input and every minor index inside the matrix: the copies and
// every later product index by them.
bool lines_are_sound(int32_t majorDim, int32_t minorDim, int32_t entries, const int32_t* lineStarts,
                     const int32_t* lineLengths, const int32_t* inputIndexes) {
  // The sums are 64-bit, so a large start plus a large length cannot wrap past the bounds test.
  // With 5 entries, a line starting at 3 may have at most 2.
  int64_t total = 0;
  for (int32_t i = 0; i < majorDim; ++i) {
    const int64_t start = lineStarts[i];
    const int64_t length = lineLengths[i];
    if (start < 0 || length < 0 || start + length > entries) return false;
    total += length;
  }
  if (total != entries) return false;
  // Indexes are read only after every line has passed the bounds test above, since a bad start
  // would lead this loop outside the input.
  for (int32_t i = 0; i < majorDim; ++i) {
    const int32_t* line = inputIndexes + lineStarts[i];
    for (int32_t k = 0; k < lineLengths[i]; ++k) {
      if (line[k] < 0 || line[k] >= minorDim) return false;
    }
  }
  return true;
}

// Lines a matrix of this shape keeps: a col-majored one has room for minorDim
// further lines; every line, used or not, has one spare slot after it.
int64_t line_capacity(int32_t howMajored, int32_t majorDim, int32_t minorDim) {
  // Two rows give 3 lines. Two columns of a matrix with 3 rows give 2 + 1 + 3 = 6.
  return int64_t{majorDim} + 1 + (howMajored == kSparseColMajored ? int64_t{minorDim} : 0);
}

// Settings with a pool, a known orientation, no negative size, and the entries
// and spare slots within 32 bits.
bool shape_is_sound(const GraphExtSettings* settings, int32_t howMajored, int32_t majorDim, int32_t minorDim,
                    int32_t entries) {
  if (settings == nullptr || settings->pool == nullptr) return false;
  if ((howMajored != kSparseRowMajored && howMajored != kSparseColMajored) || majorDim < 0 || minorDim < 0 ||
      entries < 0) {
    return false;
  }
  // This sum is also the last value written to starts, so the bound keeps every start, and the
  // capacities derived from it, within int32_t.
  return int64_t{entries} + line_capacity(howMajored, majorDim, minorDim) <= INT32_MAX;
}

}  // namespace

double SparseMatrix_SpareFactor(int32_t majorDim) {
  if (majorDim < 1000) return 2.0;
  if (majorDim < 10000) return 1.0;
  if (majorDim < 50000) return 0.5;
  return 0.25;
}

SparseMatrix* SparseMatrix_CreateLines(GraphExtSettings* settings, int32_t howMajored, int32_t majorDim,
                                       int32_t minorDim, int32_t entries, const int32_t* lineLengths,
                                       int32_t* status) {
  // The code is set ahead of the checks, so each early return below reports it; the same is done
  // for memory further down.
  set_status(status, kStatusBadArgument);
  if (!shape_is_sound(settings, howMajored, majorDim, minorDim, entries)) return nullptr;
  if (majorDim > 0 && lineLengths == nullptr) return nullptr;
  int64_t total = 0;
  for (int32_t i = 0; i < majorDim; ++i) {
    if (lineLengths[i] < 0) return nullptr;
    total += lineLengths[i];
  }
  // The layout takes its slots from the lengths but its array sizes from `entries`, so the two
  // must agree or lines would run past the arrays.
  if (total != entries) return nullptr;
  const int64_t lineCapacity = line_capacity(howMajored, majorDim, minorDim);
  // Two rows of lengths 2 and 1 have a line capacity of 3 and so 3 + 3 - 1 = 5 slots: two entries,
  // a spare, one entry, a spare.
  const int64_t entryCapacity = int64_t{entries} + lineCapacity - 1;

  HostPool* pool = settings->pool;
  set_status(status, kStatusOutOfMemory);
  // The record is requested zeroed, so arrays not yet allocated stay null and SparseMatrix_Destroy
  // can tell which ones to free.
  auto* matrix = static_cast<SparseMatrix*>(host_pool_alloc(pool, sizeof(SparseMatrix), true));
  if (matrix == nullptr) return nullptr;
  // Set before any array is allocated, because SparseMatrix_Destroy does nothing for a matrix
  // without settings and a partly built one would then leak.
  matrix->settings = settings;
  matrix->howMajored = howMajored;
  matrix->majorDim = majorDim;
  matrix->minorDim = minorDim;
  matrix->entryCount = entries;
  matrix->majorSlots = majorDim + 1;
  matrix->lineCapacity = static_cast<int32_t>(lineCapacity);
  matrix->entrySpan = majorDim + entries;
  matrix->entryCapacity = static_cast<int32_t>(entryCapacity);
  matrix->lineSpareFactor = SparseMatrix_SpareFactor(majorDim);
  matrix->entrySpareFactor = matrix->lineSpareFactor;

  // One start more than there are lines, because the loop below also writes the position after the
  // last line.
  matrix->starts = static_cast<int32_t*>(
      host_pool_alloc(pool, static_cast<size_t>(lineCapacity + 1) * sizeof(int32_t), false));
  if (matrix->starts == nullptr) return matrix;
  if (majorDim > 0) {
    // Only the given lines have lengths; the lines kept in reserve start empty.
    matrix->lengths =
        static_cast<int32_t*>(host_pool_alloc(pool, static_cast<size_t>(lineCapacity) * sizeof(int32_t), true));
    if (matrix->lengths == nullptr) return matrix;
    std::memcpy(matrix->lengths, lineLengths, static_cast<size_t>(majorDim) * sizeof(int32_t));
  }
  int32_t* starts = matrix->starts;
  starts[0] = 0;
  // Each start is the previous one plus that line's length plus one spare slot. Row lengths 2 and
  // 1 give starts 0, 3, 5 and 6; the line in reserve counts as length 0.
  for (int64_t i = 0; i < lineCapacity; ++i) {
    const int32_t length = i < majorDim ? lineLengths[i] : 0;
    starts[i + 1] = starts[i] + length + 1;
  }
  // Without entries both arrays stay null, which the other operations accept as long as entryCount
  // is 0.
  if (entries > 0) {
    matrix->indexes =
        static_cast<int32_t*>(host_pool_alloc(pool, static_cast<size_t>(entryCapacity) * sizeof(int32_t), false));
    if (matrix->indexes == nullptr) return matrix;
    matrix->values =
        static_cast<double*>(host_pool_alloc(pool, static_cast<size_t>(entryCapacity) * sizeof(double), false));
    if (matrix->values == nullptr) return matrix;
  }
  set_status(status, kStatusOk);
  return matrix;
}

SparseMatrix* SparseMatrix_Create(GraphExtSettings* settings, int32_t howMajored, int32_t majorDim,
                                  int32_t minorDim, int32_t entries, const int32_t* lineStarts,
                                  const int32_t* lineLengths, const int32_t* inputIndexes,
                                  const double* inputValues, int32_t* status) {
  set_status(status, kStatusBadArgument);
  if (!shape_is_sound(settings, howMajored, majorDim, minorDim, entries)) return nullptr;
  if (majorDim > 0 && (lineStarts == nullptr || lineLengths == nullptr)) return nullptr;
  if (entries > 0 && (inputIndexes == nullptr || inputValues == nullptr)) return nullptr;
  // This must come before the copies, which use the starts and lengths without further tests.
  if (!lines_are_sound(majorDim, minorDim, entries, lineStarts, lineLengths, inputIndexes)) return nullptr;
  int32_t made = kStatusOk;
  SparseMatrix* matrix =
      SparseMatrix_CreateLines(settings, howMajored, majorDim, minorDim, entries, lineLengths, &made);
  set_status(status, made);
  // A partly built matrix is handed back as it is, since its index or value array may be missing
  // and nothing can be copied into it.
  if (matrix == nullptr || made != kStatusOk) return matrix;
  // Lines are copied one at a time because their starts differ: the input may pack them tightly or
  // in another order, while the matrix leaves a slot after each.
  for (int32_t i = 0; i < majorDim && entries > 0; ++i) {
    const size_t length = static_cast<size_t>(lineLengths[i]);
    std::memcpy(matrix->indexes + matrix->starts[i], inputIndexes + lineStarts[i], length * sizeof(int32_t));
    std::memcpy(matrix->values + matrix->starts[i], inputValues + lineStarts[i], length * sizeof(double));
  }
  return matrix;
}

void SparseMatrix_Destroy(SparseMatrix* matrix) {
  if (matrix == nullptr || matrix->settings == nullptr) return;
  // The pool is fetched first and the record freed last, because the array pointers are read from
  // the record.
  HostPool* pool = matrix->settings->pool;
  if (matrix->starts != nullptr) host_pool_free(pool, matrix->starts);
  if (matrix->lengths != nullptr) host_pool_free(pool, matrix->lengths);
  if (matrix->indexes != nullptr) host_pool_free(pool, matrix->indexes);
  if (matrix->values != nullptr) host_pool_free(pool, matrix->values);
  host_pool_free(pool, matrix);
}

// Closes the gaps in place. Lengths 2 and 1 at starts 0 and 3 become starts 0, 2 and 3, with the
// second line's entry moved from slot 3 to slot 2. Lengths and entry capacity stay as they were.
int32_t SparseMatrix_Compact(SparseMatrix* matrix) {
  if (matrix == nullptr || matrix->settings == nullptr || matrix->starts == nullptr ||
      (matrix->majorDim > 0 && matrix->lengths == nullptr) ||
      (matrix->entryCount > 0 && (matrix->indexes == nullptr || matrix->values == nullptr))) {
    return kStatusBadArgument;
  }
  // A row-majored matrix gets one start beyond its lines, which ends up equal to the sum of the
  // lengths and closes the last row.
  const int64_t slots = int64_t{matrix->majorDim} + 1 +
                        (matrix->howMajored == kSparseColMajored ? int64_t{matrix->minorDim} : 0);
  // The new starts are allocated before any entry moves, so running out of memory leaves the
  // matrix as it was. The old ones are needed until the last line has moved.
  auto* starts = static_cast<int32_t*>(
      host_pool_alloc(matrix->settings->pool, static_cast<size_t>(slots) * sizeof(int32_t), false));
  if (starts == nullptr) return kStatusOutOfMemory;
  // Lines only ever move down, and in order, so no line overwrites one not yet moved.
  int32_t b = 0;
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    const int32_t from = matrix->starts[i];
    const size_t length = static_cast<size_t>(matrix->lengths[i]);
    // A line already in place is skipped. The others need memmove, since a line longer than its
    // shift overlaps its old position.
    if (from != b && length > 0) {
      std::memmove(matrix->indexes + b, matrix->indexes + from, length * sizeof(int32_t));
      std::memmove(matrix->values + b, matrix->values + from, length * sizeof(double));
    }
    starts[i] = b;
    b += matrix->lengths[i];
  }
  // The lines a col-majored matrix keeps in reserve are empty, at the end.
  for (int64_t i = matrix->majorDim; i < slots; ++i) starts[i] = b;
  host_pool_free(matrix->settings->pool, matrix->starts);
  matrix->starts = starts;
  return kStatusOk;
}

// Rows are the major lines only when row-majored, so the two size queries pick opposite
// dimensions.
int32_t SparseMatrix_NumRows(const SparseMatrix* matrix) {
  if (matrix == nullptr) return 0;
  return matrix->howMajored == kSparseRowMajored ? matrix->majorDim : matrix->minorDim;
}

int32_t SparseMatrix_NumCols(const SparseMatrix* matrix) {
  if (matrix == nullptr) return 0;
  return matrix->howMajored == kSparseRowMajored ? matrix->minorDim : matrix->majorDim;
}

int32_t SparseMatrix_NumEntries(const SparseMatrix* matrix) { return matrix == nullptr ? 0 : matrix->entryCount; }
// These return the matrix's own arrays, not copies. A starts pointer obtained before
// SparseMatrix_Compact is stale afterwards, because that call frees the old array.
int32_t* SparseMatrix_Starts(const SparseMatrix* matrix) { return matrix == nullptr ? nullptr : matrix->starts; }
int32_t* SparseMatrix_Lengths(const SparseMatrix* matrix) { return matrix == nullptr ? nullptr : matrix->lengths; }
int32_t* SparseMatrix_Indexes(const SparseMatrix* matrix) { return matrix == nullptr ? nullptr : matrix->indexes; }
double* SparseMatrix_Values(const SparseMatrix* matrix) { return matrix == nullptr ? nullptr : matrix->values; }
