// The product AᵀA of a compressed-row matrix, in compressed-row form.
#pragma once

#include <cstdint>

#include "host/pool.h"

// A is rows × columns; the result is columns × columns with *nnzOut entries.
// The values, column indexes and row starts of the result share one pool
// block that starts at *valuesOut: the caller returns it through that
// pointer. dense (columns doubles) and mark (columns int32) are workspace.
// Columns of a result row come in the order they are first reached.
// Result: 0; 1 when a block is missing or a size reaches 2^31 bytes or
// entries; 9 when the arrays are not a well-formed rows × columns matrix.
// On failure nothing stays allocated and *valuesOut is null.
int32_t Csr_ProductAtA(int32_t rows, int32_t columns, const int32_t* rowStarts, const int32_t* columnIndexes,
                       const double* values, int32_t* nnzOut, int32_t** rowStartsOut,
                       int32_t** columnIndexesOut, double** valuesOut, double* dense, int32_t* mark,
                       HostPool* pool);
