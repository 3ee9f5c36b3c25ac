// The main of the test programs run under mpirun: every process runs every
// test in the same order, so the collectives inside the tests pair up.
#include <gtest/gtest.h>

#include "launcher/mpi_grid.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (launcher::start_mpi(&argc, &argv) != 0) return 2;
  const int result = RUN_ALL_TESTS();
  launcher::finish_mpi();
  return result;
}
