// Compressed-row test matrices with known spectra, and dense DSYEVD and
// DGEEV references to hold the eigen-solver and the power iteration against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "eigen/blas_lapack.h"

// LAPACK's general eigen-solver, which the libraries do not call.
extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
                       double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
                       const int* lwork, int* info, std::size_t jobvl_len, std::size_t jobvr_len);

namespace eigtest {

struct Csr {
  int32_t n = 0;
  std::vector<int32_t> starts{0};
  std::vector<int32_t> columns;
  std::vector<double> values;

  int32_t entries() const { return starts.back(); }
  // The matrix as a dense column-major n × n array (duplicates added).
  std::vector<double> dense() const {
    std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t k = starts[i]; k < starts[i + 1]; ++k) a[static_cast<size_t>(columns[k]) * n + i] += values[k];
    }
    return a;
  }
  void scale(double factor) {
    for (double& v : values) v *= factor;
  }
};

// Rows in order; entries of a row in the order given.
inline Csr from_triplets(int32_t n, std::vector<std::tuple<int32_t, int32_t, double>> triplets) {
  std::stable_sort(triplets.begin(), triplets.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  Csr m;
  m.n = n;
  m.starts.assign(static_cast<size_t>(n) + 1, 0);
  for (const auto& [r, c, v] : triplets) {
    ++m.starts[static_cast<size_t>(r) + 1];
    m.columns.push_back(c);
    m.values.push_back(v);
  }
  for (int32_t i = 0; i < n; ++i) m.starts[i + 1] += m.starts[i];
  return m;
}

// Laplacian of the path on n nodes: eigenvalues 2 - 2cos(πk/n), k = 0 … n - 1.
inline Csr path_laplacian(int32_t n) {
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  for (int32_t i = 0; i < n; ++i) {
    const double degree = (i > 0) + (i + 1 < n);
    t.emplace_back(i, i, degree);
    if (i > 0) t.emplace_back(i, i - 1, -1.0);
    if (i + 1 < n) t.emplace_back(i, i + 1, -1.0);
  }
  return from_triplets(n, std::move(t));
}

// Laplacian of the side × side grid: eigenvalues μi + μj of two path
// Laplacians, so every pair i ≠ j gives a double eigenvalue.
inline Csr grid_laplacian(int32_t side) {
  const int32_t n = side * side;
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  for (int32_t r = 0; r < side; ++r) {
    for (int32_t c = 0; c < side; ++c) {
      const int32_t i = r * side + c;
      double degree = 0;
      auto link = [&](int32_t rr, int32_t cc) {
        if (rr < 0 || rr >= side || cc < 0 || cc >= side) return;
        t.emplace_back(i, rr * side + cc, -1.0);
        degree += 1;
      };
      link(r - 1, c);
      link(r + 1, c);
      link(r, c - 1);
      link(r, c + 1);
      t.emplace_back(i, i, degree);
    }
  }
  return from_triplets(n, std::move(t));
}

// Adjacency of a random graph: m links between distinct nodes, no repeats.
inline Csr random_adjacency(int32_t n, int32_t links, uint32_t seed, bool weighted) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> node(0, n - 1);
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  std::vector<std::vector<bool>> seen(static_cast<size_t>(n), std::vector<bool>(static_cast<size_t>(n), false));
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  int32_t made = 0;
  while (made < links) {
    const int32_t a = node(rng), b = node(rng);
    if (a == b || seen[a][b]) continue;
    seen[a][b] = seen[b][a] = true;
    const double w = weighted ? weight(rng) : 1.0;
    t.emplace_back(a, b, w);
    t.emplace_back(b, a, w);
    ++made;
  }
  return from_triplets(n, std::move(t));
}

// A banded symmetric matrix with the given eigenvalues (to rounding): a
// diagonal matrix turned by two layers of Givens rotations between neighbours.
inline Csr with_spectrum(const std::vector<double>& eigenvalues) {
  const int32_t n = static_cast<int32_t>(eigenvalues.size());
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int32_t i = 0; i < n; ++i) a[static_cast<size_t>(i) * n + i] = eigenvalues[i];
  auto at = [&](int32_t r, int32_t c) -> double& { return a[static_cast<size_t>(c) * n + r]; };
  auto rotate = [&](int32_t i, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const int32_t j = i + 1;
    for (int32_t k = 0; k < n; ++k) {  // rows
      const double x = at(i, k), y = at(j, k);
      at(i, k) = c * x - s * y;
      at(j, k) = s * x + c * y;
    }
    for (int32_t k = 0; k < n; ++k) {  // columns
      const double x = at(k, i), y = at(k, j);
      at(k, i) = c * x - s * y;
      at(k, j) = s * x + c * y;
    }
  };
  for (int32_t layer = 0; layer < 2; ++layer) {
    for (int32_t i = layer; i + 1 < n; i += 2) rotate(i, 0.3 + 0.1 * (i % 7));
  }
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  for (int32_t r = 0; r < n; ++r) {
    for (int32_t c = 0; c < n; ++c) {
      if (at(r, c) != 0.0) t.emplace_back(r, c, 0.5 * (at(r, c) + at(c, r)));
    }
  }
  return from_triplets(n, std::move(t));
}

// count copies of m on the diagonal: every eigenvalue of m count times over.
inline Csr block_copies(const Csr& m, int32_t count) {
  std::vector<std::tuple<int32_t, int32_t, double>> t;
  for (int32_t c = 0; c < count; ++c) {
    for (int32_t i = 0; i < m.n; ++i) {
      for (int32_t k = m.starts[i]; k < m.starts[i + 1]; ++k)
        t.emplace_back(c * m.n + i, c * m.n + m.columns[k], m.values[k]);
    }
  }
  return from_triplets(count * m.n, std::move(t));
}

struct DenseEigen {
  std::vector<double> values;   // ascending
  std::vector<double> vectors;  // column-major n × n
  int info = 0;
};

// DSYEVD with its own workspace query: the reference of every solver test.
inline DenseEigen dense_eigen(int32_t n, std::vector<double> a) {
  DenseEigen out;
  out.values.assign(static_cast<size_t>(n), 0.0);
  int lwork = -1, liwork = -1, info = 0;
  double work_size = 0;
  int iwork_size = 0;
  dsyevd_("V", "L", &n, a.data(), &n, out.values.data(), &work_size, &lwork, &iwork_size, &liwork, &info, 1, 1);
  lwork = static_cast<int>(work_size);
  liwork = iwork_size;
  std::vector<double> work(static_cast<size_t>(lwork));
  std::vector<int> iwork(static_cast<size_t>(liwork));
  dsyevd_("V", "L", &n, a.data(), &n, out.values.data(), work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
  out.info = info;
  out.vectors = std::move(a);
  return out;
}

// The right eigenvector of a general matrix (column-major n × n) for its
// eigenvalue of largest real part, which for a non-negative matrix is the
// spectral radius, by DGEEV: scaled so that its entry of largest magnitude
// is +1. Empty when DGEEV fails or that eigenvalue is not real.
inline std::vector<double> dense_perron_vector(int32_t n, std::vector<double> a) {
  std::vector<double> real(static_cast<size_t>(n)), imaginary(static_cast<size_t>(n));
  std::vector<double> vectors(static_cast<size_t>(n) * n);
  int lwork = -1, info = 0, one = 1;
  double work_size = 0;
  dgeev_("N", "V", &n, a.data(), &n, real.data(), imaginary.data(), nullptr, &one, vectors.data(), &n, &work_size,
         &lwork, &info, 1, 1);
  lwork = static_cast<int>(work_size);
  std::vector<double> work(static_cast<size_t>(lwork));
  dgeev_("N", "V", &n, a.data(), &n, real.data(), imaginary.data(), nullptr, &one, vectors.data(), &n, work.data(),
         &lwork, &info, 1, 1);
  if (info != 0 || n == 0) return {};
  const auto top = static_cast<size_t>(std::max_element(real.begin(), real.end()) - real.begin());
  if (imaginary[top] != 0.0) return {};
  std::vector<double> v(vectors.begin() + top * n, vectors.begin() + (top + 1) * n);
  const double largest =
      *std::max_element(v.begin(), v.end(), [](double x, double y) { return std::fabs(x) < std::fabs(y); });
  for (double& x : v) x /= largest;
  return v;
}

// ‖A·v − λ·v‖ through the CSR arrays.
inline double residual(const Csr& m, const double* v, double lambda) {
  double sum = 0;
  for (int32_t i = 0; i < m.n; ++i) {
    double y = 0;
    for (int32_t k = m.starts[i]; k < m.starts[i + 1]; ++k) y += m.values[k] * v[m.columns[k]];
    y -= lambda * v[i];
    sum += y * y;
  }
  return std::sqrt(sum);
}

}  // namespace eigtest
