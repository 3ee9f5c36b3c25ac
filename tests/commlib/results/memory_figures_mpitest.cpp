// The memory figures of a grid level: each process's own bytes in use, and
// the largest of all processes, the same on every one.
#include <vector>

#include "commlib/results/memory_figures.h"
#include "host/host_kernel.h"
#include "tests/support/grid_engine_fixture.h"

namespace {

using GridMemoryTest = GridEngineTest;

TEST_F(GridMemoryTest, EachProcessKeepsItsOwnFigureAndTheLargestOfAll) {
  // The processes hold different amounts: rank r keeps r + 1 blocks of 1 MiB.
  HostPool* pool = host_create_pool(HostKernel_Get(), nullptr, "figures");
  ASSERT_NE(pool, nullptr);
  std::vector<void*> blocks;
  for (int32_t k = 0; k <= rank; ++k) blocks.push_back(host_pool_alloc(pool, 1 << 20, false));
  int64_t own = 0;
  ASSERT_EQ(host_memory_in_use(&own), 0);
  EXPECT_EQ(recordMemoryFigures(solution), 0);
  EXPECT_DOUBLE_EQ(solution->memory_first, static_cast<double>(own) / 1048576.0);
  std::vector<double> firsts(static_cast<size_t>(captains + 1));
  ASSERT_EQ(grid.all_gather(&solution->memory_first, 1, grid.double_type, firsts.data(), 1, grid.double_type, grid.comm), 0);
  double largest = 0.0;
  for (double figure : firsts) largest = std::max(largest, figure);
  EXPECT_DOUBLE_EQ(solution->memory_second, largest);
  EXPECT_GE(solution->memory_second, static_cast<double>(rank + 1));
  host_pool_destroy(pool);
}

}  // namespace
