/*
 * Decides how many chunks a matrix-vector product gets and at which row each ends, reading only
 * row starts. The total entry count and the part count fix one window, and each end found with it
 * becomes the next chunk's first row. The last chunk takes whatever rows remain, so the window
 * does not bound its size.
 */
#include "eigen/csr_matvec_split.h"

#include <algorithm>
#include <cstdlib>

int32_t Csr_MatvecPartCount(int32_t nnz, int32_t threads) {
  int32_t cap;
  if (nnz >= 150000000) {
    cap = 10;
  } else if (nnz >= 28800001) {
    cap = 8;
  } else if (nnz >= 2300001) {
    cap = 6;
  } else if (nnz >= 1500001) {
    cap = 5;
  } else if (nnz >= 560001) {
    cap = 4;
  } else if (nnz >= 240001) {
    cap = 2;
  } else {
    return 1;
  }
  // 600000 entries and 8 threads give 4 parts; a thread count of 0 or less still gives 1.
  return std::max(1, std::min(threads, cap));
}

CsrMatvecWindow Csr_MatvecWindowFor(int32_t n, int32_t nnz, int32_t parts) {
  const double share = static_cast<double>(nnz) / parts;
  // 1000 entries over 100 rows in 4 parts give lo 225, hi 275 and stride 25.
  return {static_cast<int32_t>(0.9 * share), static_cast<int32_t>(1.1 * share), n / parts};
}

int32_t Csr_MatvecChunkEnd(int32_t n, const int32_t* rowStarts, int32_t first, const CsrMatvecWindow& window) {
  // Rows are counted in 64 bits: a guess one stride past a row near 2^31 must not wrap.
  const int64_t last = n;
  // The extra row keeps the walk advancing when n < parts makes the stride 0.
  const int64_t step = static_cast<int64_t>(window.stride) + 1;
  auto count = [&](int64_t q) { return static_cast<int64_t>(rowStarts[q]) - rowStarts[first]; };

  const int64_t guess = std::min<int64_t>(first + step, last);
  int64_t q = guess;
  int64_t previous = guess;
  if (count(guess) > window.hi) {
    // With first 0 and guess 26, q becomes 13 and the next move is 6 rows, to 7 or 19.
    q = guess - (guess - first) / 2;
  } else if (count(guess) >= window.lo) {
    return static_cast<int32_t>(guess);
  } else {
    while (count(q) < window.lo) {
      previous = q;
      if (q + step >= last) {
        q = last;
        break;
      }
      q += step;
    }
  }
  for (int move = 0; move < 5; ++move) {
    const int64_t c = count(q);
    const int64_t half = std::llabs(q - previous) / 2;
    int64_t next;
    if (c > window.hi) {
      next = q - half;
    } else if (c < window.lo) {
      next = std::min(q + half, last);
    } else {
      break;
    }
    previous = q;
    q = next;
  }
  return static_cast<int32_t>(q);
}

void Csr_MatvecSplit(int32_t n, const int32_t* rowStarts, int32_t parts, int32_t* ends) {
  const CsrMatvecWindow window = Csr_MatvecWindowFor(n, rowStarts[n], parts);
  int32_t first = 0;
  for (int32_t i = 0; i + 1 < parts; ++i) {
    first = Csr_MatvecChunkEnd(n, rowStarts, first, window);
    ends[i] = first;
  }
  ends[parts - 1] = n;
}
