// Tests of the engine's grid code under mpirun: the binding over MPI stored
// as the library's own, this process's rank and the captain count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "commlib/base/grid_binding.h"
#include "launcher/mpi_grid.h"

class MpiGridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher::fill_grid_table(&grid);
    GridBinding_Store(&grid);
    rank = launcher::world_rank();
    captains = host_grid_general(&grid);
  }
  void TearDown() override { GridBinding_Store(nullptr); }

  bool general() const { return rank == captains; }

  HostGrid grid{};
  int32_t rank = -1;
  int32_t captains = 0;  // also the general's rank
};
