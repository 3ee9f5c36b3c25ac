// How the parallel matrix-vector product cuts the rows into chunks of about
// equal numbers of stored entries.
#pragma once

#include <cstdint>

// Parts for nnz stored entries and a thread count: small products stay serial
// (1), larger ones use up to min(threads, 10).
int32_t Csr_MatvecPartCount(int32_t nnz, int32_t threads);

// The window a chunk's entry count aims at, and the row stride of the end guess.
struct CsrMatvecWindow {
  int32_t lo;      // int(0.9·nnz/parts)
  int32_t hi;      // int(1.1·nnz/parts)
  int32_t stride;  // n div parts
};
CsrMatvecWindow Csr_MatvecWindowFor(int32_t n, int32_t nnz, int32_t parts);

// The row where a chunk that starts at row first ends (first ≤ result ≤ n):
// an end guess one stride on, a stride walk when it holds too few entries,
// then at most five halving moves toward the window. A chunk may end outside
// the window when five moves do not reach it.
int32_t Csr_MatvecChunkEnd(int32_t n, const int32_t* rowStarts, int32_t first, const CsrMatvecWindow& window);

// ends[i] for each of parts chunks, chained from row 0; the last is always n.
void Csr_MatvecSplit(int32_t n, const int32_t* rowStarts, int32_t parts, int32_t* ends);
