/*
 * Checks the sparse matrix kernels on small matrices whose results can be worked out by hand, and
 * the product of a matrix's transpose with itself against a dense computation. A matrix is held as
 * row starts, column indices and values, where row i owns the entries from starts[i] up to
 * starts[i + 1]. Outputs are often prefilled with a marker value so that a place left unwritten,
 * or added to instead of overwritten, shows. The product tests use a fixture that supplies the
 * scratch arrays and the pool and counts blocks still in use.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include "eigen/csr_kernels.h"
#include "eigen/csr_product_ata.h"
#include "eigen/eig_codes.h"
#include "host/host_kernel.h"
#include "tests/support/csr_test_matrix.h"
#include "tests/support/host_fixture.h"

namespace {

using eigtest::Csr;
using eigtest::from_triplets;

TEST(CsrKernels, NormInfIsTheLargestAbsoluteRowSum) {
  const Csr a = from_triplets(3, {{0, 0, -2.0}, {0, 2, 1.5}, {2, 1, -4.0}, {2, 2, 0.25}});
  // Row sums are 2 + 1.5 = 3.5, 0 and 4 + 0.25 = 4.25; signs are dropped before adding.
  EXPECT_EQ(Csr_NormInf(3, a.starts.data(), a.values.data()), 4.25);
  const std::vector<int32_t> empty(5, 0);
  // With no entries, or a row count of zero or less, the norm is 0 and values may be null.
  EXPECT_EQ(Csr_NormInf(4, empty.data(), nullptr), 0.0);
  EXPECT_EQ(Csr_NormInf(0, empty.data(), nullptr), 0.0);
  EXPECT_EQ(Csr_NormInf(-3, empty.data(), nullptr), 0.0);
}

TEST(CsrKernels, MatvecAddsRepeatedEntriesAndWritesEmptyRows) {
  // Row 0 stores (0, 1) twice; row 1 is empty.
  const Csr a = from_triplets(3, {{0, 1, 2.0}, {0, 1, 3.0}, {0, 0, 1.0}, {2, 0, -1.0}, {2, 2, 4.0}});
  const std::vector<double> x = {1.0, 10.0, 100.0};
  std::vector<double> y(3, 7.0);
  Csr_Matvec(3, a.starts.data(), a.columns.data(), a.values.data(), x.data(), y.data());
  // Row 0 gives 1 * 1 + 2 * 10 + 3 * 10 = 51 and row 2 gives -1 + 400 = 399. The empty row must
  // replace its 7 with 0.
  EXPECT_EQ(y, (std::vector<double>{51.0, 0.0, 399.0}));

  // A row range: starts and y shifted, the entry arrays whole.
  std::vector<double> part(3, 7.0);
  // Row starts are absolute positions in the entry arrays, so a range that begins at row 1 moves
  // starts and y but not columns or values. part[0] lies outside the range and keeps its 7.
  Csr_Matvec(2, a.starts.data() + 1, a.columns.data(), a.values.data(), x.data(), part.data() + 1);
  EXPECT_EQ(part, (std::vector<double>{7.0, 0.0, 399.0}));
}

TEST(CsrKernels, UnitProductGivesTheSameSumsWithoutReadingValues) {
  // Rows of odd and even length, an empty row, a repeated place.
  Csr a = eigtest::random_adjacency(40, 150, 3, false);
  // The lambda reads the old matrix and finishes before the assignment replaces it. The new matrix
  // has 41 rows, the last without entries.
  a = from_triplets(41, [&] {
    std::vector<std::tuple<int32_t, int32_t, double>> t;
    for (int32_t i = 0; i < a.n; ++i)
      for (int32_t k = a.starts[i]; k < a.starts[i + 1]; ++k) t.emplace_back(i, a.columns[k], 1.0);
    t.emplace_back(3, 7, 1.0);
    t.emplace_back(3, 7, 1.0);
    return t;
  }());
  ASSERT_TRUE(Csr_ValuesAreUnit(a.entries(), a.values.data()));
  std::vector<double> x(41);
  // Sines fill the low bits, so the exact comparison below also catches a different order of
  // summation.
  for (int32_t i = 0; i < 41; ++i) x[i] = std::sin(1.0 + i);
  std::vector<double> byValues(41, 7.0), unit(41, 7.0);
  Csr_Matvec(41, a.starts.data(), a.columns.data(), a.values.data(), x.data(), byValues.data());
  Csr_MatvecUnit(41, a.starts.data(), a.columns.data(), x.data(), unit.data());
  EXPECT_EQ(unit, byValues);
  // This is the next double above 1, so the check for unit values must be exact and not within a
  // tolerance.
  a.values[5] = 1.0000000000000002;
  EXPECT_FALSE(Csr_ValuesAreUnit(a.entries(), a.values.data()));
}

TEST(CsrKernels, ToDenseAddsRepeatedEntriesLikeTheProduct) {
  const Csr a = from_triplets(2, {{0, 1, 2.0}, {0, 1, 3.0}, {1, 0, 5.0}});
  std::vector<double> out(6, 9.0);
  Csr_ToDense(3, 2, a.starts.data(), a.columns.data(), a.values.data(), out.data());
  // Two rows of width 3, stored row by row: entry (0, 1) goes to place 1 as 2 + 3 = 5 and (1, 0)
  // to place 3. Every 9 must be overwritten, including the unused third column.
  EXPECT_EQ(out, (std::vector<double>{0.0, 5.0, 0.0, 5.0, 0.0, 0.0}));
}

TEST(CsrKernels, TransposeListsEntriesInSourceRowOrder) {
  // 3 × 4 with columns stored out of order inside rows.
  const Csr a = from_triplets(3, {{0, 3, 1.0}, {0, 0, 2.0}, {1, 3, 3.0}, {2, 0, 4.0}, {2, 3, 5.0}, {2, 1, 6.0}});
  std::vector<int32_t> starts(5, -1), columns(6, -1);
  std::vector<double> values(6, 0.0);
  Csr_Transpose(4, 3, a.starts.data(), a.columns.data(), a.values.data(), starts.data(), columns.data(),
                values.data());
  // Source columns 0 to 3 hold 2, 1, 0 and 3 entries, which add up to these starts. Column 3 was
  // met in rows 0, 1 and 2, so its values come out as 1, 3, 5.
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 2, 3, 3, 6}));
  EXPECT_EQ(columns, (std::vector<int32_t>{0, 2, 2, 0, 1, 2}));
  EXPECT_EQ(values, (std::vector<double>{2.0, 4.0, 6.0, 1.0, 3.0, 5.0}));
}

TEST(CsrKernels, WellFormedRejectsWhatWouldLeaveTheArrays) {
  const Csr a = from_triplets(2, {{0, 1, 1.0}, {1, 0, 1.0}});
  EXPECT_TRUE(Csr_IsWellFormed(2, 2, a.starts.data(), a.columns.data(), a.values.data()));
  // Column index 1 needs at least two columns. The cases below break one rule at a time:
  // non-negative size, non-null arrays, starts that begin at 0 and do not decrease, and no
  // negative column.
  EXPECT_FALSE(Csr_IsWellFormed(2, 1, a.starts.data(), a.columns.data(), a.values.data()));
  EXPECT_FALSE(Csr_IsWellFormed(-1, 2, a.starts.data(), a.columns.data(), a.values.data()));
  EXPECT_FALSE(Csr_IsWellFormed(2, 2, nullptr, a.columns.data(), a.values.data()));
  EXPECT_FALSE(Csr_IsWellFormed(2, 2, a.starts.data(), nullptr, a.values.data()));
  const std::vector<int32_t> decreasing = {0, 2, 1};
  EXPECT_FALSE(Csr_IsWellFormed(2, 2, decreasing.data(), a.columns.data(), a.values.data()));
  const std::vector<int32_t> offset = {1, 1, 2};
  EXPECT_FALSE(Csr_IsWellFormed(2, 2, offset.data(), a.columns.data(), a.values.data()));
  const std::vector<int32_t> negative = {-1, 0};
  EXPECT_FALSE(Csr_IsWellFormed(2, 2, a.starts.data(), negative.data(), a.values.data()));
  const std::vector<int32_t> none = {0, 0, 0};
  // Without entries there is nothing to read, so null columns and values are accepted.
  EXPECT_TRUE(Csr_IsWellFormed(2, 2, none.data(), nullptr, nullptr));
}

class ProductAtA : public HostTest {
 protected:
  struct Product {
    int32_t code = -1;
    int32_t nnz = -1;
    int32_t* starts = nullptr;
    int32_t* columns = nullptr;
    double* values = nullptr;
  };

  Product multiply(const Csr& a, int32_t columns) {
    Product p;
    // Both scratch arrays are sized to the column count and zeroed before each call, so one
    // product cannot leave marks for the next.
    dense_.assign(static_cast<size_t>(columns) + 1, 0.0);
    mark_.assign(static_cast<size_t>(columns) + 1, 0);
    p.code = Csr_ProductAtA(a.n, columns, a.starts.data(), a.columns.data(), a.values.data(), &p.nnz, &p.starts,
                            &p.columns, &p.values, dense_.data(), mark_.data(), pool);
    return p;
  }
  void release(Product& p) {
    // Freeing values brings the live block count to zero in the tests, so starts and columns share
    // its block and must not be read after release.
    if (p.values != nullptr) host_pool_free(pool, p.values);
    p.values = nullptr;
  }

  HostPool* pool = host.create_test_pool("eigen");
  std::vector<double> dense_;
  std::vector<int32_t> mark_;
};

TEST_F(ProductAtA, EqualsTheDenseProduct) {
  // 40 × 25 random rectangular matrix.
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int32_t r = 0; r < 40; ++r) {
    for (int e = 0; e < 4; ++e) {
      const int32_t c = static_cast<int32_t>(next() % 25);
      bool repeat = false;
      // A place drawn twice in a row is dropped, so each entry of the matrix appears once.
      for (const auto& [rr, cc, v] : t) repeat |= rr == r && cc == c;
      if (!repeat) t.emplace_back(r, c, static_cast<double>(next() % 1000) / 100.0 - 5.0);
    }
  }
  const Csr a = from_triplets(40, t);
  Product p = multiply(a, 25);
  ASSERT_EQ(p.code, kEigOk);

  std::vector<double> expected(25 * 25, 0.0);
  for (const auto& [r1, c1, v1] : t) {
    for (const auto& [r2, c2, v2] : t) {
      // Entry (c1, c2) of the product sums v1 * v2 over the pairs of entries that share a row.
      if (r1 == r2) expected[static_cast<size_t>(c1) * 25 + c2] += v1 * v2;
    }
  }
  std::vector<double> got(25 * 25, 0.0);
  int32_t structural = 0;
  for (int32_t i = 0; i < 25; ++i) {
    for (int32_t k = p.starts[i]; k < p.starts[i + 1]; ++k) {
      got[static_cast<size_t>(i) * 25 + p.columns[k]] += p.values[k];
      ++structural;
    }
  }
  EXPECT_EQ(p.starts[0], 0);
  EXPECT_EQ(p.starts[25], p.nnz);
  EXPECT_EQ(structural, p.nnz);
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << k;
  release(p);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ProductAtA, KeepsFirstReachedOrderAndEmptyRows) {
  // One row storing column 2 before column 0.
  const Csr a = from_triplets(1, {{0, 2, 3.0}, {0, 0, 2.0}});
  Product p = multiply(a, 3);
  ASSERT_EQ(p.code, kEigOk);
  ASSERT_EQ(p.nnz, 4);
  EXPECT_EQ(std::vector<int32_t>(p.starts, p.starts + 4), (std::vector<int32_t>{0, 2, 2, 4}));
  EXPECT_EQ(std::vector<int32_t>(p.columns, p.columns + 4), (std::vector<int32_t>{2, 0, 2, 0}));
  // The single row has 3 in column 2 and 2 in column 0, giving 3 * 2, 2 * 2, 3 * 3 and 2 * 3. Both
  // (0, 2) and (2, 0) are stored, so the result is the full matrix and not one triangle.
  EXPECT_EQ(std::vector<double>(p.values, p.values + 4), (std::vector<double>{6.0, 4.0, 9.0, 6.0}));
  release(p);
}

TEST_F(ProductAtA, MatrixWithoutEntriesGivesEmptyRows) {
  Csr a;
  a.n = 3;
  a.starts.assign(4, 0);
  Product p = multiply(a, 4);
  ASSERT_EQ(p.code, kEigOk);
  EXPECT_EQ(p.nnz, 0);
  EXPECT_EQ(std::vector<int32_t>(p.starts, p.starts + 5), (std::vector<int32_t>(5, 0)));
  release(p);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ProductAtA, RejectsMalformedArrays) {
  // Column 5 lies outside the three columns passed below, so the call must refuse it and return no
  // block.
  Csr a = from_triplets(2, {{0, 5, 1.0}});
  Product p = multiply(a, 3);
  EXPECT_EQ(p.code, kEigRejected);
  EXPECT_EQ(p.values, nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ProductAtA, AllocationFailuresGiveOneAndLeakNothing) {
  const Csr a = eigtest::path_laplacian(30);
  int64_t k = 1;
  // Each round fails a later allocation. The first k past the last allocation succeeds and ends
  // the loop, so k = 3 means that two were made.
  for (;; ++k) {
    host.fail_allocation_at(k);
    Product p = multiply(a, 30);
    host.fail_allocation_at(0);
    if (p.code == kEigOk) {
      release(p);
      break;
    }
    EXPECT_EQ(p.code, kEigNoMemory) << "allocation " << k;
    EXPECT_EQ(p.values, nullptr);
    EXPECT_EQ(host.live_blocks(), 0) << "allocation " << k;
  }
  EXPECT_EQ(k, 3);  // the transpose and the result
  EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
