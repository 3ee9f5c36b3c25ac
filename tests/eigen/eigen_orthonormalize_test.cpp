/*
 * Checks the two orthonormalisation routines on columns stored one after another. EigOrtho_Vectors
 * works in place on an inclusive range of columns and swaps a column that has nothing new to offer
 * for a random one, drawing on a seed that the caller keeps between calls. EigOrtho_Previous takes
 * a finished basis and a set of new vectors, drops those that add nothing, and returns how many
 * remain. The results are judged by how far the columns are from orthonormal, not by exact values,
 * except where the answer can be worked out by hand.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "eigen/eig_codes.h"
#include "eigen/orthonormalize.h"
#include "tests/support/orthonormality.h"

namespace {

// Repeatable input without a random generator: entry 10 uses 100 % 97 = 3 and becomes scale *
// sin(3.1). The values depend on the position alone, so two calls with the same n give the same
// columns up to scale.
std::vector<double> columns_of(int32_t n, int32_t k, double scale) {
  std::vector<double> v(static_cast<size_t>(n) * k);
  for (size_t i = 0; i < v.size(); ++i) v[i] = scale * std::sin(1.0 + 0.7 * static_cast<double>(i * i % 97));
  return v;
}

// Spoil codes 2 and 3 read the column before, so they must not be used for the first column.
struct OrthoCase {
  const char* name;
  int32_t n;
  int32_t k;
  // Which columns to spoil after filling: 0 keep, 1 zero, 2 copy of the one before, 3 tiny tilt of it.
  std::vector<int> spoil;
};

TEST(EigOrthoVectors, GivesOrthonormalColumnsFromHardInput) {
  const std::vector<OrthoCase> cases = {
      {"independent", 50, 6, {0, 0, 0, 0, 0, 0}},
      {"zero first column", 50, 4, {1, 0, 0, 0}},
      {"zero middle column", 50, 5, {0, 0, 1, 0, 0}},
      {"repeated column", 50, 5, {0, 0, 2, 0, 2}},
      {"nearly dependent", 50, 4, {0, 3, 0, 3}},
      {"every column the same", 30, 6, {0, 2, 2, 2, 2, 2}},
  };
  for (const OrthoCase& c : cases) {
    // The large scale keeps the input columns far from unit length, so skipping the normalisation
    // would show.
    std::vector<double> v = columns_of(c.n, c.k, 1e3);
    for (int32_t j = 0; j < c.k; ++j) {
      double* col = v.data() + j * c.n;
      if (c.spoil[j] == 1) std::fill(col, col + c.n, 0.0);
      // Columns are spoiled from left to right, so a copy takes its neighbour as already spoiled;
      // that is how a row of 2s makes every column equal.
      if (c.spoil[j] >= 2) std::copy(col - c.n, col, col);
      // Against entries of up to 1e3 this tilt survives rounding but is only about 1e-12 of their
      // size, so little more than rounding error is left once the earlier column is projected out.
      if (c.spoil[j] == 3) col[0] += 1e-9;
    }
    int32_t seed[4] = {1, 2, 3, 5};
    std::vector<double> work(static_cast<size_t>(c.k));
    ASSERT_EQ(EigOrtho_Vectors(0, c.k - 1, v.data(), seed, c.n, work.data()), kEigOk) << c.name;
    EXPECT_LT(orthonormality_error(v, c.n, c.k), 1e-13) << c.name;
  }
}

TEST(EigOrthoVectors, ZeroColumnBecomesARandomUnitVectorOrthogonalToEarlierOnes) {
  const int32_t n = 20;
  std::vector<double> v = columns_of(n, 3, 1.0);
  std::fill(v.begin() + 2 * n, v.end(), 0.0);
  int32_t seed[4] = {1, 2, 3, 5};
  std::vector<double> work(3);
  // Columns 0 and 1 must be orthonormal first, because the next call starts at column 2 and relies
  // on them.
  ASSERT_EQ(EigOrtho_Vectors(0, 1, v.data(), seed, n, work.data()), kEigOk);
  const std::vector<double> before(v.begin(), v.begin() + 2 * n);
  ASSERT_EQ(EigOrtho_Vectors(2, 2, v.data(), seed, n, work.data()), kEigOk);
  EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + 2 * n), before);  // earlier columns untouched
  EXPECT_LT(orthonormality_error(v, n, 3), 1e-13);
  EXPECT_NE(seed[0] + seed[1] + seed[2] + seed[3], 1 + 2 + 3 + 5);  // the stream moved on
}

TEST(EigOrthoVectors, GivesUpAfterTenReplacementsAndLeavesLaterColumns) {
  // Three columns in a space of two: the third can never be accepted.
  const int32_t n = 2;
  // The columns are (1,0), (1,1), (3,4) and (7,8). The first two fill the plane, the third fails,
  // and the fourth must keep its 7 and 8.
  std::vector<double> v = {1.0, 0.0, 1.0, 1.0, 3.0, 4.0, 7.0, 8.0};
  int32_t seed[4] = {1, 2, 3, 5};
  std::vector<double> work(4);
  EXPECT_EQ(EigOrtho_Vectors(0, 3, v.data(), seed, n, work.data()), kEigOrthoFailed);
  EXPECT_LT(orthonormality_error(v, n, 2), 1e-15);
  EXPECT_EQ(v[6], 7.0);
  EXPECT_EQ(v[7], 8.0);
}

TEST(EigOrthoPrevious, DropsVectorsInsideTheSpanAndKeepsTheRest) {
  const int32_t m = 6;
  const int32_t k = 2;
  // Y: the first two unit vectors.
  std::vector<double> y(static_cast<size_t>(m) * k, 0.0);
  y[0] = 1.0;
  // Row 1 of the second column, as the columns are m entries apart.
  y[m + 1] = 1.0;
  std::vector<double> work(8);

  // This is 3 times the first basis vector minus 2 times the second, so nothing is left after
  // projection.
  std::vector<double> inside = {3.0, -2.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(EigOrtho_Previous(1, inside.data(), m, k, y.data(), m, work.data()), 0);

  // Three vectors (leading dimension 7): in the span, outside it, and a copy of the second.
  const int32_t ld = 7;
  // The seventh entry of each column is padding. The second vector loses its part along Y and
  // becomes (0,0,2,0,1,0) of length sqrt(5); the third then vanishes against it.
  std::vector<double> p = {1, 1, 0, 0, 0, 0, 0,  //
                           1, 0, 2, 0, 1, 0, 0,  //
                           1, 0, 2, 0, 1, 0, 0};
  const int32_t kept = EigOrtho_Previous(3, p.data(), ld, k, y.data(), m, work.data());
  ASSERT_EQ(kept, 1);
  const double s = std::sqrt(5.0);
  const std::vector<double> expected = {0, 0, 2 / s, 0, 1 / s, 0};
  // The survivor came in as the second vector but must have moved to the front.
  for (int32_t i = 0; i < m; ++i) EXPECT_NEAR(p[i], expected[i], 1e-15) << i;
}

TEST(EigOrthoPrevious, MakesSeveralVectorsOrthonormal) {
  const int32_t m = 12, k = 3, count = 4;
  std::vector<double> y = columns_of(m, k, 1.0);
  std::vector<double> work(8);
  int32_t seed[4] = {1, 2, 3, 5};
  ASSERT_EQ(EigOrtho_Vectors(0, k - 1, y.data(), seed, m, work.data()), kEigOk);
  std::vector<double> p = columns_of(m, count, 5.0);
  // Without the reversal the first three columns would be 5 times the ones Y was built from, lie
  // in its span and be dropped.
  std::reverse(p.begin(), p.end());
  ASSERT_EQ(EigOrtho_Previous(count, p.data(), m, k, y.data(), m, work.data()), count);
  // New vectors and basis are checked as one set of 7 columns, which covers orthogonality within
  // each group and between them.
  std::vector<double> all = y;
  all.insert(all.end(), p.begin(), p.end());
  EXPECT_LT(orthonormality_error(all, m, k + count), 1e-13);
}

}  // namespace
