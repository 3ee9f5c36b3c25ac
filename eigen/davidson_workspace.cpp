#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "eigen/davidson_run.h"
#include "eigen/eig_codes.h"
#include "host/host_kernel.h"

namespace {

// DSYEVD's reserve of 0x12000 bytes and a little more, past 2m² + 11m.
constexpr double kScratchBase = 9219;
constexpr int32_t kSpareDoubles = 31;
// The host takes sizes as int64.
constexpr double kLargestBlock = 9223372036854775808.0;

}  // namespace

int32_t Davidson_TakeWorkspace(DavidsonRun* run) {
  const int64_t n = run->n;
  const int64_t ncv = run->ncv;
  // Worked in doubles first: ncv up to 2^31 would overflow the products.
  const double basis = static_cast<double>(ncv);
  const double fWanted = std::max(basis * (2 * basis + 11) + kScratchBase, 5.0 * static_cast<double>(n));
  // Scratch counts go to BLAS as 32-bit integers.
  if (fWanted > INT32_MAX - 31) return kEigNoMemory;
  const int64_t f = (static_cast<int64_t>(fWanted) + 31) / 32 * 32;
  const double doubles = static_cast<double>(f) + 2.0 * static_cast<double>(n) * basis + 2.0 * basis * basis +
                         2.0 * basis + kSpareDoubles;
  if (8.0 * doubles >= kLargestBlock) return kEigNoMemory;
  const int64_t count = f + 2 * n * ncv + 2 * ncv * ncv + 2 * ncv + kSpareDoubles;
  void* block = host_pool_alloc(run->options->pool, static_cast<std::size_t>(count) * sizeof(double), false);
  if (block == nullptr) return kEigNoMemory;

  run->block = block;
  run->f = static_cast<int32_t>(f);
  run->V = static_cast<double*>(block);
  run->W = run->V + n * ncv;
  run->H = run->W + n * ncv;
  run->Y = run->H + ncv * ncv;
  run->theta = run->Y + ncv * ncv;
  run->P = run->theta + ncv;
  run->scratch = run->P + ncv + kSpareDoubles;
  return kEigOk;
}

void Davidson_ReturnWorkspace(DavidsonRun* run) {
  if (run->block == nullptr) return;
  host_pool_free(run->options->pool, run->block);
  run->block = nullptr;
}
