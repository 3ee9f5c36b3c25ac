// The grid binding's collectives against the same MPI calls made directly,
// under mpirun on three processes: an all-gather with counts of 10^7 int32
// and an all-to-all with counts of 256 MiB. Runs alternate, each side first in
// turn; rank 0 prints the median times and direct / table (1.0 means no cost).
//
//   mpirun -np 3 grid_table_bench [REPEATS]
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/median_time.h"
#include "launcher/mpi_grid.h"

namespace {

struct Layout {
  std::vector<int32_t> counts, displacements;
};

Layout even_layout(int64_t total, int32_t parts) {
  Layout layout;
  int32_t at = 0;
  for (int32_t p = 0; p < parts; ++p) {
    const int32_t count = static_cast<int32_t>(total / parts + (p < total % parts ? 1 : 0));
    layout.counts.push_back(count);
    layout.displacements.push_back(at);
    at += count;
  }
  return layout;
}

// Times both sides `repeats` times, taking turns at going first.
template <typename Direct, typename Table>
void time_both(int repeats, Direct direct_call, Table table_call, std::vector<double>* direct, std::vector<double>* table) {
  for (int r = 0; r < repeats; ++r) {
    for (int side = 0; side < 2; ++side) {
      MPI_Barrier(MPI_COMM_WORLD);
      if ((side + r) % 2 == 0) direct->push_back(seconds_of(direct_call));
      else table->push_back(seconds_of(table_call));
    }
  }
}

void report(int32_t rank, const char* name, const std::vector<double>& direct, const std::vector<double>& table) {
  if (rank != 0) return;
  const double d = median_of(direct);
  const double t = median_of(table);
  std::printf("%-42s direct %8.4f s  table %8.4f s  direct/table %.3f\n", name, d, t, d / t);
}

}  // namespace

int main(int argc, char** argv) {
  if (launcher::start_mpi(&argc, &argv) != 0) return 2;
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 15;
  HostGrid grid;
  launcher::fill_grid_table(&grid);
  const int32_t rank = launcher::world_rank();
  const int32_t size = launcher::world_size();

  // All-gather with counts of 10^7 int32 in all.
  const Layout gather = even_layout(10000000, size);
  std::vector<int32_t> mine(gather.counts[rank], rank), all(10000000);
  std::vector<double> direct, table;
  time_both(
      repeats,
      [&] {
        MPI_Allgatherv(mine.data(), gather.counts[rank], MPI_INT32_T, all.data(), gather.counts.data(),
                       gather.displacements.data(), MPI_INT32_T, MPI_COMM_WORLD);
      },
      [&] {
        grid.all_gather_counts(mine.data(), gather.counts[rank], grid.int32_type, all.data(), gather.counts.data(),
                               gather.displacements.data(), grid.int32_type, grid.comm);
      },
      &direct, &table);
  report(rank, "all-gather-v, 10^7 int32", direct, table);

  // All-to-all with counts: 256 MiB over the whole exchange, in 8-byte words.
  const int64_t words = (int64_t{256} << 20) / 8 / size;  // each process sends this many
  const Layout send = even_layout(words, size);
  std::vector<int64_t> outgoing(words, rank), incoming(words);
  std::vector<int32_t> receive_counts(size), receive_displacements(size);
  int32_t at = 0;
  for (int32_t p = 0; p < size; ++p) {
    receive_counts[p] = send.counts[rank];
    receive_displacements[p] = at;
    at += receive_counts[p];
  }
  incoming.resize(at);
  direct.clear();
  table.clear();
  time_both(
      repeats,
      [&] {
        MPI_Alltoallv(outgoing.data(), send.counts.data(), send.displacements.data(), MPI_INT64_T, incoming.data(),
                      receive_counts.data(), receive_displacements.data(), MPI_INT64_T, MPI_COMM_WORLD);
      },
      [&] {
        grid.all_to_all_counts(outgoing.data(), send.counts.data(), send.displacements.data(), grid.int64_type,
                               incoming.data(), receive_counts.data(), receive_displacements.data(),
                               grid.int64_type, grid.comm);
      },
      &direct, &table);
  report(rank, "all-to-all-v, 256 MiB", direct, table);
  launcher::finish_mpi();
  return 0;
}
