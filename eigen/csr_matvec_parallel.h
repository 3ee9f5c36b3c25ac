// The matrix-vector product for a thread count above 1: the rows go in up to
// ten chunks of about equal entry counts, all but the last on host threads.
#pragma once

#include <cstdint>

#include "eigen/eig_options.h"
#include "eigen/eig_problem.h"
#include "host/thread.h"

struct CsrMatvecContext {
  const CsrMatrix* matrix;
  const EigOptions* options;
};

// One chunk of rows handed to a host thread.
struct CsrMatvecChunk {
  const double* x;               // the whole input vector
  double* y;                     // output from the chunk's first row
  const int32_t* rowStarts;      // from the chunk's first row
  const int32_t* columnIndexes;  // the whole array: the starts index it absolutely
  const double* values;          // likewise
  int32_t rows;
  // The host may read the start record while the thread runs, so it lives
  // as long as the chunk does.
  HostThreadStart start;
};

// Context: a CsrMatvecContext. The result of Csr_MatvecParallel.
int32_t EigMatvec_CsrParallel(void* context, const double* x, double* y);

// y = A·x split by the options' thread count; 0 on success, 1 when an array
// cannot be had from the options' pool (y untouched), else the host wait's
// code. Whatever the code, every host thread has finished when it returns.
// A chunk whose event or thread the host cannot make runs on the calling
// thread, and with no thread object to wait on the whole product does.
int32_t Csr_MatvecParallel(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                           const double* x, double* y, const EigOptions* options);

// Entry of each host thread: Csr_Matvec over the chunk's rows; 0.
int64_t Csr_MatvecTask(void* chunk);
