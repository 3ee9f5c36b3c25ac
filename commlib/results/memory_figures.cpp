#include "commlib/results/memory_figures.h"

#include "commlib/base/grid_calls.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {
constexpr double kBytesPerMiB = 1048576.0;
}  // namespace

int32_t recordMemoryFigures(CommSolution* solution) {
  int64_t bytes = 0;
  // A figure is a report, not a reason to fail the level: a process whose
  // host gives none counts 0 and still meets the others in the reduction.
  if (host_memory_in_use(&bytes) != kStatusOk) bytes = 0;
  solution->memory_first = static_cast<double>(bytes) / kBytesPerMiB;
  const int32_t code = grid_all_max(&bytes);
  solution->memory_second = static_cast<double>(bytes) / kBytesPerMiB;
  return code;
}
