// Tests of the engine's grid code under mpirun: the binding over MPI stored
// as the library's own, this process's rank and the captain count, on top of
// any fixture (a stand-in host, an engine run).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commlib/base/grid_binding.h"
#include "launcher/mpi_grid.h"

template <class Base>
class MpiGridTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    launcher::fill_grid_table(&grid);
    GridBinding_Store(&grid);
    rank = launcher::world_rank();
    captains = host_grid_general(&grid);
  }
  void TearDown() override {
    GridBinding_Store(nullptr);
    Base::TearDown();
  }

  bool general() const { return rank == captains; }

  // Every process's value, in rank order.
  std::vector<int32_t> from_every_rank(int32_t value) {
    std::vector<int32_t> values(static_cast<size_t>(captains) + 1);
    EXPECT_EQ(grid.all_gather(&value, 1, grid.int32_type, values.data(), 1, grid.int32_type, grid.comm), 0);
    return values;
  }

  HostGrid grid{};
  int32_t rank = -1;
  int32_t captains = 0;  // also the general's rank
};

using MpiGridFixture = MpiGridTest<::testing::Test>;
