/*
 * Tests a sparse matrix stored as lines of (index, value) entries, where a line is a row or a
 * column depending on howMajored. Matrices come from a graph, from dense rows or from raw arrays,
 * and then go through transposing, merging of duplicates, compaction and products. The main check
 * is to expand a matrix to dense rows, or multiply it by a vector, before and after a step and
 * compare the two. Lines may have spare slots behind their entries until compaction closes the
 * gaps, so the compressed-row kernels, which take no lengths, are run on compacted matrices. The
 * remaining tests cover refused arguments and failed allocations.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "core/sparse_matrix/sparse_matrix_build.h"
#include "eigen/csr_kernels.h"
#include "tests/support/graph_fixture.h"

namespace {

using testhost::BuildCode;
using Ints = std::vector<int32_t>;
using Doubles = std::vector<double>;

// Lets a unique_ptr own a matrix, so a test that stops early at a failed ASSERT still destroys it.
struct MatrixDeleter {
  void operator()(SparseMatrix* matrix) const { SparseMatrix_Destroy(matrix); }
};
using MatrixHandle = std::unique_ptr<SparseMatrix, MatrixDeleter>;

// Line i of the matrix as (index, value) pairs, read through starts and lengths.
std::vector<std::pair<int32_t, double>> line(const SparseMatrix* m, int32_t i) {
  std::vector<std::pair<int32_t, double>> out;
  // The length bounds the line, not the next start: with starts 0, 2 and length 1, slot 1 is spare
  // and must not be read.
  for (int32_t k = 0; k < m->lengths[i]; ++k) out.emplace_back(m->indexes[m->starts[i] + k], m->values[m->starts[i] + k]);
  return out;
}

// The matrix as dense rows, whatever its orientation; repeated entries add up.
std::vector<Doubles> dense(const SparseMatrix* m) {
  std::vector<Doubles> out(SparseMatrix_NumRows(m), Doubles(SparseMatrix_NumCols(m), 0.0));
  // Stops at majorDim, because the starts and lengths arrays can go on with reserve lines that are
  // not part of the matrix.
  for (int32_t i = 0; i < m->majorDim; ++i) {
    // In a row-majored matrix the line number is the row and the stored index the column; in a
    // col-majored one they change places. Adding instead of assigning makes the result independent
    // of whether duplicates have been merged.
    for (const auto& [j, v] : line(m, i)) (m->howMajored == kSparseRowMajored ? out[i][j] : out[j][i]) += v;
  }
  return out;
}

Doubles multiply(const SparseMatrix* m, const Doubles& x) {
  // Filled with -7 so that a product which adds to the output, or leaves a row without entries
  // unwritten, gives a wrong result. x needs one value for each column.
  Doubles y(SparseMatrix_NumRows(m), -7.0);
  EXPECT_EQ(SparseMatrix_Multiply(m, x.data(), y.data()), kStatusOk);
  return y;
}

// Fixture whose helpers return owning handles. They preset the status to -1, so success has to be
// written by the call under test and cannot be left over from the initial value.
class SparseMatrixTest : public GraphTest {
 protected:
  MatrixHandle from_graph(const Graph* graph, int32_t useWeights = 0, double replacement = 1.0) {
    int32_t status = -1;
    MatrixHandle m(Graph_ToSparseMatrix(graph, useWeights, replacement, &status));
    EXPECT_EQ(status, kStatusOk);
    EXPECT_NE(m, nullptr);
    return m;
  }
  MatrixHandle transpose(const SparseMatrix* source) {
    int32_t status = -1;
    MatrixHandle m(SparseMatrix_Transpose(source, &status));
    EXPECT_EQ(status, kStatusOk);
    EXPECT_NE(m, nullptr);
    return m;
  }
  // A row-majored matrix from dense rows, zeros left out.
  MatrixHandle from_rows(const std::vector<Doubles>& rows, int32_t columns) {
    // Builds packed arrays: a line starts at the number of entries gathered so far, and its length
    // is the growth of that number over the row. Rows {1, 0} and {0, 1} give starts 0, 1, lengths
    // 1, 1 and indexes 0, 1. The vectors end with this method, so the returned matrix has to hold
    // copies of them.
    Ints starts, lengths, indexes;
    Doubles values;
    for (const Doubles& row : rows) {
      starts.push_back(static_cast<int32_t>(indexes.size()));
      for (int32_t j = 0; j < columns; ++j) {
        if (row[j] == 0.0) continue;
        indexes.push_back(j);
        values.push_back(row[j]);
      }
      lengths.push_back(static_cast<int32_t>(indexes.size()) - starts.back());
    }
    int32_t status = -1;
    MatrixHandle m(SparseMatrix_Create(&settings, kSparseRowMajored, static_cast<int32_t>(rows.size()), columns,
                                       static_cast<int32_t>(values.size()), starts.data(), lengths.data(),
                                       indexes.data(), values.data(), &status));
    EXPECT_EQ(status, kStatusOk);
    return m;
  }
};

// A link of this graph is stored at both of its ends, so two links give four entries.
TEST_F(SparseMatrixTest, PathOfThreeNodesGivesItsAdjacencyWithSpareSlotsThenCompacts) {
  auto graph = build(3, {{0, 1}, {1, 2}});
  auto m = from_graph(graph.get());
  EXPECT_EQ(m->howMajored, kSparseRowMajored);
  EXPECT_EQ(SparseMatrix_NumRows(m.get()), 3);
  EXPECT_EQ(SparseMatrix_NumCols(m.get()), 3);
  EXPECT_EQ(SparseMatrix_NumEntries(m.get()), 4);
  // Each line has one slot more than its entries here: room 2, 3 and 2 for lengths 1, 2 and 1 puts
  // the starts at 0, 2 and 5 and the end at 7.
  EXPECT_EQ(Ints(m->starts, m->starts + 4), (Ints{0, 2, 5, 7}));
  EXPECT_EQ(Ints(m->lengths, m->lengths + 3), (Ints{1, 2, 1}));
  EXPECT_EQ(m->majorSlots, 4);
  EXPECT_EQ(m->lineCapacity, 4);
  EXPECT_EQ(m->entrySpan, 7);
  EXPECT_EQ(m->entryCapacity, 7);
  EXPECT_EQ(m->lineSpareFactor, 2.0);
  EXPECT_EQ(m->settings, &settings);
  using Line = std::vector<std::pair<int32_t, double>>;
  EXPECT_EQ(line(m.get(), 0), (Line{{1, 1.0}}));
  EXPECT_EQ(line(m.get(), 1), (Line{{0, 1.0}, {2, 1.0}}));
  EXPECT_EQ(line(m.get(), 2), (Line{{1, 1.0}}));

  ASSERT_EQ(SparseMatrix_Compact(m.get()), kStatusOk);
  // After compaction a line ends where the next one starts, and the start after the last line is
  // the entry count, 4. That makes starts, indexes and values usable as ordinary compressed rows
  // without the lengths.
  EXPECT_EQ(Ints(SparseMatrix_Starts(m.get()), SparseMatrix_Starts(m.get()) + 4), (Ints{0, 1, 3, 4}));
  EXPECT_EQ(Ints(SparseMatrix_Indexes(m.get()), SparseMatrix_Indexes(m.get()) + 4), (Ints{1, 0, 2, 1}));
  EXPECT_EQ(Doubles(SparseMatrix_Values(m.get()), SparseMatrix_Values(m.get()) + 4), (Doubles{1, 1, 1, 1}));
  EXPECT_EQ(Ints(SparseMatrix_Lengths(m.get()), SparseMatrix_Lengths(m.get()) + 3), (Ints{1, 2, 1}));
}

// A directed graph gives one entry for a link; the other two types give one at each end. A self
// link has both ends in the same place and counts once, so links 0-1 and 2-2 in a both-ways graph
// give 2 + 1 = 3 entries.
TEST_F(SparseMatrixTest, EntriesFollowTheGraphTypeAndSelfLinksCountOnce) {
  struct Case {
    int32_t type;
    Links links;
    int32_t entries;
    std::vector<Doubles> dense;
  };
  const Case cases[] = {
      {kGraphDirected, {{0, 1}, {1, 2}, {2, 0}}, 3, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
      {kGraphDirectedBoth, {{0, 1}, {1, 2}, {2, 0}}, 6, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},
      {kGraphDirectedBoth, {{0, 1}, {2, 2}}, 3, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {kGraphUndirected, {{1, 1}, {0, 2}}, 3, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
      {kGraphDirected, {{1, 1}}, 1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {kGraphUndirected, {}, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Skipping of self links is turned off here, as the cases with links 1-1 and 2-2 need them to
    // reach the matrix.
    auto graph = build(3, c.links, {{kBuildGraphType, c.type}, {kBuildSkipSelfLinks, 0}});
    auto m = from_graph(graph.get());
    EXPECT_EQ(SparseMatrix_NumEntries(m.get()), c.entries) << "type " << c.type;
    EXPECT_EQ(dense(m.get()), c.dense) << "type " << c.type;
    // With no entries the values pointer stays null, so code that reads it must check the entry
    // count first.
    EXPECT_EQ(m->values == nullptr, c.entries == 0);
  }
}

TEST_F(SparseMatrixTest, WeightsComeFromAttribute60WithMissingOnesReplaced) {
  struct Case {
    bool declare60;
    int32_t useWeights;
    Doubles row0;
  };
  const Case cases[] = {
      {true, 1, {0, 2.5, 9.0}},   // link 0-2 has a missing weight
      {true, 0, {0, 1.0, 1.0}},   // weights not asked
      {false, 1, {0, 1.0, 1.0}},  // asked, but the graph has no attribute 60
  };
  for (const Case& c : cases) {
    std::vector<BuildCode> codes;
    if (c.declare60) codes.push_back({kLinkAttrWeight, 1});
    auto graph = build(3, {{0, 1}, {0, 2}}, codes);
    // Weights are set only where the attribute was declared. Link 0-1 gets 2.5 and link 0-2 the
    // missing value, which the conversion must not pass on as a number.
    if (c.declare60) {
      const GraphNode* node = Graph_GetNode(graph.get(), 0);
      ASSERT_EQ(GraphLink_SetWeight(GraphNode_GetLink(node, 0), graph.get(), 2.5), kStatusOk);
      ASSERT_EQ(GraphLink_SetWeight(GraphNode_GetLink(node, 1), graph.get(), MissingValue()), kStatusOk);
    }
    // The replacement 9.0 is passed in each case but shows up only for a missing weight that was
    // asked for; a matrix made without weights holds 1.0 instead.
    auto m = from_graph(graph.get(), c.useWeights, 9.0);
    EXPECT_EQ(dense(m.get())[0], c.row0) << "declared " << c.declare60 << ", use " << c.useWeights;
    EXPECT_EQ(dense(m.get())[2][0], c.row0[2]) << "both ends carry the link's value";
  }
}

// The call changes how the matrix is stored, not what it means: rows stay rows, and dense form and
// products are equal. Only the lines change, from rows to columns.
TEST_F(SparseMatrixTest, TransposeStoresTheSameMatrixInTheOtherOrientation) {
  auto graph = build(3, {{0, 1}, {1, 2}});
  auto m = from_graph(graph.get());
  auto t = transpose(m.get());
  EXPECT_EQ(t->howMajored, kSparseColMajored);
  EXPECT_EQ(t->majorDim, 3);
  EXPECT_EQ(t->minorDim, 3);
  EXPECT_EQ(SparseMatrix_NumEntries(t.get()), 4);
  // Room for ceil(3 · 3) lines; each line's room is ceil(count · 3); two spare slots at the end.
  EXPECT_EQ(t->majorSlots, 9);
  // The columns hold 1, 2 and 1 entries, so their rooms are 3, 6 and 3 slots; the sum 12 plus the
  // two extra slots gives the capacity 14 below.
  EXPECT_EQ(Ints(t->starts, t->starts + 4), (Ints{0, 3, 9, 12}));
  EXPECT_EQ(t->entryCapacity, 14);
  EXPECT_EQ(t->entrySpan, 14);
  EXPECT_EQ(t->lineCapacity, 3);
  EXPECT_EQ(dense(t.get()), dense(m.get()));
  // Small integers and halves add up without rounding, so the two products can be compared exactly
  // although they sum in different orders.
  for (const Doubles& x : {Doubles{1, 2, 3}, Doubles{0, -1, 0.5}, Doubles{0, 0, 0}}) {
    EXPECT_EQ(multiply(t.get(), x), multiply(m.get(), x));
  }
}

// Unequal dimensions reveal a mix-up of major and minor that a square matrix would hide.
TEST_F(SparseMatrixTest, TransposeOfARectangularMatrixListsMinorIndexesInOrderAndRoundTrips) {
  const std::vector<Doubles> rows = {{0, 2, 0, 0, 4}, {1, 0, 0, 0, 5}, {0, 3, 0, 0, 0}};
  auto m = from_rows(rows, 5);
  auto t = transpose(m.get());
  EXPECT_EQ(SparseMatrix_NumRows(t.get()), 3);
  EXPECT_EQ(SparseMatrix_NumCols(t.get()), 5);
  EXPECT_EQ(dense(t.get()), rows);
  using Line = std::vector<std::pair<int32_t, double>>;
  // Column 1 lists row 0 before row 2, because the source rows are taken in ascending order.
  // Column 2 has no entry and must come out as an empty line, not be dropped, or the later columns
  // would shift.
  EXPECT_EQ(line(t.get(), 1), (Line{{0, 2.0}, {2, 3.0}}));
  EXPECT_EQ(line(t.get(), 4), (Line{{0, 4.0}, {1, 5.0}}));
  EXPECT_TRUE(line(t.get(), 2).empty());
  const Doubles x = {1, -2, 0, 7, 0.25};
  EXPECT_EQ(multiply(t.get(), x), multiply(m.get(), x));

  auto back = transpose(t.get());
  EXPECT_EQ(back->howMajored, kSparseRowMajored);
  EXPECT_EQ(dense(back.get()), rows);
  EXPECT_EQ(multiply(back.get(), x), multiply(m.get(), x));
}

// The col-majored product goes column by column and leaves out a column whose factor is 0, so the
// infinity in column 1 is never multiplied. The row-majored product computes 1·3 + inf·0, which is
// NaN. The two orientations therefore agree only while the values are finite.
TEST_F(SparseMatrixTest, ColMajoredProductSkipsColumnsWhoseFactorIsExactlyZero) {
  const double inf = std::numeric_limits<double>::infinity();
  auto m = from_rows({{1, inf}, {0, 2}}, 2);
  auto t = transpose(m.get());
  const Doubles x = {3, 0};
  EXPECT_EQ(multiply(t.get(), x), (Doubles{3, 0}));
  EXPECT_TRUE(std::isnan(multiply(m.get(), x)[0])) << "the row-majored product does not skip";
}

// Compaction must close the gaps without moving an entry to another line, and the result is
// compared with an independent transpose made by the compressed-row kernels.
TEST_F(SparseMatrixTest, CompactingAColMajoredMatrixKeepsItsProductAndGivesTheTransposesRows) {
  auto graph = build(5, {{0, 1}, {0, 4}, {2, 1}, {3, 1}, {4, 3}, {3, 0}}, {{kBuildGraphType, kGraphDirected}});
  auto m = from_graph(graph.get());
  auto t = transpose(m.get());
  const Doubles x = {1, 2, 3, 4, 5};
  const Doubles before = multiply(t.get(), x);
  ASSERT_EQ(SparseMatrix_Compact(t.get()), kStatusOk);
  EXPECT_EQ(multiply(t.get(), x), before);
  // A col-majored matrix keeps starts for its reserve lines too, all at the end.
  EXPECT_EQ(Ints(t->starts, t->starts + 11), (Ints{0, 1, 4, 4, 5, 6, 6, 6, 6, 6, 6}));

  // The compacted lines of the col-majored matrix are the eigen-solver's
  // compressed rows of the transpose.
  ASSERT_EQ(SparseMatrix_Compact(m.get()), kStatusOk);
  const int32_t n = 5;
  ASSERT_TRUE(Csr_IsWellFormed(n, n, m->starts, m->indexes, m->values));
  Ints tStarts(n + 1), tIndexes(6);
  Doubles tValues(6);
  // Transposing the rows of A yields the rows of Aᵀ, which are the columns of A. These are just
  // the lines that the col-majored matrix stores, so all three arrays must match, including the
  // order within a line.
  Csr_Transpose(n, n, m->starts, m->indexes, m->values, tStarts.data(), tIndexes.data(), tValues.data());
  EXPECT_EQ(Ints(t->starts, t->starts + n + 1), tStarts);
  EXPECT_EQ(Ints(t->indexes, t->indexes + 6), tIndexes);
  EXPECT_EQ(Doubles(t->values, t->values + 6), tValues);
  Doubles y(n);
  Csr_Matvec(n, m->starts, m->indexes, m->values, x.data(), y.data());
  EXPECT_EQ(y, multiply(m.get(), x));
}

TEST_F(SparseMatrixTest, SummingDuplicatesStoresEachPlaceOnceInEitherOrientation) {
  // Parallel links 0-1 (weights 1 and 2) and 1-2 twice in a directed graph,
  // so that the col-majored transpose repeats places too.
  testhost::EdgeList edges;
  // Six links at four places: 0-1 sums to 1 + 2 = 3 and 1-2 to 5 + 7 = 12, while 2-0 and 1-0 occur
  // once with 3 and 4.
  edges.node_count = 3;
  edges.from = {0, 1, 0, 1, 2, 1};
  edges.to = {1, 2, 1, 2, 0, 0};
  edges.weights = {1, 5, 2, 7, 3, 4};
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(
      &settings, edges, {{kBuildGraphType, kGraphDirected}, {kBuildParallelLinks, 1}}, &status));
  ASSERT_EQ(status, kStatusOk);
  auto m = from_graph(graph.get(), 1);
  // Made before any merging, so that the transpose receives the duplicates and has to merge them
  // itself.
  auto t = transpose(m.get());
  const Doubles x = {1, 10, 100};
  for (SparseMatrix* matrix : {m.get(), t.get()}) {
    // The dense form adds repeated entries up, so it must stay the same while the entry count
    // falls from 6 to 4.
    const std::vector<Doubles> before = dense(matrix);
    const Doubles product = multiply(matrix, x);
    ASSERT_EQ(SparseMatrix_SumDuplicates(matrix), kStatusOk);
    EXPECT_EQ(SparseMatrix_NumEntries(matrix), 4) << "(0,1), (1,0), (1,2), (2,0)";
    EXPECT_EQ(dense(matrix), before);
    EXPECT_EQ(multiply(matrix, x), product);
    for (int32_t i = 0; i < matrix->majorDim; ++i) {
      const auto entries = line(matrix, i);
      // Compares the entries of a line in pairs; the total count alone would not show which line
      // still repeats an index.
      for (size_t a = 0; a < entries.size(); ++a)
        for (size_t b = a + 1; b < entries.size(); ++b) EXPECT_NE(entries[a].first, entries[b].first) << "line " << i;
    }
    // Merging shortens lines and leaves unused slots behind them, so compaction has to go by the
    // new lengths.
    ASSERT_EQ(SparseMatrix_Compact(matrix), kStatusOk);
    EXPECT_EQ(dense(matrix), before);
  }
  EXPECT_EQ(dense(m.get()), (std::vector<Doubles>{{0, 3, 0}, {4, 0, 12}, {3, 0, 0}}));


  // A line out of order (as a host's matrix may hold it) is merged through marks.
  const Ints starts = {0, 5}, lengths = {5, 1}, indexes = {2, 0, 2, 1, 0, 1};
  const Doubles values = {1, 2, 3, 4, 5, 6};
  auto unsorted = [&] {
    int32_t status = -1;
    MatrixHandle made(SparseMatrix_Create(&settings, kSparseRowMajored, 2, 3, 6, starts.data(), lengths.data(),
                                          indexes.data(), values.data(), &status));
    EXPECT_EQ(status, kStatusOk);
    return made;
  };
  auto merged = unsorted();
  ASSERT_EQ(SparseMatrix_SumDuplicates(merged.get()), kStatusOk);
  using Line = std::vector<std::pair<int32_t, double>>;
  // Entries keep the order in which their index first appears: 2 gets 1 + 3 = 4, 0 gets 2 + 5 = 7,
  // 1 keeps 4. Index 1 occurs in the second line too, where it must stay a separate entry with 6
  // and not join the mark left by the first line.
  EXPECT_EQ(line(merged.get(), 0), (Line{{2, 4}, {0, 7}, {1, 4}}));
  EXPECT_EQ(line(merged.get(), 1), (Line{{1, 6}}));
  // Built before the failure is armed, so the allocation that fails belongs to the merge. The
  // entry count must still be 6 afterwards.
  auto again = unsorted();
  host.fail_allocation_at(1);
  EXPECT_EQ(SparseMatrix_SumDuplicates(again.get()), kStatusOutOfMemory);
  host.fail_allocation_at(0);
  EXPECT_EQ(SparseMatrix_NumEntries(again.get()), 6);
  EXPECT_EQ(SparseMatrix_SumDuplicates(nullptr), kStatusBadArgument);
}

// This product ignores the orientation and treats line i as row i. On a row-majored matrix it is
// the ordinary product; on a col-majored one it multiplies by the transpose.
TEST_F(SparseMatrixTest, LineProductReadsTheLinesAsRows) {
  auto graph = build(4, {{0, 1}, {0, 3}, {2, 1}, {3, 2}, {1, 0}}, {{kBuildGraphType, kGraphDirected}});
  auto m = from_graph(graph.get());
  auto t = transpose(m.get());
  const Doubles x = {1, 2, 3, 4};
  Doubles byLines(4, -1.0);
  ASSERT_EQ(SparseMatrix_MultiplyLines(m.get(), x.data(), byLines.data()), kStatusOk);
  EXPECT_EQ(byLines, multiply(m.get(), x));
  // The col-majored matrix's lines are the rows of the transpose: Aᵀ·x.
  ASSERT_EQ(SparseMatrix_MultiplyLines(t.get(), x.data(), byLines.data()), kStatusOk);
  // Column 0 holds row 1, giving 2; column 1 holds rows 0 and 2, giving 1 + 3 = 4; column 2 holds
  // row 3, giving 4; column 3 holds row 0, giving 1. The vector still holds the earlier product,
  // so the call must overwrite it.
  EXPECT_EQ(byLines, (Doubles{2, 4, 4, 1}));
  EXPECT_EQ(SparseMatrix_MultiplyLines(t.get(), x.data(), nullptr), kStatusBadArgument);
}

TEST_F(SparseMatrixTest, SampleGraphsCompactedMatrixIsSymmetricAndMatchesTheSolversProduct) {
  testhost::EdgeList edges;
  std::string error;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(&settings, edges, {}, &status));
  ASSERT_EQ(status, kStatusOk);
  auto m = from_graph(graph.get());
  const int32_t n = SparseMatrix_NumRows(m.get());
  EXPECT_EQ(SparseMatrix_NumEntries(m.get()), 2 * static_cast<int32_t>(edges.from.size()));
  // Runs before compaction, as this check takes the lengths and can pass over spare slots; the
  // kernel check below takes none and has to come after it.
  EXPECT_EQ(SparseMatrix_IsSymmetric(n, n, m->starts, m->lengths, m->indexes, m->values), 1);
  ASSERT_EQ(SparseMatrix_Compact(m.get()), kStatusOk);
  ASSERT_TRUE(Csr_IsWellFormed(n, n, m->starts, m->indexes, m->values));
  Doubles x(n);
  // Values that differ from node to node make a wrong index visible, but their sums round, hence
  // the tolerance below instead of equality.
  for (int32_t i = 0; i < n; ++i) x[i] = std::sin(i + 1.0);
  Doubles y(n);
  Csr_Matvec(n, m->starts, m->indexes, m->values, x.data(), y.data());
  // The solver's kernel may sum in another order.
  const Doubles ours = multiply(m.get(), x);
  for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(y[i], ours[i], 1e-13) << "row " << i;
}

// The check works on raw arrays and looks up the mirror (j, i) for an entry (i, j). A difference
// of 5e-7 passes and one of 1.1e-6 does not. An index outside the matrix gives 0 and must not be
// used to pick a line.
TEST_F(SparseMatrixTest, SymmetryAllowsAMillionthBetweenMirroredValues) {
  struct Case {
    const char* name;
    int32_t rows, columns;
    Ints starts, lengths, indexes;
    Doubles values;
    int32_t symmetric;
  };
  const Case cases[] = {
      {"2 x 3 shape", 2, 3, {0, 0}, {0, 0}, {}, {}, 0},
      {"within 1e-6", 2, 2, {0, 1}, {1, 1}, {1, 0}, {0.5, 0.5000005}, 1},
      {"beyond 1e-6", 2, 2, {0, 1}, {1, 1}, {1, 0}, {0.5, 0.5000011}, 0},
      {"no mirror", 2, 2, {0, 1}, {1, 0}, {1}, {0.5}, 0},
      {"diagonal only", 2, 2, {0, 1}, {1, 1}, {0, 1}, {3.0, -4.0}, 1},
      {"index past the rows", 2, 2, {0, 1}, {1, 1}, {2, 0}, {1.0, 1.0}, 0},
      {"negative index", 2, 2, {0, 1}, {1, 1}, {-1, 0}, {1.0, 1.0}, 0},
      // Spare slots (value 9 at slot 1) lie outside the lines and are not read.
      {"lines with spare slots", 2, 2, {0, 2}, {1, 1}, {1, 1, 0}, {0.5, 9.0, 0.5}, 1},
      // Only the first mirror entry counts.
      {"first mirror decides", 2, 2, {0, 1}, {1, 2}, {1, 0, 0}, {0.5, 0.7, 0.5}, 0},
      {"empty", 0, 0, {}, {}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SparseMatrix_IsSymmetric(c.rows, c.columns, c.starts.data(), c.lengths.data(), c.indexes.data(),
                                       c.values.data()),
              c.symmetric)
        << c.name;
  }
  // Null arrays are refused for a 2 x 2 shape, while the empty 0 x 0 case above counts as
  // symmetric even though the data pointer of an empty vector may be null.
  EXPECT_EQ(SparseMatrix_IsSymmetric(2, 2, nullptr, nullptr, nullptr, nullptr), 0);
}

// Each case spoils one thing in a valid 2 x 2 input with two entries, and Create must answer with
// a null matrix and the bad-argument status.
TEST_F(SparseMatrixTest, CreateRefusesShapesAndLinesThatDoNotFit) {
  const Ints starts = {0, 1};
  const Ints lengths = {1, 1};
  const Ints indexes = {1, 0};
  const Doubles values = {1.0, 2.0};
  // Used with one entry in total: both lines fit inside slot 0, but their lengths add up to 2, so
  // checking the ends of the lines is not enough.
  const Ints overlapping = {0, 0};
  const Ints past_end = {0, 2};
  const Ints short_lengths = {1, 0};
  const Ints negative_length = {2, -1};
  const Ints bad_index = {1, 2};
  struct Case {
    const char* name;
    GraphExtSettings* settings;
    int32_t how, major, minor, entries;
    const Ints* starts;
    const Ints* lengths;
    const Ints* indexes;
    const Doubles* values;
  };
  const Case cases[] = {
      {"howMajored 2", &settings, 2, 2, 2, 2, &starts, &lengths, &indexes, &values},
      {"howMajored -1", &settings, -1, 2, 2, 2, &starts, &lengths, &indexes, &values},
      {"negative major", &settings, 1, -1, 2, 2, &starts, &lengths, &indexes, &values},
      {"negative minor", &settings, 1, 2, -1, 2, &starts, &lengths, &indexes, &values},
      {"negative entries", &settings, 1, 2, 2, -1, &starts, &lengths, &indexes, &values},
      {"no settings", nullptr, 1, 2, 2, 2, &starts, &lengths, &indexes, &values},
      {"no starts", &settings, 1, 2, 2, 2, nullptr, &lengths, &indexes, &values},
      {"no values", &settings, 1, 2, 2, 2, &starts, &lengths, &indexes, nullptr},
      {"line past the entries", &settings, 1, 2, 2, 2, &past_end, &lengths, &indexes, &values},
      {"lengths short of the entries", &settings, 1, 2, 2, 2, &starts, &short_lengths, &indexes, &values},
      {"lines overlap beyond the entries", &settings, 1, 2, 2, 1, &overlapping, &lengths, &indexes, &values},
      {"negative length", &settings, 1, 2, 2, 2, &starts, &negative_length, &indexes, &values},
      {"minor index outside", &settings, 1, 2, 2, 2, &starts, &lengths, &bad_index, &values},
      {"col-majored minor index outside", &settings, 0, 2, 1, 2, &starts, &lengths, &indexes, &values},
      // Sizes past 32 bits are refused before any array is read.
      {"row lines past 2^31", &settings, 1, INT32_MAX, 2, 2, &starts, &lengths, &indexes, &values},
      {"col lines past 2^31", &settings, 0, 1 << 30, 1 << 30, 2, &starts, &lengths, &indexes, &values},
  };
  // Turns an absent vector into a null pointer, and works for both the integer and the double
  // arrays.
  auto data = [](const auto* v) { return v == nullptr ? nullptr : v->data(); };
  for (const Case& c : cases) {
    // Starts at 0, not at -1 as elsewhere, so that a refusal which forgets to write the status is
    // noticed.
    int32_t status = 0;
    SparseMatrix* m = SparseMatrix_Create(c.settings, c.how, c.major, c.minor, c.entries, data(c.starts),
                                          data(c.lengths), data(c.indexes), data(c.values), &status);
    EXPECT_EQ(m, nullptr) << c.name;
    EXPECT_EQ(status, kStatusBadArgument) << c.name;
    SparseMatrix_Destroy(m);
  }
}

TEST_F(SparseMatrixTest, CreateCopiesOnlyTheGivenLineLengthsAndKeepsReserveLinesEmpty) {
  // Lines given out of input order, col-majored: room for minorDim more lines.
  const Ints starts = {2, 0};
  const Ints lengths = {1, 2};
  const Ints indexes = {0, 2, 1};
  const Doubles values = {10, 20, 30};
  int32_t status = -1;
  MatrixHandle m(SparseMatrix_Create(&settings, kSparseColMajored, 2, 3, 3, starts.data(), lengths.data(),
                                     indexes.data(), values.data(), &status));
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(m->lineCapacity, 6);
  EXPECT_EQ(m->entryCapacity, 8);
  EXPECT_EQ(m->entrySpan, 5);
  // The caller's array has two lengths but the matrix keeps six. The other four are set to zero,
  // since reading them from the caller would run past its end.
  EXPECT_EQ(Ints(m->lengths, m->lengths + 6), (Ints{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(Ints(m->starts, m->starts + 7), (Ints{0, 2, 5, 6, 7, 8, 9}));
  EXPECT_EQ(dense(m.get()), (std::vector<Doubles>{{0, 10}, {30, 0}, {0, 20}}));
  EXPECT_EQ(multiply(m.get(), {1, 2}), (Doubles{20, 30, 40}));
}

TEST_F(SparseMatrixTest, TransposeRefusesToMakeNoLineOrNoEntrySlot) {
  int32_t status = -1;
  // Serves as both starts and lengths, and is sized for the largest case. With no entries, Create
  // accepts null indexes and values.
  const Ints none(50000, 0);
  // Below 50000 lines the spare factor still gives slots; from there, no entry gives none.
  for (const auto& [major, minor, expected] :
       std::vector<std::tuple<int32_t, int32_t, int32_t>>{{2, 0, kStatusBadArgument}, {3, 3, kStatusOk},
                                                          {50000, 1, kStatusBadArgument}}) {
    MatrixHandle m(SparseMatrix_Create(&settings, kSparseRowMajored, major, minor, 0, none.data(), none.data(),
                                       nullptr, nullptr, &status));
    ASSERT_EQ(status, kStatusOk);
    // Reset because Create has just stored success in the same variable.
    status = -1;
    MatrixHandle t(SparseMatrix_Transpose(m.get(), &status));
    EXPECT_EQ(status, expected) << major << " x " << minor;
    EXPECT_EQ(t == nullptr, expected != kStatusOk);
    // A successful transpose without entries still has no values array.
    if (t) { EXPECT_EQ(t->values, nullptr); }
  }
  EXPECT_EQ(SparseMatrix_Transpose(nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

TEST_F(SparseMatrixTest, MissingArgumentsAreRefused) {
  auto m = from_rows({{1, 0}, {0, 1}}, 2);
  Doubles x = {1, 1}, y(2);
  EXPECT_EQ(SparseMatrix_Multiply(m.get(), x.data(), nullptr), kStatusBadArgument);
  EXPECT_EQ(SparseMatrix_Multiply(m.get(), nullptr, y.data()), kStatusBadArgument);
  EXPECT_EQ(SparseMatrix_Multiply(nullptr, x.data(), y.data()), kStatusBadArgument);
  EXPECT_EQ(SparseMatrix_Compact(nullptr), kStatusBadArgument);
  int32_t status = 0;
  EXPECT_EQ(Graph_ToSparseMatrix(nullptr, 0, 1.0, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(SparseMatrix_NumRows(nullptr), 0);
  SparseMatrix_Destroy(nullptr);
  // This matrix lives on the stack, so Destroy must leave an object without settings alone instead
  // of trying to free it.
  SparseMatrix no_settings{};
  SparseMatrix_Destroy(&no_settings);
}

TEST_F(SparseMatrixTest, AllocationFailuresLeaveNothingBehind) {
  auto graph = build(4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, {{kBuildGraphType, kGraphDirected}});
  // Computed before any failure is injected. The temporary handle lives until the end of the
  // statement, long enough for the dense form to be read.
  const std::vector<Doubles> expected = dense(from_graph(graph.get()).get());

  const int64_t conversion_failures = sweep_allocation_failures([&] {
    int32_t status = -1;
    // Asks for weights on a graph built without the attribute, so the entries are 1.0 and match
    // the expected matrix, which was made without weights.
    MatrixHandle m(Graph_ToSparseMatrix(graph.get(), 1, 1.0, &status));
    // Ties the two results together: a null matrix exactly when the status is an error, so no
    // half-built matrix reaches the caller.
    EXPECT_EQ(m == nullptr, status != kStatusOk);
    if (m) { EXPECT_EQ(dense(m.get()), expected); }
    return status;
  });
  EXPECT_GT(conversion_failures, 4);

  // Converted outside the sweep, so that the failures below hit the transpose and not the
  // conversion.
  auto m = from_graph(graph.get());
  sweep_allocation_failures([&] {
    int32_t status = -1;
    MatrixHandle t(SparseMatrix_Transpose(m.get(), &status));
    EXPECT_EQ(t == nullptr, status != kStatusOk);
    if (t) { EXPECT_EQ(dense(t.get()), expected); }
    return status;
  });

  // Create hands back what it built when memory runs out; destroying it frees all.
  const Ints starts = {0, 1}, lengths = {1, 1}, indexes = {1, 0};
  const Doubles values = {1.0, 2.0};
  sweep_allocation_failures([&] {
    int32_t status = -1;
    MatrixHandle made(SparseMatrix_Create(&settings, kSparseColMajored, 2, 2, 2, starts.data(), lengths.data(),
                                          indexes.data(), values.data(), &status));
    // Unlike the conversion and the transpose, Create can return a matrix together with the
    // out-of-memory status. The caller still owns it and must destroy it, and compaction refuses
    // it.
    if (status == kStatusOutOfMemory && made) { EXPECT_EQ(SparseMatrix_Compact(made.get()), kStatusBadArgument); }
    return status;
  });

  // A failed compaction leaves the matrix as it was.
  int32_t* old_starts = m->starts;
  const Doubles x = {1, 2, 3, 4};
  const Doubles before = multiply(m.get(), x);
  sweep_allocation_failures([&] {
    const int32_t status = SparseMatrix_Compact(m.get());
    if (status != kStatusOk) { EXPECT_EQ(m->starts, old_starts); }
    EXPECT_EQ(multiply(m.get(), x), before);
    return status;
  });
  // The lines hold 2, 1, 1 and 1 entries, so these starts prove that a run of the sweep did
  // compact the matrix in the end.
  EXPECT_EQ(Ints(m->starts, m->starts + 5), (Ints{0, 2, 3, 4, 5}));
}

}  // namespace
