// AddressSanitizer builds only: what Open MPI allocates while it starts is
// its own and kept till exit, and the leak check leaves it out. Some of it
// comes through the C library (asprintf), whose frames the fast unwinder
// cannot pass, so no suppression could name Open MPI as its owner: without
// this every allocation of the process had to be unwound in full.
#include <mpi.h>
#include <sanitizer/lsan_interface.h>

// MPI's profiling interface: the program's MPI_Init_thread stands in front
// of the library's, which stays reachable as PMPI_Init_thread.
extern "C" int MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
  __lsan_disable();
  const int result = PMPI_Init_thread(argc, argv, required, provided);
  __lsan_enable();
  return result;
}
