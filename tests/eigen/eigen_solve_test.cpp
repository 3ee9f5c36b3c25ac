/*
 * Tests the sparse symmetric eigenvalue solver through its CSR, operator, guided and low-level
 * entries. Small orders take a dense path and larger ones an iterative path, so many tests pick an
 * order on each side. Results are held against a dense reference solver, a known formula or a
 * second run, and by residual and orthonormality. The fixture's solve() builds options, runs the
 * CSR entry and frees the options again, so tests can count live blocks straight afterwards. The
 * low-level tests fill an EigProblem themselves and use a callback that counts products and can
 * fail at a chosen one.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "eigen/csr_kernels.h"
#include "eigen/davidson.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_matvec.h"
#include "eigen/eig_options.h"
#include "eigen/eig_solve_csr.h"
#include "tests/support/csr_test_matrix.h"
#include "tests/support/host_fixture.h"
#include "tests/support/orthonormality.h"

namespace {

using eigtest::Csr;

struct Solution {
  // Stays at -1 when the options could not be created and no solve took place.
  int32_t code = -1;
  std::vector<double> values;
  std::vector<double> vectors;
  std::vector<double> residuals;
};

// The reference values are in ascending order, so the largest magnitude sits at one of the two
// ends; for a symmetric matrix it is the 2-norm.
double largest_abs_eigenvalue(const eigtest::DenseEigen& e) {
  return std::max(std::fabs(e.values.front()), std::fabs(e.values.back()));
}

class EigSolveTest : public HostTest {
 protected:
  // A limit of 0 and a thread count of 1 leave the defaults alone; the setter would refuse a limit
  // of 0. The caller owns the returned record and has to free it.
  EigOptions* make_options(char target, int32_t nev, int32_t limit, int32_t threads = 1) {
    int32_t err = -1;
    EigOptions* options = EigOptions_Create(pool, 0, &err);
    if (options == nullptr) return nullptr;
    EXPECT_EQ(EigOptions_SetChar(options, 25, target), 0);
    EXPECT_EQ(EigOptions_SetInt(options, 26, nev), 0);
    if (limit != 0) {
      EXPECT_EQ(EigOptions_SetInt(options, 24, limit), 0);
    }
    if (threads != 1) {
      EXPECT_EQ(EigOptions_SetInt(options, 0, threads), 0);
    }
    return options;
  }

  Solution solve(const Csr& a, char target, int32_t nev, int32_t limit = 0, int32_t threads = 1) {
    Solution s;
    EigOptions* options = make_options(target, nev, limit, threads);
    if (options == nullptr) return s;
    // No more pairs exist than the order of the matrix: 4 asked of a matrix of order 1 gives room
    // for one.
    const size_t pairs = static_cast<size_t>(std::min(nev, a.n));
    // The filler -7 marks entries the solver did not write; the test with a small limit depends on
    // it.
    s.values.assign(pairs, -7.0);
    s.vectors.assign(pairs * a.n, -7.0);
    s.residuals.assign(pairs, -7.0);
    s.code = EigSolve_Csr(a.n, a.starts.data(), a.columns.data(), a.values.data(), options, s.values.data(),
                          s.vectors.data(), s.residuals.data());
    EigOptions_Free(&options);
    return s;
  }

  // Holds a converged solution against the dense reference.
  void expect_agrees(const Csr& a, const Solution& s, char target, int32_t nev, const std::string& name) {
    const eigtest::DenseEigen ref = eigtest::dense_eigen(a.n, a.dense());
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next case.
    ASSERT_EQ(ref.info, 0);
    const double norm = largest_abs_eigenvalue(ref);
    ASSERT_EQ(s.code, kEigOk) << name;
    EXPECT_LT(orthonormality_error(s.vectors, a.n, nev), 1e-12) << name;
    for (int32_t i = 0; i < nev; ++i) {
      // The reference ascends, while 'L' returns the largest first: pair 0 of order 150 is
      // reference value 149.
      const int32_t k = target == 'L' ? a.n - 1 - i : i;
      const double expected = ref.values[k];
      // The relative part suits ordinary eigenvalues; the part tied to the norm keeps the bound
      // usable for eigenvalues at or near zero.
      EXPECT_LE(std::fabs(s.values[i] - expected), 1e-10 * std::fabs(expected) + 1e-12 * norm)
          << name << " pair " << i << ": " << s.values[i] << " against " << expected;
      const double* v = s.vectors.data() + static_cast<size_t>(i) * a.n;
      EXPECT_LE(eigtest::residual(a, v, s.values[i]), 1e-11 * norm) << name << " pair " << i;
      // Simple, separated eigenvalues fix the vector up to its sign.
      const double below = k > 0 ? expected - ref.values[k - 1] : norm;
      const double above = k + 1 < a.n ? ref.values[k + 1] - expected : norm;
      // Within a cluster any rotation of the vectors is as good, so they are not compared there. A
      // residual of 1e-11 of the norm over a gap of 1e-6 of the norm allows an error near 1e-5,
      // the bound used below.
      if (std::min(below, above) > 1e-6 * norm) {
        const double* u = ref.vectors.data() + static_cast<size_t>(k) * a.n;
        double dot = 0.0;
        for (int32_t r = 0; r < a.n; ++r) dot += v[r] * u[r];
        // An eigenvector is fixed only up to sign, so the reference is flipped to point the same
        // way.
        const double sign = dot < 0 ? -1.0 : 1.0;
        double gap = 0.0;
        for (int32_t r = 0; r < a.n; ++r) gap = std::fmax(gap, std::fabs(v[r] - sign * u[r]));
        EXPECT_LT(gap, 1e-5) << name << " pair " << i;
      }
    }
  }

  HostPool* pool = host.create_test_pool("eigen");
};

TEST_F(EigSolveTest, OrderOneGivesTheSingleEntryWhateverIsAsked) {
  const Csr a = eigtest::from_triplets(1, {{0, 0, -3.5}});
  const Solution s = solve(a, 'L', 4);
  ASSERT_EQ(s.code, kEigOk);
  EXPECT_EQ(s.values, std::vector<double>{-3.5});
  EXPECT_EQ(s.vectors, std::vector<double>{1.0});
  EXPECT_EQ(s.residuals, std::vector<double>{0.0});

  // A matrix with no stored entries is valid, and its single eigenvalue is 0.
  const Csr empty = eigtest::from_triplets(1, {});
  const Solution z = solve(empty, 'S', 1);
  ASSERT_EQ(z.code, kEigOk);
  EXPECT_EQ(z.values, std::vector<double>{0.0});
  EXPECT_EQ(host.live_blocks(), 0);
}

// Values and vectors are compared with exact equality, signs of the vectors included, so any
// change to the dense path's arithmetic or order of work shows here.
TEST_F(EigSolveTest, DensePathIsBitIdenticalToDsyevd) {
  for (int32_t n : {2, 7, 15}) {
    std::vector<double> spectrum;
    for (int32_t i = 0; i < n; ++i) spectrum.push_back(std::sin(1.0 + i) * 10.0);
    const Csr a = eigtest::with_spectrum(spectrum);
    const eigtest::DenseEigen ref = eigtest::dense_eigen(n, a.dense());
    for (char target : {'S', 'L'}) {
      for (int32_t nev : {1, 2, n}) {
        if (nev > n) continue;
        // With nev = 1 any order up to 15 is dense; larger counts need n ≤ 2·nev + 13.
        const Solution s = solve(a, target, nev);
        ASSERT_EQ(s.code, kEigOk);
        for (int32_t i = 0; i < nev; ++i) {
          const int32_t k = target == 'L' ? n - 1 - i : i;
          EXPECT_EQ(s.values[i], ref.values[k]) << n << target << i;
          // The dense path reports this same fixed residual for each pair.
          EXPECT_EQ(s.residuals[i], 1.110223024625157e-16);
          for (int32_t r = 0; r < n; ++r) {
            ASSERT_EQ(s.vectors[static_cast<size_t>(i) * n + r], ref.vectors[static_cast<size_t>(k) * n + r]);
          }
        }
        // The order is smallest first for 'S' and largest first for 'L'.
        for (int32_t i = 1; i < nev; ++i) {
          EXPECT_TRUE(target == 'L' ? s.values[i] <= s.values[i - 1] : s.values[i] >= s.values[i - 1]);
        }
      }
    }
  }
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(EigSolveTest, RepeatedEntriesCountTheSameOnBothPaths) {
  // Each link of a random graph stored as two halves: the sum is the graph's
  // weight, as a graph with parallel links would give.
  for (int32_t n : {12, 60}) {
    const Csr whole = eigtest::random_adjacency(n, 3 * n, 7, true);
    std::vector<std::tuple<int32_t, int32_t, double>> halves;
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t k = whole.starts[i]; k < whole.starts[i + 1]; ++k) {
        // The parts are a quarter and three quarters, so they add up to the full weight. The
        // results are compared with a tolerance because adding in parts can round differently.
        halves.emplace_back(i, whole.columns[k], 0.25 * whole.values[k]);
        halves.emplace_back(i, whole.columns[k], 0.75 * whole.values[k]);
      }
    }
    const Csr split = eigtest::from_triplets(n, halves);
    const Solution a = solve(whole, 'L', 2);
    const Solution b = solve(split, 'L', 2);
    ASSERT_EQ(a.code, kEigOk);
    ASSERT_EQ(b.code, kEigOk);
    for (int32_t i = 0; i < 2; ++i) EXPECT_NEAR(a.values[i], b.values[i], 1e-10 * std::fabs(a.values[0])) << n;
  }
}

TEST_F(EigSolveTest, OperatorEntrySolvesWhatItIsGivenAsTheCsrEntryDoes) {
  // The same matrix through a callback of the caller's: the same sizes and
  // paths, so the same pairs to the bit, on the dense and the iterative path.
  for (const Csr& a : {eigtest::random_adjacency(12, 30, 5, true), eigtest::random_adjacency(300, 900, 6, true)}) {
    const Solution byCsr = solve(a, 'L', 2);
    ASSERT_EQ(byCsr.code, kEigOk) << a.n;
    EigOptions* options = make_options('L', 2, 0);
    CsrMatrix matrix{a.n, a.starts.data(), a.columns.data(), a.values.data()};
    Solution byOperator;
    byOperator.values.assign(2, -7.0);
    byOperator.vectors.assign(2 * static_cast<size_t>(a.n), -7.0);
    byOperator.residuals.assign(2, -7.0);
    // The CSR entry needs no norm from its caller; here the caller supplies it, and passing the
    // infinity norm makes the two runs match bit for bit.
    byOperator.code = EigSolve_Operator(a.n, a.entries(), Csr_NormInf(a.n, a.starts.data(), a.values.data()),
                                        EigMatvec_Csr, &matrix, options, byOperator.values.data(),
                                        byOperator.vectors.data(), byOperator.residuals.data());
    EXPECT_EQ(byOperator.code, kEigOk) << a.n;
    EXPECT_EQ(byOperator.values, byCsr.values) << a.n;
    EXPECT_EQ(byOperator.vectors, byCsr.vectors) << a.n;

    // Sized for the larger matrix of order 300, so that both rounds of the loop can use them.
    double values[2], vectors[2 * 300], residuals[2];
    // A norm must be finite and not negative. The other arguments are those of the run that just
    // succeeded, so the norm alone causes the refusal.
    for (double norm : {-1.0, std::nan(""), HUGE_VAL}) {
      EXPECT_EQ(EigSolve_Operator(a.n, a.entries(), norm, EigMatvec_Csr, &matrix, options, values, vectors, residuals),
                kEigRejected)
          << norm;
    }
    EXPECT_EQ(EigSolve_Operator(a.n, a.entries(), 1.0, nullptr, &matrix, options, values, vectors, residuals),
              kEigRejected);
    EigOptions_Free(&options);
  }
}

TEST_F(EigSolveTest, GuidedSolveKeepsTheTopPairAndTellsWhetherTheSecondTiesIt) {
  // The top pair as an unguided solve finds it; the second only as far as
  // telling it from the first needs, which must give the reference's answer
  // to the question whether the two are within 1e-8. The identical blocks
  // started from ones stay in the half of the space that treats every block
  // alike, where the top eigenvalue appears once: only the start block's
  // random columns show that it repeats.
  struct Case {
    std::string name;
    Csr matrix;
  };
  // Builds order 150 with a background inside [-1, 1], so the two values put at positions 40 and
  // 90 are the top pair.
  auto spectrum = [](double first, double second) {
    std::vector<double> values;
    for (int32_t i = 0; i < 150; ++i) values.push_back(std::cos(0.37 * i));
    values[40] = first;
    values[90] = second;
    return eigtest::with_spectrum(values);
  };
  const Csr block = eigtest::random_adjacency(30, 60, 21, false);
  const std::vector<Case> cases = {
      {"wide gap", spectrum(10.0, 5.0)},
      {"near tie", spectrum(10.0, 10.0 - 1e-6)},
      {"tie", spectrum(10.0, 10.0)},
      {"two identical blocks", eigtest::block_copies(block, 2)},
      {"three identical blocks", eigtest::block_copies(block, 3)},
  };
  // The near tie has a gap of 1e-6, a hundred times this limit, and must be told apart; the exact
  // tie must not.
  constexpr double kTie = 1e-8;
  for (const Case& c : cases) {
    const Csr& a = c.matrix;
    const eigtest::DenseEigen ref = eigtest::dense_eigen(a.n, a.dense());
    const double top = ref.values[a.n - 1];
    const double second = ref.values[a.n - 2];
    const std::vector<double> ones(static_cast<size_t>(a.n), 1.0);
    const std::vector<double> zeros(static_cast<size_t>(a.n), 0.0);
    std::vector<std::vector<double>> firstVectors;
    // The order matters: the check after the loop compares the first two entries, no start and an
    // all-zero start. The cast gives the list one pointer type to deduce.
    for (const std::vector<double>* start : {static_cast<const std::vector<double>*>(nullptr), &zeros, &ones}) {
      const std::string name = c.name + (start == nullptr ? ", random start" : start == &ones ? ", ones" : ", zeros");
      EigOptions* options = make_options('L', 2, 0);
      CsrMatrix matrix{a.n, a.starts.data(), a.columns.data(), a.values.data()};
      std::vector<double> values(2), vectors(2 * static_cast<size_t>(a.n)), residuals(2);
      const EigGuide guide{start == nullptr ? nullptr : start->data(), kTie};
      ASSERT_EQ(EigSolve_OperatorGuided(a.n, a.entries(), Csr_NormInf(a.n, a.starts.data(), a.values.data()),
                                        EigMatvec_Csr, &matrix, guide, options, values.data(), vectors.data(),
                                        residuals.data()),
                kEigOk)
          << name;
      EigOptions_Free(&options);
      EXPECT_NEAR(values[0], top, 1e-10 * top) << name;
      EXPECT_LE(eigtest::residual(a, vectors.data(), values[0]), 1e-11 * top) << name;
      // The second value may be unfinished, so it is bounded from above only.
      EXPECT_LE(values[1], second + 1e-10 * top) << name << ": a Ritz value stays below its eigenvalue";
      // Compares the two answers to the tie question rather than the second value, which a guided
      // solve need not finish.
      EXPECT_EQ(std::fabs(values[0] - values[1]) <= kTie, std::fabs(top - second) <= kTie)
          << name << ": " << values[0] << " and " << values[1];
      firstVectors.push_back(std::vector<double>(vectors.begin(), vectors.begin() + a.n));
    }
    EXPECT_EQ(firstVectors[0], firstVectors[1]) << c.name << ": a start without length is a random one";
  }
  EXPECT_EQ(host.live_blocks(), 0);
}

struct SpectrumCase {
  std::string name;
  Csr matrix;
};

// Collects matrices whose wanted eigenvalues are crowded, repeated or very large. Each order is
// above 23, the dense limit for 5 pairs, so each solve over them is iterative.
std::vector<SpectrumCase> hard_spectra() {
  std::vector<SpectrumCase> cases;
  cases.push_back({"path laplacian 150", eigtest::path_laplacian(150)});
  cases.push_back({"grid laplacian 15x15 (double eigenvalues)", eigtest::grid_laplacian(15)});
  {
    std::vector<double> clustered;
    for (int32_t i = 0; i < 200; ++i) clustered.push_back(1.0 + i);
    // Six values 1e-6 apart at each end against a norm near 1000. Five pairs stay inside such a
    // cluster, so expect_agrees skips the vector comparison there.
    for (int32_t i = 0; i < 6; ++i) clustered[static_cast<size_t>(i)] = -500.0 + 1e-6 * i;
    for (int32_t i = 0; i < 6; ++i) clustered[static_cast<size_t>(194 + i)] = 1000.0 + 1e-6 * i;
    cases.push_back({"clustered ends", eigtest::with_spectrum(clustered)});
  }
  {
    std::vector<double> repeated;
    for (int32_t i = 0; i < 180; ++i) repeated.push_back(std::cos(0.37 * i));
    // Puts 5 at positions 10, 50 and 90, and the next line -5 at 20, 60 and 100, outside the
    // cosines' range. Asking for 2 pairs cuts through a triple, and asking for 5 goes past it.
    for (int32_t i = 0; i < 3; ++i) repeated[static_cast<size_t>(10 + 40 * i)] = 5.0;
    for (int32_t i = 0; i < 3; ++i) repeated[static_cast<size_t>(20 + 40 * i)] = -5.0;
    cases.push_back({"triple eigenvalues", eigtest::with_spectrum(repeated)});
  }
  cases.push_back({"random weighted adjacency", eigtest::random_adjacency(300, 900, 11, true)});
  {
    Csr big = eigtest::random_adjacency(250, 1000, 12, false);
    // Scaling changes the norm but not the eigenvectors, so this case and the next differ from an
    // ordinary adjacency matrix mainly in how the solver treats large norms.
    big.scale(2e3);
    cases.push_back({"adjacency, norm above 1e3", big});
  }
  {
    Csr huge = eigtest::random_adjacency(250, 1000, 13, true);
    huge.scale(3e10);
    cases.push_back({"adjacency, norm above 1e10", huge});
  }
  return cases;
}

TEST_F(EigSolveTest, IterativePathAgreesWithDsyevdOnHardSpectra) {
  for (const SpectrumCase& c : hard_spectra()) {
    for (char target : {'L', 'S'}) {
      for (int32_t nev : {1, 2, 5}) {
        const std::string name = c.name + " " + target + std::to_string(nev);
        const Solution s = solve(c.matrix, target, nev);
        expect_agrees(c.matrix, s, target, nev, name);
      }
    }
  }
  EXPECT_EQ(host.live_blocks(), 0);
}

// The eigenvalues of a path Laplacian are known in closed form, which spares a dense reference of
// order 3000.
TEST_F(EigSolveTest, LargePathLaplacianMatchesItsKnownSpectrum) {
  // Both ends are clustered: neighbouring eigenvalues differ by about 1e-6.
  const int32_t n = 3000;
  const Csr a = eigtest::path_laplacian(n);
  for (char target : {'S', 'L'}) {
    const Solution s = solve(a, target, 5);
    ASSERT_EQ(s.code, kEigOk) << target;
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t k = target == 'L' ? n - 1 - i : i;
      const double expected = 2.0 - 2.0 * std::cos(M_PI * k / n);
      // The smallest eigenvalue is exactly 0, where the relative part vanishes and only 4e-12
      // remains: 1e-12 times a norm of about 4.
      EXPECT_NEAR(s.values[i], expected, 1e-10 * expected + 4e-12) << target << i;
      EXPECT_LE(eigtest::residual(a, s.vectors.data() + static_cast<size_t>(i) * n, s.values[i]), 4e-11);
    }
    EXPECT_LT(orthonormality_error(s.vectors, n, 5), 1e-12);
  }
}

TEST_F(EigSolveTest, StagnatingResidualIsLockedWithoutMeetingTheThreshold) {
  // A slightly unsymmetric matrix: no Ritz pair gets near 1e-12 of the norm,
  // yet the run ends once the residual stops falling.
  Csr a = eigtest::path_laplacian(200);
  // Raises one off-diagonal entry and leaves its mirror image as it was.
  a.values[1] += 1e-3;
  for (int32_t nev : {1, 3}) {
    const Solution s = solve(a, 'L', nev);
    ASSERT_EQ(s.code, kEigOk) << nev;
    // The residual has to land between the two bounds: well above the normal threshold, which
    // shows that stagnation ended the run, yet small enough to be a useful answer.
    EXPECT_GT(s.residuals[0], 1e-9) << nev;
    EXPECT_LT(s.residuals[0], 1e-5) << nev;
  }
}

TEST_F(EigSolveTest, ThreadCountAboveOneGivesTheSameResult) {
  // Without this the core count would cap the request at one thread, and both runs would be the
  // same.
  host.set_option(u"host.cpucorecount", 8);
  for (int32_t n : {10, 120}) {
    const Csr a = eigtest::random_adjacency(n, 2 * n, 3, true);
    const Solution one = solve(a, 'L', 2);
    const Solution four = solve(a, 'L', 2, 0, 4);
    ASSERT_EQ(one.code, kEigOk);
    EXPECT_EQ(one.values, four.values);
    EXPECT_EQ(one.vectors, four.vectors);
  }
}

// Even when the limit stops the run at once, the caller gets orthonormal vectors and ordered
// estimates along with the not-converged code.
TEST_F(EigSolveTest, LimitWithinTheStartBlockReturnsTheStartVectors) {
  const Csr a = eigtest::path_laplacian(100);
  const eigtest::DenseEigen ref = eigtest::dense_eigen(a.n, a.dense());
  for (int32_t limit : {1, 5}) {
    const Solution s = solve(a, 'L', 2, limit);
    ASSERT_EQ(s.code, kEigNotConverged);
    EXPECT_LT(orthonormality_error(s.vectors, a.n, 2), 1e-13);
    EXPECT_GE(s.values[0], s.values[1]);
    for (double v : s.values) {
      // An estimate taken from orthonormal vectors lies between the smallest and largest
      // eigenvalue; the slack covers rounding.
      EXPECT_GE(v, ref.values.front() - 1e-12);
      EXPECT_LE(v, ref.values.back() + 1e-12);
    }
    EXPECT_EQ(s.residuals, std::vector<double>(2, -7.0));  // no pair was examined
  }
}

TEST_F(EigSolveTest, ZeroMatrixOnTheIterativePathNeverConverges) {
  Csr zero = eigtest::path_laplacian(40);
  zero.scale(0.0);
  // 0 keeps the default limit, so the run must also end by itself there. The value 0.0 is exact,
  // yet the code still says not converged.
  for (int32_t limit : {0, 300}) {
    const Solution s = solve(zero, 'L', 1, limit);
    EXPECT_EQ(s.code, kEigNotConverged);
    EXPECT_EQ(s.values[0], 0.0);
  }
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(EigSolveTest, RejectsWhatIsNotASquareCsrMatrix) {
  const Csr a = eigtest::path_laplacian(20);
  // These options are valid, so each refusal below comes from the one argument that was changed.
  EigOptions* options = make_options('L', 1, 0);
  double value = 0, vector[40] = {}, residual = 0;
  EXPECT_EQ(EigSolve_Csr(0, a.starts.data(), a.columns.data(), a.values.data(), options, &value, vector, &residual),
            kEigRejected);
  EXPECT_EQ(EigSolve_Csr(-4, a.starts.data(), a.columns.data(), a.values.data(), options, &value, vector, &residual),
            kEigRejected);
  // The same arrays read as 19 rows reach column 19.
  EXPECT_EQ(EigSolve_Csr(19, a.starts.data(), a.columns.data(), a.values.data(), options, &value, vector, &residual),
            kEigRejected);
  EXPECT_EQ(EigSolve_Csr(20, nullptr, a.columns.data(), a.values.data(), options, &value, vector, &residual),
            kEigRejected);
  EXPECT_EQ(EigSolve_Csr(20, a.starts.data(), a.columns.data(), a.values.data(), nullptr, &value, vector, &residual),
            kEigRejected);
  EXPECT_EQ(EigSolve_Csr(20, a.starts.data(), a.columns.data(), a.values.data(), options, nullptr, vector, &residual),
            kEigRejected);
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    // Works on a copy, so each round has exactly one bad entry.
    Csr spoiled = a;
    spoiled.values[7] = bad;
    EXPECT_EQ(EigSolve_Csr(20, spoiled.starts.data(), spoiled.columns.data(), spoiled.values.data(), options, &value,
                           vector, &residual),
              kEigRejected);
  }
  EigOptions_Free(&options);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(EigSolveTest, AllocationFailuresGiveOneAndLeakNothing) {
  for (int32_t n : {9, 80}) {  // dense and iterative paths
    // The 80 is only a label for the larger case: a 9 by 9 grid has order 81.
    const Csr a = eigtest::grid_laplacian(n == 9 ? 3 : 9);
    // Fails the first allocation, then the second, and so on until a run gets through untouched.
    // Each earlier run must report the lack of memory and leave no block behind.
    for (int64_t k = 1;; ++k) {
      host.fail_allocation_at(k);
      int32_t err = -1;
      EigOptions* options = EigOptions_Create(pool, 0, &err);
      int32_t code = err;
      if (options != nullptr) {
        EigOptions_SetInt(options, 26, 2);
        std::vector<double> values(2), vectors(2 * static_cast<size_t>(a.n)), residuals(2);
        code = EigSolve_Csr(a.n, a.starts.data(), a.columns.data(), a.values.data(), options, values.data(),
                            vectors.data(), residuals.data());
        EigOptions_Free(&options);
      }
      // Switches the failure off again before the checks and the next round.
      host.fail_allocation_at(0);
      EXPECT_EQ(host.live_blocks(), 0) << "allocation " << k;
      if (code == kEigOk) break;
      ASSERT_EQ(code, kEigNoMemory) << "allocation " << k;
      // Puts an end to the loop: the run must succeed by the tenth round, so creation and solve
      // together may use nine allocations at most.
      ASSERT_LT(k, 10);
    }
  }
}

// A callback over a CSR matrix that fails with its own code at one product.
struct FailingMatvec {
  // Only borrows the matrix arrays, so the matrix must outlive this object.
  CsrMatrix matrix;
  int64_t fail_at;  // 0: never
  int64_t calls = 0;

  static int32_t apply(void* context, const double* x, double* y) {
    auto* self = static_cast<FailingMatvec*>(context);
    // The count is raised before the comparison, so products are numbered from 1 and a fail_at of
    // 0 matches none. 4242 differs from the solver's own codes, which shows that it was passed
    // through.
    if (++self->calls == self->fail_at) return 4242;
    return EigMatvec_Csr(&self->matrix, x, y);
  }
};

// Fields not set here are zero. The problem keeps a pointer to the callback object, so that object
// must live until the run is over.
EigProblem problem_for(const Csr& a, FailingMatvec* matvec, int32_t nev, int32_t ncv, int32_t restart) {
  EigProblem p{};
  p.n = a.n;
  p.nev = nev;
  p.ncv = ncv;
  p.restart_size = restart;
  p.stagnation_reference = Csr_NormInf(a.n, a.starts.data(), a.values.data());
  p.context = matvec;
  p.matvec = FailingMatvec::apply;
  return p;
}

TEST_F(EigSolveTest, CallbackCodeComesBackUnchangedAtEveryProduct) {
  const Csr a = eigtest::path_laplacian(60);
  EigOptions* options = make_options('L', 2, 0);
  FailingMatvec clean{{a.n, a.starts.data(), a.columns.data(), a.values.data()}, 0};
  EigProblem p = problem_for(a, &clean, 2, 17, 7);
  std::vector<double> values(2), vectors(2 * 60), residuals(2);
  ASSERT_EQ(EigSolve_Run(options, &p, 7, values.data(), vectors.data(), residuals.data()), kEigOk);
  // The clean run tells how many products there are, which bounds the failing runs below.
  const int64_t products = clean.calls;
  ASSERT_GT(products, 20);
  // Every product of the start block and the first steps, then a spread of later ones.
  for (int64_t k = 1; k <= products; k += k < 40 ? 1 : 37) {
    // A new counter and a new problem for each run, because a run changes both.
    FailingMatvec failing{clean.matrix, k};
    EigProblem q = problem_for(a, &failing, 2, 17, 7);
    EXPECT_EQ(EigSolve_Run(options, &q, 7, values.data(), vectors.data(), residuals.data()), 4242) << k;
    EXPECT_EQ(host.live_blocks(), 1) << k;  // only the options
  }
  // Order one and the dense path through a foreign callback.
  const Csr one = eigtest::from_triplets(1, {{0, 0, 2.0}});
  FailingMatvec single{{1, one.starts.data(), one.columns.data(), one.values.data()}, 1};
  EigProblem r = problem_for(one, &single, 1, 1, 1);
  EXPECT_EQ(EigSolve_Run(options, &r, 1, values.data(), vectors.data(), residuals.data()), 4242);
  const Csr small = eigtest::path_laplacian(8);
  // The dense path also gets the matrix through the callback. For order 8 it asks for at least
  // eight products, as a failure at the eighth still comes back.
  for (int64_t k = 1; k <= 8; ++k) {
    FailingMatvec dense{{8, small.starts.data(), small.columns.data(), small.values.data()}, k};
    EigProblem d = problem_for(small, &dense, 2, 8, 2);
    EXPECT_EQ(EigSolve_Run(options, &d, 2, values.data(), vectors.data(), residuals.data()), 4242) << k;
  }
  FailingMatvec denseClean{{8, small.starts.data(), small.columns.data(), small.values.data()}, 0};
  EigProblem d = problem_for(small, &denseClean, 2, 8, 2);
  ASSERT_EQ(EigSolve_Run(options, &d, 2, values.data(), vectors.data(), residuals.data()), kEigOk);
  // The largest eigenvalue of the path Laplacian of order 8 is 2 - 2 cos(7 pi / 8), about 3.848.
  EXPECT_NEAR(values[0], 2.0 - 2.0 * std::cos(M_PI * 7 / 8), 1e-14);
  EigOptions_Free(&options);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(EigSolveTest, LargeNormWithholdsLockingForFourteenSteps) {
  // Three distinct eigenvalues: the start block already holds the exact
  // eigenvectors, so the first step could lock at once.
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  // A diagonal matrix with 1, 2 and 3 repeated twenty times each.
  for (int32_t i = 0; i < 60; ++i) t.emplace_back(i, i, 1.0 + i % 3);
  for (double scale : {1.0, 1e6}) {
    Csr a = eigtest::from_triplets(60, t);
    a.scale(scale);
    EigOptions* options = make_options('L', 1, 0);
    FailingMatvec matvec{{a.n, a.starts.data(), a.columns.data(), a.values.data()}, 0};
    EigProblem p = problem_for(a, &matvec, 1, 15, 6);
    std::vector<double> values(1), vectors(60), residuals(1);
    ASSERT_EQ(EigSolve_Run(options, &p, 6, values.data(), vectors.data(), residuals.data()), kEigOk);
    // The tolerance grows with the matrix, so both scales are held to the same relative accuracy.
    EXPECT_NEAR(values[0], 3.0 * scale, 1e-12 * scale);
    if (scale == 1.0) {
      // With a small norm the pair is locked in the first step. With the large one the first
      // fourteen steps may not lock, so the earliest end is step 15.
      EXPECT_EQ(p.step_count, 1);
    } else {
      EXPECT_GE(p.step_count, 15);
    }
    EigOptions_Free(&options);
  }
}

TEST_F(EigSolveTest, RunRejectsSizesThatCouldNotRestart) {
  const Csr a = eigtest::path_laplacian(60);
  EigOptions* options = make_options('L', 2, 0);
  FailingMatvec matvec{{a.n, a.starts.data(), a.columns.data(), a.values.data()}, 0};
  std::vector<double> values(2), vectors(120), residuals(2);
  struct Bad {
    int32_t nev, ncv, restart, s;
  };
  // The accepted set is 2, 17, 7, 7, and each row breaks one rule: restart size too close to the
  // basis size or below the pair count, last argument below the pair count or above the basis
  // size, no pairs asked, and a basis larger than the order of 60.
  for (const Bad& b : {Bad{2, 17, 16, 7}, Bad{2, 17, 1, 7}, Bad{2, 17, 7, 1}, Bad{2, 17, 7, 18}, Bad{0, 17, 7, 7},
                       Bad{2, 61, 7, 7}}) {
    EigProblem p = problem_for(a, &matvec, b.nev, b.ncv, b.restart);
    EXPECT_EQ(EigSolve_Run(options, &p, b.s, values.data(), vectors.data(), residuals.data()), kEigRejected);
  }
  // The sizes are checked before any work, so the callback was not reached in any of the rows.
  EXPECT_EQ(matvec.calls, 0);
  EigOptions_Free(&options);
}

TEST_F(EigSolveTest, WorkspaceTooLargeGivesOneBeforeAnyProduct) {
  // A basis of 40000 vectors needs a scratch area past 2^31 doubles.
  const Csr a = eigtest::path_laplacian(4);
  EigOptions* options = make_options('L', 2, 0);
  FailingMatvec matvec{{a.n, a.starts.data(), a.columns.data(), a.values.data()}, 0};
  EigProblem p = problem_for(a, &matvec, 2, 40000, 7);
  // The order must exceed the basis size, or the run would be rejected for its sizes instead. The
  // matrix behind the callback still has 4 rows, so the run has to stop before the first product.
  p.n = 1000000;
  double value[2] = {}, residual[2] = {};
  // The two-entry array serves as both values and vectors, which is enough only because the run
  // ends before it writes a vector.
  EXPECT_EQ(EigSolve_Run(options, &p, 7, value, value, residual), kEigNoMemory);
  EXPECT_EQ(matvec.calls, 0);
  EigOptions_Free(&options);
  EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
