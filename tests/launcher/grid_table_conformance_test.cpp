// Every slot of the grid binding over MPI, run under mpirun on three
// processes (captains 0 and 1, the general 2), against what the MPI
// operation of the same name does. Every process runs every test in the same
// order, so the collectives pair up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "launcher/mpi_grid.h"

namespace {

// Each process drives the function table that fill_grid_table fills and checks its own share of
// every result. SetUp fills the table anew before each test and derives the general's rank, which
// serves as the root of the rooted calls. The values sent are computed from the sender's rank, so
// a receiver can work out what it should hold without further communication. Collective calls need
// all ranks, so a call added for one rank alone would leave it waiting or pair it with a different
// call elsewhere. The main function starts MPI before any test and finishes it after the last.
class GridTable : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher::fill_grid_table(&grid);
    rank = launcher::world_rank();
    // The general has the last rank, so n is both its rank and the number of captains, and rank <
    // n picks out the captains.
    n = host_grid_general(&grid);
    processes = n + 1;
  }
  HostGrid grid;
  int32_t rank = -1;
  int32_t n = 0;
  int32_t processes = 0;
};

TEST_F(GridTable, TheGeneralIsTheLastRankAndSlots23And24AnswerTheOwnRank) {
  EXPECT_EQ(n, launcher::world_size() - 1);
  for (HostGridRankFn slot : {grid.rank, grid.report_rank}) {
    // Starts at -1, which is no rank, so a slot that returns 0 without writing its answer still
    // fails the comparison.
    int32_t answered = -1;
    ASSERT_EQ(slot(grid.comm, &answered), 0);
    EXPECT_EQ(answered, rank);
  }
}

TEST_F(GridTable, BroadcastFromTheGeneralWithEveryTypeWordAndZeroCount) {
  struct Case {
    HostGridWord type;
    int32_t width;
  };
  // Pairs each type word with its element size in bytes. Two words stand for one byte and two for
  // eight, and each of them has to move the full width.
  for (const Case c : {Case{grid.byte_type, 1}, Case{grid.byte_type_6, 1}, Case{grid.int32_type, 4},
                       Case{grid.int64_type, 8}, Case{grid.int64_type_64, 8}, Case{grid.double_type, 8}}) {
    std::vector<uint8_t> buffer(5 * c.width, 0);
    // Only the root holds 1, 2, 3 and so on; the others hold zeros. At width 8 the five elements
    // fill 40 bytes, so a type that moved fewer would leave zeros at the end.
    if (rank == n) std::iota(buffer.begin(), buffer.end(), uint8_t{1});
    ASSERT_EQ(grid.broadcast(buffer.data(), 5, c.type, n, grid.comm), 0);
    for (int32_t i = 0; i < 5 * c.width; ++i) EXPECT_EQ(buffer[i], i + 1) << "width " << c.width;
  }
  int32_t untouched = 77;
  EXPECT_EQ(grid.broadcast(&untouched, 0, grid.int32_type, n, grid.comm), 0);
  EXPECT_EQ(untouched, 77);
}

TEST_F(GridTable, CaptainsSendToTheGeneralTaggedWithTheirRank) {
  if (rank < n) {
    const int64_t values[2] = {rank * 10, rank * 10 + 1};
    EXPECT_EQ(grid.send(values, 2, grid.int64_type, n, rank, grid.comm), 0);
  } else {
    // The general names both source and tag, so the order in which messages arrive does not
    // matter. From captain 1 it expects 10 and 11.
    for (int32_t source = 0; source < n; ++source) {
      int64_t values[2] = {-1, -1};
      HostGridStatus status{};
      ASSERT_EQ(grid.receive(values, 2, grid.int64_type, source, source, grid.comm, &status), 0);
      EXPECT_EQ(values[0], source * 10);
      EXPECT_EQ(values[1], source * 10 + 1);
      EXPECT_EQ(status.source, source);
      EXPECT_EQ(status.tag, source);
    }
  }
  EXPECT_EQ(grid.barrier(grid.comm), 0);
}

// Reductions of the values rank + 1 and 10 - rank, as each type word and operation word reads them.
TEST_F(GridTable, ReduceInPlaceAtTheRootAndAllReduceWithEachOperation) {
  struct Case {
    const char* name;
    HostGridWord operation;
    int64_t (*expect)(int64_t a, int64_t b);
  };
  const Case cases[] = {
      {"sum", grid.sum_operation, [](int64_t a, int64_t b) { return a + b; }},
      {"max", grid.max_operation, [](int64_t a, int64_t b) { return a > b ? a : b; }},
      {"min", grid.min_operation, [](int64_t a, int64_t b) { return a < b ? a : b; }},
  };
  for (const Case& c : cases) {
    // Starts from rank 0's values and folds in the other ranks. On three processes the sum gives 6
    // and 27, the maximum 3 and 10, the minimum 1 and 8. One column rises with the rank and the
    // other falls, so an extreme does not always come from the same process.
    int64_t expected[2] = {1, 10};
    for (int32_t r = 1; r < processes; ++r) {
      expected[0] = c.expect(expected[0], r + 1);
      expected[1] = c.expect(expected[1], 10 - r);
    }
    int32_t ints[2] = {rank + 1, 10 - rank};
    int64_t longs[2] = {rank + 1, 10 - rank};
    double doubles[2] = {rank + 1.0, 10.0 - rank};
    // Reduce: the root sums in place; the others pass no receive buffer.
    if (rank == n) {
      ASSERT_EQ(grid.reduce(grid.in_place, ints, 2, grid.int32_type, c.operation, n, grid.comm), 0) << c.name;
      EXPECT_EQ(ints[0], expected[0]) << c.name;
      EXPECT_EQ(ints[1], expected[1]) << c.name;
    } else {
      ASSERT_EQ(grid.reduce(ints, nullptr, 2, grid.int32_type, c.operation, n, grid.comm), 0) << c.name;
      // A process that is not the root keeps its input unchanged.
      EXPECT_EQ(ints[0], rank + 1) << c.name;
    }
    // Here every rank passes the in-place word, so longs is both the contribution and the result.
    // The call on doubles below uses separate buffers instead.
    ASSERT_EQ(grid.all_reduce(grid.in_place, longs, 2, grid.int64_type, c.operation, grid.comm), 0) << c.name;
    EXPECT_EQ(longs[0], expected[0]) << c.name;
    EXPECT_EQ(longs[1], expected[1]) << c.name;
    double summed[2] = {0.0, 0.0};
    ASSERT_EQ(grid.all_reduce(doubles, summed, 2, grid.double_type, c.operation, grid.comm), 0) << c.name;
    EXPECT_EQ(summed[0], static_cast<double>(expected[0])) << c.name;
    EXPECT_EQ(summed[1], static_cast<double>(expected[1])) << c.name;
  }
}

TEST_F(GridTable, GatherAndGatherWithCountsAtTheGeneralIncludingAZeroCount) {
  const int32_t mine[2] = {rank, rank * 100};
  std::vector<int32_t> all(2 * processes, -1);
  // The receive count is what each rank contributes, not the total, so rank r's pair lands at
  // index 2 * r.
  ASSERT_EQ(grid.gather(mine, 2, grid.int32_type, all.data(), 2, grid.int32_type, n, grid.comm), 0);
  if (rank == n)
    for (int32_t r = 0; r < processes; ++r) {
      EXPECT_EQ(all[2 * r], r);
      EXPECT_EQ(all[2 * r + 1], r * 100);
    }
  // Rank r sends r values; rank 0 sends none.
  std::vector<int32_t> counts(processes), displacements(processes);
  for (int32_t r = 0; r < processes; ++r) {
    counts[r] = r;
    // The sum of the counts before r. Three processes give counts 0, 1, 2 and displacements 0, 0,
    // 1, so the general gathers 1, 2, 2.
    displacements[r] = r * (r - 1) / 2;
  }
  // Holds rank copies of the value rank, and is empty on rank 0.
  std::vector<int32_t> send(rank, rank);
  std::vector<int32_t> gathered(displacements.back() + counts.back(), -1);
  ASSERT_EQ(grid.gather_counts(send.data(), rank, grid.int32_type, gathered.data(), counts.data(),
                               displacements.data(), grid.int32_type, n, grid.comm),
            0);
  if (rank == n) {
    for (int32_t r = 0; r < processes; ++r)
      for (int32_t i = 0; i < r; ++i) EXPECT_EQ(gathered[displacements[r] + i], r);
  }
}

TEST_F(GridTable, ScatterHandsEachProcessItsEightBytes) {
  std::vector<int64_t> states(processes);
  for (int32_t r = 0; r < processes; ++r) states[r] = 1000 + r;
  int64_t mine = 0;
  // The counts are in bytes because the type is the byte word: 8 is one int64_t for each process,
  // not the size of the whole array.
  ASSERT_EQ(grid.scatter(states.data(), 8, grid.byte_type, &mine, 8, grid.byte_type, n, grid.comm), 0);
  EXPECT_EQ(mine, 1000 + rank);
}

TEST_F(GridTable, AllGatherAndAllGatherWithCountsInPlaceAndWithZeroCounts) {
  const double mine = rank + 0.5;
  std::vector<double> all(processes, -1.0);
  ASSERT_EQ(grid.all_gather(&mine, 1, grid.double_type, all.data(), 1, grid.double_type, grid.comm), 0);
  for (int32_t r = 0; r < processes; ++r) EXPECT_EQ(all[r], r + 0.5);

  // The general contributes nothing; the captains 2 values each, written in place.
  std::vector<int32_t> counts(processes, 2), displacements(processes);
  counts[n] = 0;
  for (int32_t r = 0; r < processes; ++r) displacements[r] = 2 * r;
  std::vector<int32_t> values(2 * processes, -1);
  // An in-place contribution must already lie at the caller's own displacement: captain 1 writes 8
  // at indexes 2 and 3. The send count and type passed below are ignored by MPI in this mode.
  if (rank < n) values[2 * rank] = values[2 * rank + 1] = rank + 7;
  ASSERT_EQ(grid.all_gather_counts(grid.in_place, 0, grid.int32_type, values.data(), counts.data(),
                                   displacements.data(), grid.int32_type, grid.comm),
            0);
  for (int32_t r = 0; r < n; ++r) {
    EXPECT_EQ(values[2 * r], r + 7);
    EXPECT_EQ(values[2 * r + 1], r + 7);
  }
  // The general's count is zero, so its block keeps the initial -1 on every process.
  EXPECT_EQ(values[2 * n], -1);
}

TEST_F(GridTable, AllToAllAndAllToAllWithCountsIncludingZeroCounts) {
  std::vector<int32_t> send(processes), receive(processes, -1);
  // The tens name the sender and the units the receiver: rank 1 sends 10, 11, 12 and receives 1,
  // 11, 21.
  for (int32_t r = 0; r < processes; ++r) send[r] = rank * 10 + r;
  ASSERT_EQ(grid.all_to_all(send.data(), 1, grid.int32_type, receive.data(), 1, grid.int32_type, grid.comm), 0);
  for (int32_t r = 0; r < processes; ++r) EXPECT_EQ(receive[r], r * 10 + rank);

  // Rank s sends d + 1 values to rank d, except nothing to itself.
  std::vector<int32_t> send_counts(processes), send_displacements(processes), receive_counts(processes),
      receive_displacements(processes);
  int32_t out = 0;
  int32_t in = 0;
  for (int32_t r = 0; r < processes; ++r) {
    send_counts[r] = r == rank ? 0 : r + 1;
    send_displacements[r] = out;
    out += send_counts[r];
    // Must equal what rank r sends here, which depends on this rank and not on r. On three
    // processes rank 1 has send counts 1, 0, 3 at displacements 0, 1, 1 and receive counts 2, 0, 2
    // at displacements 0, 2, 2.
    receive_counts[r] = r == rank ? 0 : rank + 1;
    receive_displacements[r] = in;
    in += receive_counts[r];
  }
  std::vector<int64_t> outgoing(out), incoming(in, -1);
  for (int32_t r = 0; r < processes; ++r)
    for (int32_t i = 0; i < send_counts[r]; ++i) outgoing[send_displacements[r] + i] = rank * 1000 + r;
  ASSERT_EQ(grid.all_to_all_counts(outgoing.data(), send_counts.data(), send_displacements.data(), grid.int64_type,
                                   incoming.data(), receive_counts.data(), receive_displacements.data(),
                                   grid.int64_type, grid.comm),
            0);
  for (int32_t r = 0; r < processes; ++r)
    for (int32_t i = 0; i < receive_counts[r]; ++i) EXPECT_EQ(incoming[receive_displacements[r] + i], r * 1000 + rank);
}

TEST_F(GridTable, AContiguousTypeCommittedCarriesItsRecords) {
  HostGridWord record = nullptr;
  ASSERT_EQ(grid.contiguous(3, grid.int32_type, &record), 0);
  // MPI requires a derived type to be committed before it is used in communication.
  ASSERT_EQ(grid.commit(&record), 0);
  int32_t records[6] = {};
  if (rank == n) std::iota(records, records + 6, 40);
  // Two records of three int32 values each, so all six values, 40 to 45, must arrive.
  ASSERT_EQ(grid.broadcast(records, 2, record, n, grid.comm), 0);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(records[i], 40 + i);
}

TEST_F(GridTable, AFailedCallAnswersItsCodeInsteadOfEndingTheProcess) {
  int32_t value = 0;
  // With three processes the root is rank 8, which does not exist. MPI's default error handling
  // would end the job here, so a returned code shows that errors reach the caller.
  EXPECT_NE(grid.broadcast(&value, 1, grid.int32_type, processes + 5, grid.comm), 0);
}

TEST_F(GridTable, TheClientSlotsFailWithoutALink) {
  int32_t value = 0;
  EXPECT_NE(grid.client_send(nullptr, &value, sizeof value), 0);
}

}  // namespace

// --abort-from R: rank R asks the binding's abort while the others wait in a barrier.
int abort_from(int32_t aborting) {
  HostGrid grid;
  launcher::fill_grid_table(&grid);
  // If the abort returned, this rank would join the barrier too and the program would exit with 0,
  // so a zero exit means the abort did not take effect.
  if (launcher::world_rank() == aborting) grid.abort(grid.comm, -1);
  grid.barrier(grid.comm);
  return 0;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (launcher::start_mpi(&argc, &argv) != 0) return 2;
  // GoogleTest has already removed its own flags from argv, so the count of 3 covers the program
  // name, the switch and the rank. MPI is running by now, as the abort needs it.
  if (argc == 3 && std::string(argv[1]) == "--abort-from") return abort_from(std::atoi(argv[2]));
  // The result is kept so that MPI can be finished before the process returns it as its exit code.
  int result = RUN_ALL_TESTS();
  launcher::finish_mpi();
  return result;
}
