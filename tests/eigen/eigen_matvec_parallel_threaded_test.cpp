/*
 * Checks that the multithreaded sparse matrix-vector product gives the same bits as the serial
 * one, and how its work is divided. The entry count and thread limit first set a number of parts;
 * the split then cuts the rows into consecutive chunks of roughly equal entry counts, and all
 * chunks but one go to new threads. Tests of these two steps need no host. The rest run on a fake
 * host that counts threads, events and blocks and can make their creation or a wait fail, and the
 * last test compares eigenpairs found with one and with four threads.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "eigen/csr_kernels.h"
#include "eigen/csr_matvec_parallel.h"
#include "eigen/csr_matvec_split.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_options.h"
#include "eigen/eig_solve_csr.h"
#include "tests/support/host_fixture.h"

namespace {

using testhost::ObjectKind;

// Compressed rows: starts has n + 1 positions once filled, begins with 0 and ends with the number
// of stored entries, so starts.back() serves as the entry count throughout.
struct Matrix {
  int32_t n = 0;
  std::vector<int32_t> starts{0};
  std::vector<int32_t> columns;
  std::vector<double> values;
};

// Row i holds entries(i) entries at random columns with values of mixed
// magnitude, so that any change in summation order shows in the last bits.
template <typename EntriesOf>
Matrix make_matrix(int32_t n, EntriesOf entries, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> column(0, n - 1);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 8);
  Matrix m;
  m.n = n;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < entries(i); ++k) {
      // Columns are drawn independently, so a row may hold the same column twice; the products add
      // such entries.
      m.columns.push_back(column(rng));
      // Scaling by 2^-8 to 2^8 mixes large and small terms, which makes rounding depend on the
      // order of addition.
      m.values.push_back(std::ldexp(mantissa(rng), exponent(rng)));
    }
    // Pushed after the row's entries, so it is the end of row i and the start of row i + 1. An
    // empty row repeats the previous position.
    m.starts.push_back(static_cast<int32_t>(m.columns.size()));
  }
  return m;
}

Matrix uniform_matrix(int32_t n, int32_t per_row, uint32_t seed) {
  return make_matrix(n, [per_row](int32_t) { return per_row; }, seed);
}

std::vector<double> random_vector(int32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = value(rng);
  return x;
}

std::vector<double> serial_product(const Matrix& a, const std::vector<double>& x) {
  std::vector<double> y(static_cast<size_t>(a.n));
  Csr_Matvec(a.n, a.starts.data(), a.columns.data(), a.values.data(), x.data(), y.data());
  return y;
}

bool bit_equal(const std::vector<double>& a, const std::vector<double>& b) {
  // Comparing bytes is stricter than comparing doubles: 0.0 and -0.0 count as different.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

TEST(CsrMatvecSplit, PartCountGrowsWithTheStoredEntries) {
  struct Case {
    int32_t nnz;
    int32_t threads;
    int32_t parts;
  };
  // The cases sit on both sides of each step: 240000 entries stay in one part and 240001 make two.
  // The thread count is an upper limit, so 150000000 entries give ten parts with 16 threads but
  // four with 4.
  const Case cases[] = {
      {0, 8, 1},           {240000, 8, 1},         {240001, 8, 2},         {240001, 1, 1},
      {560000, 8, 2},      {560001, 8, 4},         {600000, 3, 3},         {1500000, 8, 4},
      {1500001, 8, 5},     {2300001, 8, 6},        {28800000, 16, 6},      {28800001, 16, 8},
      {149999999, 16, 8},  {150000000, 16, 10},    {150000000, 4, 4},      {2147483647, 64, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Csr_MatvecPartCount(c.nnz, c.threads), c.parts) << c.nnz << " entries, " << c.threads << " threads";
  }
}

TEST(CsrMatvecSplit, ChunkEndFollowsTheGuessWalkAndHalvingMoves) {
  // counts: entries per row, expanded into row starts.
  struct Case {
    const char* name;
    std::vector<int32_t> counts;
    int32_t first;
    // The first two numbers are the fewest and most entries wanted in the chunk. The stride is one
    // more than the third: with {4, 6, 4}, the first guess from row 0 is 5 and from row 7 is 12.
    CsrMatvecWindow window;
    // One past the chunk's last row, so an end equal to first means an empty chunk.
    int32_t end;
  };
  auto ones = [](int32_t n) { return std::vector<int32_t>(static_cast<size_t>(n), 1); };
  std::vector<int32_t> heavy_first = ones(64);
  // Row 0 alone exceeds the window's upper limit of 60, so no chunk that contains it can fit.
  heavy_first[0] = 100;
  std::vector<int32_t> heavy_fifth = ones(10);
  // Five rows hold 4 + 10 = 14 entries and overshoot the limit of 6, while four rows hold 4 and
  // fit.
  heavy_fifth[4] = 10;
  const Case cases[] = {
      // The guess one stride on lands in the window.
      {"guess in window", ones(10), 0, {4, 6, 4}, 5},
      {"guess from a later row", ones(20), 7, {4, 6, 4}, 12},
      // Over the window: back half-way, then up one move.
      {"guess over", heavy_fifth, 0, {4, 6, 4}, 4},
      // Under: stride walk 5 → 10 → 15, then down half the last stride.
      {"walk then down", ones(20), 0, {12, 14, 4}, 13},
      // The walk would pass n: the chunk ends at n and moves up stop there.
      {"walk reaches n", ones(12), 0, {20, 30, 4}, 12},
      // A single row heavier than the window: moves shrink toward the first row but never reach it.
      {"heavy first row", heavy_first, 0, {40, 60, 32}, 2},
      // 64, then 32, 48, 40, 36, 38 after five moves: a sixth would reach 37.
      {"five moves at most", ones(200), 0, {37, 37, 127}, 38},
      // From the last row the chunk is empty.
      {"nothing left", ones(5), 5, {1, 2, 1}, 5},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> starts{0};
    for (int32_t k : c.counts) starts.push_back(starts.back() + k);
    const int32_t n = static_cast<int32_t>(c.counts.size());
    EXPECT_EQ(Csr_MatvecChunkEnd(n, starts.data(), c.first, c.window), c.end) << c.name;
  }
}

TEST(CsrMatvecSplit, ChunksChainToTheLastRowAndEvenRowsHitTheWindow) {
  struct Case {
    const char* name;
    Matrix a;
    bool even;  // every row alike: each chunk but the last must land in the window
  };
  const Case cases[] = {
      {"even rows", uniform_matrix(10007, 6, 1), true},
      {"heavy head", make_matrix(5000, [](int32_t i) { return i < 20 ? 2000 : 1; }, 2), false},
      {"empty tail", make_matrix(20000, [](int32_t i) { return i < 3000 ? 8 : 0; }, 3), false},
      {"one giant row", make_matrix(1000, [](int32_t i) { return i == 500 ? 30000 : 2; }, 4), false},
      {"fewer rows than parts", make_matrix(3, [](int32_t) { return 50; }, 5), false},
  };
  for (const Case& c : cases) {
    const int32_t nnz = c.a.starts.back();
    // Ten is the largest part count in the cases for Csr_MatvecPartCount above.
    for (int32_t parts = 2; parts <= 10; ++parts) {
      std::vector<int32_t> ends(static_cast<size_t>(parts), -1);
      Csr_MatvecSplit(c.a.n, c.a.starts.data(), parts, ends.data());
      const CsrMatvecWindow window = Csr_MatvecWindowFor(c.a.n, nnz, parts);
      int32_t first = 0;
      for (int32_t i = 0; i < parts; ++i) {
        // Equal ends are allowed: three rows cut into ten parts must leave some chunks empty. An
        // end below the previous one would make two chunks write the same rows.
        ASSERT_GE(ends[i], first) << c.name << " parts " << parts << " chunk " << i;
        ASSERT_LE(ends[i], c.a.n) << c.name << " parts " << parts << " chunk " << i;
        const int32_t held = c.a.starts[ends[i]] - c.a.starts[first];
        // The last chunk takes whatever is left, so it may fall outside the window.
        if (c.even && i + 1 < parts) {
          EXPECT_GE(held, window.lo) << c.name << " parts " << parts << " chunk " << i;
          EXPECT_LE(held, window.hi) << c.name << " parts " << parts << " chunk " << i;
        }
        first = ends[i];
      }
      // Ending at n also covers trailing rows without entries, which still need a 0 written to y.
      EXPECT_EQ(ends[parts - 1], c.a.n) << c.name << " parts " << parts;
    }
  }
}

class CsrMatvecParallelTest : public HostTest {
 protected:
  CsrMatvecParallelTest() { host.set_option(u"host.cpucorecount", 16); }

  void TearDown() override {
    // The options came from the pool, so they are released before the live blocks are counted.
    EigOptions_Free(&options);
    EXPECT_EQ(host.live_blocks(), 0);
    HostTest::TearDown();
  }

  // The options are created on the first call and reused afterwards, so later calls only change
  // the thread count. A failed ASSERT here leaves this helper but not the test that called it.
  void use_threads(int32_t threads) {
    if (options == nullptr) {
      int32_t err = -1;
      options = EigOptions_Create(pool, 0, &err);
      ASSERT_NE(options, nullptr);
    }
    ASSERT_EQ(EigOptions_SetInt(options, kEigOptionThreads, threads), 0);
  }

  // The parallel product with y first filled with NaN, so unwritten rows show.
  int32_t product(const Matrix& a, const std::vector<double>& x, std::vector<double>* y) {
    // Refilling y on each call also keeps a correct result of an earlier run from hiding a row
    // missed by this one.
    y->assign(static_cast<size_t>(a.n), std::numeric_limits<double>::quiet_NaN());
    return Csr_MatvecParallel(a.n, a.starts.data(), a.columns.data(), a.values.data(), x.data(), y->data(),
                              options);
  }

  // Every host object the product made is gone and no thread still runs.
  void expect_threads_gone(const std::string& name) {
    EXPECT_EQ(host.running_threads(), 0) << name;
    EXPECT_EQ(host.live_objects(ObjectKind::thread), 0) << name;
    EXPECT_EQ(host.live_objects(ObjectKind::event), 0) << name;
  }

  HostPool* pool = host.create_test_pool("eigen");
  EigOptions* options = nullptr;
};

TEST_F(CsrMatvecParallelTest, BitEqualToTheSerialProduct) {
  struct Case {
    const char* name;
    Matrix a;
  };
  // The entry counts run from 240000, the last that stays serial, to 1.6 million, which makes five
  // parts with eight threads. The heavy head and empty tail force chunks with very different row
  // counts.
  const Case cases[] = {
      {"just serial", uniform_matrix(48000, 5, 11)},  // 240000 entries
      {"two parts", uniform_matrix(48001, 5, 12)},
      {"600000 entries", uniform_matrix(100000, 6, 13)},
      {"heavy head", make_matrix(60000, [](int32_t i) { return i < 100 ? 4000 : 3; }, 14)},
      {"empty tail", make_matrix(400000, [](int32_t i) { return i < 60000 ? 10 : 0; }, 15)},
      {"five parts", uniform_matrix(200000, 8, 16)},
  };
  for (const Case& c : cases) {
    const std::vector<double> x = random_vector(c.a.n, 21);
    const std::vector<double> expected = serial_product(c.a, x);
    for (int32_t threads : {1, 2, 3, 8}) {
      const std::string name = std::string(c.name) + ", " + std::to_string(threads) + " threads";
      use_threads(threads);
      // The creation counter runs on through the whole test, so each run is measured as a
      // difference.
      const int64_t made = host.creations(ObjectKind::thread);
      std::vector<double> y;
      ASSERT_EQ(product(c.a, x, &y), kEigOk) << name;
      EXPECT_TRUE(bit_equal(y, expected)) << name;
      const int32_t parts = Csr_MatvecPartCount(c.a.starts.back(), threads);
      // The calling thread works on one chunk itself, so five parts need four new threads and one
      // part needs none.
      EXPECT_EQ(host.creations(ObjectKind::thread) - made, parts - 1) << name;
      expect_threads_gone(name);
    }
  }
}

TEST_F(CsrMatvecParallelTest, ThreeThreadsOn600000EntriesUseThreeParts) {
  const Matrix a = uniform_matrix(100000, 6, 31);
  use_threads(3);
  const int64_t made = host.creations(ObjectKind::thread);
  std::vector<double> y;
  ASSERT_EQ(product(a, random_vector(a.n, 32), &y), kEigOk);
  // With eight threads this size would give four parts; the limit of three leaves two new threads
  // beside the caller.
  EXPECT_EQ(host.creations(ObjectKind::thread) - made, 2);
}

TEST_F(CsrMatvecParallelTest, FailedThreadOrEventRunsTheChunkHere) {
  const Matrix a = uniform_matrix(200000, 8, 41);  // five parts with eight threads
  const std::vector<double> x = random_vector(a.n, 42);
  const std::vector<double> expected = serial_product(a, x);
  use_threads(8);
  for (ObjectKind kind : {ObjectKind::thread, ObjectKind::event}) {
    // Five parts need four threads, each with an event, so k from 1 to 4 makes each of them fail
    // in turn.
    for (int64_t k = 1; k <= 4; ++k) {
      const std::string name = std::string(kind == ObjectKind::thread ? "thread " : "event ") + std::to_string(k);
      host.fail_creation_at(kind, k);
      const int64_t made = host.creations(ObjectKind::thread);
      std::vector<double> y;
      ASSERT_EQ(product(a, x, &y), kEigOk) << name;
      EXPECT_TRUE(bit_equal(y, expected)) << name;
      // A failed event means no thread was asked for; a failed thread was asked for.
      EXPECT_EQ(host.creations(ObjectKind::thread) - made, kind == ObjectKind::event ? 3 : 4) << name;
      expect_threads_gone(name);
    }
  }
  host.fail_creation_at(ObjectKind::thread, 0);
  host.fail_creation_at(ObjectKind::event, 0);
}

TEST_F(CsrMatvecParallelTest, NoThreadAtAllRunsEveryChunkHere) {
  const Matrix a = uniform_matrix(200000, 8, 43);
  const std::vector<double> x = random_vector(a.n, 44);
  const std::vector<double> expected = serial_product(a, x);
  use_threads(8);
  // Every request for a thread now returns null, so all five chunks must run on the calling thread
  // and still give the full result.
  host.create_thread = [](HostKernel*, HostThreadStart*, HostJournal*, const char*) -> HostThread* {
    return nullptr;
  };
  std::vector<double> y;
  ASSERT_EQ(product(a, x, &y), kEigOk);
  EXPECT_TRUE(bit_equal(y, expected));
  expect_threads_gone("no threads");
}

TEST_F(CsrMatvecParallelTest, PoolFailureGivesOneAndLeavesYUntouched) {
  const Matrix a = uniform_matrix(200000, 8, 51);
  const std::vector<double> x = random_vector(a.n, 52);
  use_threads(8);
  // The options already hold pool memory, so leaks are measured from this count and not from zero.
  const int64_t baseline = host.live_blocks();
  int32_t code = -1;
  // Each round fails a later allocation until a run needs fewer than k and succeeds. The limit of
  // 10 ends the loop if that does not happen, and the check after it then fails.
  for (int64_t k = 1; code != kEigOk && k < 10; ++k) {
    host.fail_allocation_at(k);
    const int64_t made = host.creations(ObjectKind::thread);
    std::vector<double> y;
    code = product(a, x, &y);
    if (code == kEigOk) {
      EXPECT_TRUE(bit_equal(y, serial_product(a, x))) << k;
    } else {
      EXPECT_EQ(code, kEigNoMemory) << k;
      // NaN at both ends shows that the failed call wrote neither the first row nor the last.
      EXPECT_TRUE(std::isnan(y[0]) && std::isnan(y.back())) << k;
      // Memory must be obtained before the first thread is requested, so a failure leaves no
      // thread to wait for.
      EXPECT_EQ(host.creations(ObjectKind::thread), made) << k;
    }
    EXPECT_EQ(host.live_blocks(), baseline) << k;
  }
  EXPECT_EQ(code, kEigOk);
  host.fail_allocation_at(0);
}

TEST_F(CsrMatvecParallelTest, WaitsThroughTheDefaultThreadOrRunsSerially) {
  const Matrix a = uniform_matrix(200000, 8, 61);
  const std::vector<double> x = random_vector(a.n, 62);
  const std::vector<double> expected = serial_product(a, x);
  use_threads(8);
  struct Case {
    const char* name;
    bool current;
    bool fallback;
    // Thread creations expected: four for the five parts when some thread object is there to wait
    // through, none when there is neither.
    int64_t threads;
  };
  const Case cases[] = {{"default thread", false, true, 4}, {"neither", false, false, 0}};
  for (const Case& c : cases) {
    host.set_current_thread_available(c.current);
    host.set_default_thread_available(c.fallback);
    const int64_t made = host.creations(ObjectKind::thread);
    std::vector<double> y;
    ASSERT_EQ(product(a, x, &y), kEigOk) << c.name;
    EXPECT_TRUE(bit_equal(y, expected)) << c.name;
    EXPECT_EQ(host.creations(ObjectKind::thread) - made, c.threads) << c.name;
    expect_threads_gone(c.name);
  }
  host.set_current_thread_available(true);
  host.set_default_thread_available(true);
}

// A calling-thread object whose wait fails at once, while the threads still run.
constexpr int32_t kFailedWait = 0x4711;
HostThread g_failing_waiter = [] {
  HostThread t{};
  // Returning at once stands for a wait that ends early, while the new threads may still be
  // reading x and writing y.
  t.wait = [](HostThread*, HostWaitSpec*) -> int32_t { return kFailedWait; };
  return t;
}();

TEST_F(CsrMatvecParallelTest, FailedWaitStillOutlivesEveryThread) {
  const Matrix a = uniform_matrix(400000, 8, 71);  // 3.2 million entries: six parts
  const std::vector<double> x = random_vector(a.n, 72);
  const std::vector<double> expected = serial_product(a, x);
  use_threads(8);
  // The product now gets the failing object when it asks for the current thread to wait through.
  host.current_thread = [](HostKernel*) -> HostThread* { return &g_failing_waiter; };
  std::vector<double> y;
  // The wait's code comes back, but only once no thread can touch x, y or the chunks again.
  ASSERT_EQ(product(a, x, &y), kFailedWait);
  expect_threads_gone("failed wait");
  // The error code does not mean a partial result: each chunk was still finished.
  EXPECT_TRUE(bit_equal(y, expected));
}

// Adjacency with random weights on a few fixed offsets, plus three heavy
// diagonal entries that set the largest eigenvalues well apart, so the
// solve converges quickly; symmetric, about eight entries a row.
Matrix weighted_circulant(int32_t n, uint32_t seed) {
  // Each row gets four neighbours from its own turn and four from the rows that reach it, so 40000
  // rows hold 320000 entries plus the three diagonal ones.
  const int32_t offsets[] = {1, 7, 31, 101};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> weight(0.5, 1.5);
  std::vector<std::vector<std::pair<int32_t, double>>> rows(static_cast<size_t>(n));
  rows[0].emplace_back(0, 30.0);
  rows[1].emplace_back(1, 25.0);
  rows[2].emplace_back(2, 20.0);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t s : offsets) {
      // The remainder wraps the last rows to the first: with n = 40000, row 39999 and offset 7
      // give column 6.
      const int32_t j = (i + s) % n;
      const double w = weight(rng);
      // The same weight goes into rows i and j, which keeps the matrix exactly symmetric.
      rows[i].emplace_back(j, w);
      rows[j].emplace_back(i, w);
    }
  }
  Matrix m;
  m.n = n;
  for (const auto& row : rows) {
    for (const auto& [c, w] : row) {
      m.columns.push_back(c);
      m.values.push_back(w);
    }
    // The columns stay in the order they were added, not sorted, which the product accepts.
    m.starts.push_back(static_cast<int32_t>(m.columns.size()));
  }
  return m;
}

TEST_F(CsrMatvecParallelTest, SolverGivesTheSameEigenpairsWithThreads) {
  const Matrix a = weighted_circulant(40000, 81);  // 320000 entries: two parts
  std::vector<std::vector<double>> values, vectors;
  // The run with one thread comes first and is the reference for the run with four.
  for (int32_t threads : {1, 4}) {
    use_threads(threads);
    ASSERT_EQ(EigOptions_SetChar(options, kEigOptionTarget, 'L'), 0);
    ASSERT_EQ(EigOptions_SetInt(options, kEigOptionEigenpairs, 2), 0);
    const int64_t made = host.creations(ObjectKind::thread);
    // v holds both eigenvectors one after the other, n values each.
    std::vector<double> lambda(2), v(2 * static_cast<size_t>(a.n)), residuals(2);
    ASSERT_EQ(EigSolve_Csr(a.n, a.starts.data(), a.columns.data(), a.values.data(), options, lambda.data(),
                           v.data(), residuals.data()),
              kEigOk)
        << threads;
    // Proves that the second run really used threads; otherwise the comparison below would only
    // set two serial runs side by side.
    EXPECT_EQ(host.creations(ObjectKind::thread) > made, threads > 1);
    values.push_back(lambda);
    vectors.push_back(v);
  }
  // Exact equality is a fair demand because the parallel product returns the serial one's bits at
  // each step, so the iterations cannot drift apart.
  EXPECT_TRUE(bit_equal(values[0], values[1]));
  EXPECT_TRUE(bit_equal(vectors[0], vectors[1]));
  expect_threads_gone("solver");
}

}  // namespace
