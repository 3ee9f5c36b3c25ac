// The two largest eigenpairs of the adjacency matrix of generated graphs of
// 10^5 nodes and 10^6 links: our Davidson solver against ARPACK's implicitly
// restarted Lanczos (dsaupd/dseupd, Debian's libarpack2-dev) at the same
// tolerance, on the same matrix in the same process, with 1 and 8 threads.
// ARPACK's products go through the same serial or parallel CSR product as
// ours, so the threads speed both alike. Prints median times over the runs,
// the ratio ARPACK/ours (above 1: ours is faster), the matrix-vector product
// count of each, and the residuals ‖Av − λv‖ / |λ1| of the pairs found.
//
//   eigen_bench [runs]    (default 3)
//
// The stand-in host supplies the pool and the host threads, as it does in the
// tests. The BLAS the process loads matters (see OPENBLAS_NUM_THREADS).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "eigen/csr_kernels.h"
#include "eigen/csr_matvec_parallel.h"
#include "eigen/csr_matvec_split.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_options.h"
#include "eigen/eig_solve_csr.h"
#include "host/host_kernel.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_ARPACK
// ARPACK's Fortran interface: every argument by reference, 32-bit integers and
// logicals, the hidden lengths of character arguments by value at the end.
extern "C" {
void dsaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev, const double* tol,
             double* resid, const int* ncv, double* v, const int* ldv, int* iparam, int* ipntr, double* workd,
             double* workl, const int* lworkl, int* info, std::size_t bmat_len, std::size_t which_len);
void dseupd_(const int* rvec, const char* howmny, int* select, double* d, double* z, const int* ldz,
             const double* sigma, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam, int* ipntr,
             double* workd, double* workl, const int* lworkl, int* info, std::size_t howmny_len,
             std::size_t bmat_len, std::size_t which_len);
}
#endif

namespace {

constexpr int32_t kNodes = 100000;
constexpr int64_t kLinks = 1000000;
constexpr int32_t kPairs = 2;
constexpr double kTolerance = 1e-12;  // our locking threshold, relative to the largest Ritz magnitude

struct Csr {
  int32_t n = 0;
  std::vector<int32_t> starts;
  std::vector<int32_t> columns;
  std::vector<double> values;
};

using Link = std::pair<int32_t, int32_t>;

uint64_t link_key(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b);
}

// Adds uniform random links between distinct nodes until there are `total`.
void fill_uniform(std::vector<Link>* links, std::unordered_set<uint64_t>* seen, int32_t n, int64_t total,
                  std::mt19937_64* rng) {
  std::uniform_int_distribution<int32_t> node(0, n - 1);
  while (static_cast<int64_t>(links->size()) < total) {
    const int32_t a = node(*rng), b = node(*rng);
    if (a != b && seen->insert(link_key(a, b)).second) links->emplace_back(a, b);
  }
}

// Preferential attachment: each new node links to 10 distinct nodes chosen in
// proportion to their degree, from a clique of 11; uniform links top the
// count up to exactly `total`. Heavy-tailed degrees, as in most real graphs.
std::vector<Link> preferential_attachment(int32_t n, int64_t total, uint64_t seed) {
  constexpr int32_t m = 10;
  std::mt19937_64 rng(seed);
  std::vector<Link> links;
  std::unordered_set<uint64_t> seen;
  std::vector<int32_t> ends;  // every link's two nodes: a degree-weighted urn
  links.reserve(static_cast<size_t>(total));
  seen.reserve(static_cast<size_t>(total) * 2);
  auto add = [&](int32_t a, int32_t b) {
    links.emplace_back(a, b);
    seen.insert(link_key(a, b));
    ends.push_back(a);
    ends.push_back(b);
  };
  for (int32_t a = 0; a <= m; ++a) {
    for (int32_t b = a + 1; b <= m; ++b) add(a, b);
  }
  for (int32_t v = m + 1; v < n; ++v) {
    std::uniform_int_distribution<size_t> pick(0, ends.size() - 1);
    int32_t targets[m];
    for (int32_t t = 0; t < m;) {
      const int32_t u = ends[pick(rng)];
      if (std::find(targets, targets + t, u) == targets + t) targets[t++] = u;
    }
    for (int32_t u : targets) add(v, u);
  }
  fill_uniform(&links, &seen, n, total, &rng);
  return links;
}

// Uniform random links without repeats (an Erdős–Rényi G(n, m) graph).
std::vector<Link> uniform_links(int32_t n, int64_t total, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Link> links;
  std::unordered_set<uint64_t> seen;
  links.reserve(static_cast<size_t>(total));
  seen.reserve(static_cast<size_t>(total) * 2);
  fill_uniform(&links, &seen, n, total, &rng);
  return links;
}

// The symmetric adjacency matrix: each link stored in both rows, value 1.
Csr adjacency(int32_t n, const std::vector<Link>& links) {
  Csr a;
  a.n = n;
  a.starts.assign(static_cast<size_t>(n) + 1, 0);
  for (const auto& [u, v] : links) {
    ++a.starts[u + 1];
    ++a.starts[v + 1];
  }
  for (int32_t i = 0; i < n; ++i) a.starts[i + 1] += a.starts[i];
  std::vector<int32_t> next(a.starts.begin(), a.starts.end() - 1);
  a.columns.resize(static_cast<size_t>(a.starts[n]));
  a.values.assign(static_cast<size_t>(a.starts[n]), 1.0);
  for (const auto& [u, v] : links) {
    a.columns[next[u]++] = v;
    a.columns[next[v]++] = u;
  }
  return a;
}

struct Result {
  double seconds = 0;
  double cpu_seconds = 0;  // the process's, every thread's (BLAS threads too)
  int64_t products = 0;
  double values[kPairs] = {};   // largest first
  double residuals[kPairs] = {};  // ‖Av − λv‖ / |λ1|
  int32_t code = -1;
};

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_now() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void measure_residuals(const Csr& a, const double* vectors, Result* r) {
  std::vector<double> y(static_cast<size_t>(a.n));
  for (int32_t p = 0; p < kPairs; ++p) {
    const double* v = vectors + static_cast<size_t>(p) * a.n;
    Csr_Matvec(a.n, a.starts.data(), a.columns.data(), a.values.data(), v, y.data());
    double sum = 0, norm = 0;
    for (int32_t i = 0; i < a.n; ++i) {
      const double d = y[i] - r->values[p] * v[i];
      sum += d * d;
      norm += v[i] * v[i];
    }
    r->residuals[p] = std::sqrt(sum / norm) / std::fabs(r->values[0]);
  }
}

EigOptions* make_options(HostPool* pool, int32_t threads) {
  int32_t err = 0;
  EigOptions* options = EigOptions_Create(pool, 0, &err);
  if (options == nullptr) return nullptr;
  if (EigOptions_SetChar(options, kEigOptionTarget, 'L') != 0 ||
      EigOptions_SetInt(options, kEigOptionEigenpairs, kPairs) != 0 ||
      EigOptions_SetInt(options, kEigOptionThreads, threads) != 0) {
    EigOptions_Free(&options);
  }
  return options;
}

Result run_ours(const Csr& a, HostPool* pool, int32_t threads) {
  Result r;
  EigOptions* options = make_options(pool, threads);
  if (options == nullptr) return r;
  std::vector<double> values(kPairs), vectors(static_cast<size_t>(a.n) * kPairs), residuals(kPairs);
  const double start = now(), cpu_start = cpu_now();
  r.code = EigSolve_CsrCounting(a.n, a.starts.data(), a.columns.data(), a.values.data(), options, values.data(),
                                vectors.data(), residuals.data(), &r.products);
  r.seconds = now() - start;
  r.cpu_seconds = cpu_now() - cpu_start;
  EigOptions_Free(&options);
  std::copy(values.begin(), values.end(), r.values);
  measure_residuals(a, vectors.data(), &r);
  return r;
}

#ifdef QV_BENCH_WITH_ARPACK
Result run_arpack(const Csr& a, HostPool* pool, int32_t threads) {
  Result r;
  EigOptions* options = make_options(pool, threads);
  if (options == nullptr) return r;
  const int n = a.n, nev = kPairs, ncv = 20, lworkl = ncv * (ncv + 8);
  std::vector<double> resid(n), v(static_cast<size_t>(n) * ncv), workd(3 * static_cast<size_t>(n)),
      workl(lworkl);
  int iparam[11] = {}, ipntr[11] = {};
  iparam[0] = 1;       // exact shifts
  iparam[2] = 100000;  // restarts at most
  iparam[6] = 1;       // standard problem, A·x only
  int ido = 0, info = 0;
  const double tol = kTolerance;
  const double start = now(), cpu_start = cpu_now();
  for (;;) {
    dsaupd_(&ido, "I", &n, "LA", &nev, &tol, resid.data(), &ncv, v.data(), &n, iparam, ipntr, workd.data(),
            workl.data(), &lworkl, &info, 1, 2);
    if (ido != 1 && ido != -1) break;
    const double* x = workd.data() + ipntr[0] - 1;
    double* y = workd.data() + ipntr[1] - 1;
    ++r.products;
    if (threads == 1) {
      Csr_Matvec(n, a.starts.data(), a.columns.data(), a.values.data(), x, y);
    } else if (Csr_MatvecParallel(n, a.starts.data(), a.columns.data(), a.values.data(), x, y, options) != 0) {
      info = -1;
      break;
    }
  }
  std::vector<double> values(nev), vectors(static_cast<size_t>(n) * nev);
  if (info == 0) {
    const int rvec = 1;
    std::vector<int> select(ncv);
    const double sigma = 0;
    dseupd_(&rvec, "A", select.data(), values.data(), vectors.data(), &n, &sigma, "I", &n, "LA", &nev, &tol,
            resid.data(), &ncv, v.data(), &n, iparam, ipntr, workd.data(), workl.data(), &lworkl, &info, 1, 1, 2);
  }
  r.seconds = now() - start;
  r.cpu_seconds = cpu_now() - cpu_start;
  EigOptions_Free(&options);
  r.code = info == 0 && iparam[4] >= nev ? 0 : (info != 0 ? info : kEigNotConverged);
  // dseupd gives the eigenvalues in ascending order: largest first here, as ours.
  for (int32_t p = 0; p < kPairs; ++p) r.values[p] = values[kPairs - 1 - p];
  std::vector<double> ordered(vectors.size());
  for (int32_t p = 0; p < kPairs; ++p) {
    std::copy_n(vectors.begin() + static_cast<std::ptrdiff_t>(kPairs - 1 - p) * n, n,
                ordered.begin() + static_cast<std::ptrdiff_t>(p) * n);
  }
  measure_residuals(a, ordered.data(), &r);
  return r;
}
#endif

using Runner = Result (*)(const Csr&, HostPool*, int32_t);

// The run with the median time; its figures are reported whole.
Result median_run(Runner runner, const Csr& a, HostPool* pool, int32_t threads, int runs) {
  std::vector<Result> results;
  for (int i = 0; i < runs; ++i) results.push_back(runner(a, pool, threads));
  std::sort(results.begin(), results.end(), [](const Result& x, const Result& y) { return x.seconds < y.seconds; });
  return results[results.size() / 2];
}

void print_row(const char* who, int32_t threads, const Result& r) {
  std::printf("  %-7s %2d thr  %8.3f s (cpu %7.3f s)  %6lld products  code %-3d  λ1 %.15g  λ2 %.15g  res %.1e %.1e\n",
              who, threads, r.seconds, r.cpu_seconds, static_cast<long long>(r.products), r.code, r.values[0],
              r.values[1], r.residuals[0], r.residuals[1]);
}

// Median time of one product alone, to tell the products' share of a solve.
double product_seconds(const Csr& a, HostPool* pool, int32_t threads) {
  EigOptions* options = make_options(pool, threads);
  if (options == nullptr) return 0;
  std::vector<double> x(static_cast<size_t>(a.n), 1.0), y(static_cast<size_t>(a.n));
  std::vector<double> times;
  for (int i = 0; i < 21; ++i) {
    const double start = now();
    Csr_MatvecParallel(a.n, a.starts.data(), a.columns.data(), a.values.data(), x.data(), y.data(), options);
    times.push_back(now() - start);
  }
  EigOptions_Free(&options);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void bench_graph(const char* name, const Csr& a, HostPool* pool, int runs) {
  std::printf("%s: %d nodes, %lld links, %d stored entries\n", name, a.n, static_cast<long long>(kLinks),
              a.starts[a.n]);
  std::printf("  one product: %.2f ms with 1 thread, %.2f ms with 8 threads (%d parts)\n",
              1e3 * product_seconds(a, pool, 1), 1e3 * product_seconds(a, pool, 8),
              Csr_MatvecPartCount(a.starts[a.n], 8));
  for (int32_t threads : {1, 8}) {
    const Result ours = median_run(run_ours, a, pool, threads, runs);
    print_row("ours", threads, ours);
#ifdef QV_BENCH_WITH_ARPACK
    const Result arpack = median_run(run_arpack, a, pool, threads, runs);
    print_row("ARPACK", threads, arpack);
    std::printf("  %2d threads: time ARPACK/ours %.2f, products ARPACK/ours %.2f, |Δλ1| %.1e, |Δλ2| %.1e\n",
                threads, arpack.seconds / ours.seconds,
                static_cast<double>(arpack.products) / static_cast<double>(ours.products),
                std::fabs(arpack.values[0] - ours.values[0]), std::fabs(arpack.values[1] - ours.values[1]));
#endif
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  // Eight threads are asked for whatever this machine has.
  host.set_option(u"host.cpucorecount", 8);
  HostPool* pool = host.create_test_pool("bench");
#ifndef QV_BENCH_WITH_ARPACK
  std::printf("ARPACK not found: our solver only\n");
#endif
  std::printf("two largest eigenpairs, tolerance %g, median of %d runs; OPENBLAS_NUM_THREADS=%s\n", kTolerance, runs,
              std::getenv("OPENBLAS_NUM_THREADS") != nullptr ? std::getenv("OPENBLAS_NUM_THREADS") : "(unset)");
  bench_graph("preferential attachment", adjacency(kNodes, preferential_attachment(kNodes, kLinks, 7)), pool, runs);
  bench_graph("uniform random (G(n, m))", adjacency(kNodes, uniform_links(kNodes, kLinks, 7)), pool, runs);
  HostKernel_Store(nullptr);
  return 0;
}
