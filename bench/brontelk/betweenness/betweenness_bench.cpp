// All-source node betweenness and closeness (closeness alone), unweighted
// and weighted, on Kronecker graphs of 2^12 and 2^14 nodes (gapbs's
// generator, degree 16, integer link weights 1 to 100) or on a path, on 1 and 8 threads,
// against igraph's C library in the same process on the same links:
// igraph_betweenness and igraph_closeness. Values are compared before any
// time is taken. Prints the median of the repeated times (ours also the
// best), the ratios (ours / igraph below 1: ours is faster), the speed-up of
// 8 threads over 1 with the machine's load average at the time, and the
// memory each thread holds. Usage: betweenness_bench [scale | path:N ...]
// (default 12 14); the environment variable QV_BENCH_REPEATS sets the repeats
// (default 5), QV_BENCH_THREADS the threads set against one (default 8) and
// QV_BENCH_ONLY keeps only the cases whose heading holds its text (as
// "betweenness, unweighted"). On a shared machine, pin a run to as many free
// cores as threads (taskset -c) and compare with the load average it prints;
// the speed-up that counts is the wall-time one on an idle machine.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <string>
#include <vector>

#include "bench/support/best_time.h"
#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/kronecker_links.h"
#include "brontelk/src/betweenness/between_close.h"
#include "brontelk/src/betweenness/between_close_threaded.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 27491095;
constexpr int32_t kMaxWeight = 100;
constexpr int32_t kDefaultThreads = 8;

enum class Measure { betweenness, closeness };

// Processor seconds of the whole process (every thread) spent in run.
template <typename F>
double processor_seconds(F run) {
  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  run();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
}

// Cores this process may run on (a taskset narrows them).
int32_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : -1;
}

double load_average() {
  double load = -1.0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1.0;
    std::fclose(f);
  }
  return load;
}

// Our run of one measure and weighting, on a state made once for it.
class Ours {
 public:
  Ours(Graph* graph, Measure measure, bool weighted, int32_t threads)
      : graph_(graph), measure_(measure), weighted_(weighted), threads_(threads) {
    int32_t status = 0;
    options_ = GraphCentr_CreateOptions(bench_settings(), &status);
    if (options_ == nullptr) std::abort();
    options_->print_level = 0;
    // Raw sums: betweenness as igraph's (doubled), closeness as the distance sum igraph inverts.
    options_->normalise_betweenness = 0;
    options_->normalise_closeness = 0;
    options_->threads = threads;
    const int32_t selector = weighted ? 1 : 2;
    if (measure == Measure::betweenness) options_->node_betweenness = selector;
    if (measure == Measure::closeness) options_->closeness = selector;
    const int64_t before = bench_pool_in_use();
    state_ = GraphCentr_CreateStateByCounts(Graph_NodeCount(graph), Graph_LinkCount(graph), 1, options_, &status);
    if (status != kStatusOk) std::abort();
    state_bytes_ = bench_pool_in_use() - before;
  }
  ~Ours() {
    GraphCentr_FreeState(state_);
    host_pool_free(bench_settings()->pool, options_);
  }

  void run(int32_t threads) {
    const int32_t w = weighted_ ? 0 : 1;
    GraphCentrState* s = state_;
    const bool closeness = measure_ == Measure::closeness;
    double* node = closeness ? nullptr : s->node_betweenness[w];
    double* close = closeness ? s->closeness[w] : nullptr;
    int32_t status = 0;
    int32_t rc = 0;
    if (threads > 1) {
      options_->threads = threads;
      rc = GraphCentr_BetweenCloseThreaded(graph_, options_, s->work, s->threads, node, nullptr, close,
                                           s->closeness_in_sum[w], s->closeness_out_sum[w], &s->largest_distance[w],
                                           s->unreached_as_target[w], s->unreached_as_source[w], weighted_ ? 1 : 0,
                                           0, nullptr, &status, &memory_);
    } else {
      rc = GraphCentr_BetweenClose(graph_, options_, s->work, node, nullptr, close, s->closeness_in_sum[w],
                                   s->closeness_out_sum[w], &s->largest_distance[w], s->unreached_as_target[w],
                                   s->unreached_as_source[w], weighted_ ? 1 : 0, 0, nullptr, &status);
    }
    if (rc != kStatusOk || status != kStatusOk) {
      std::fprintf(stderr, "our run failed: 0x%08x, status %d\n", static_cast<unsigned>(rc), status);
      std::abort();
    }
  }

  std::vector<double> values() const {
    const int32_t w = weighted_ ? 0 : 1;
    const double* a = measure_ == Measure::closeness ? state_->closeness[w] : state_->node_betweenness[w];
    return std::vector<double>(a, a + Graph_NodeCount(graph_));
  }
  // Bytes of the state (result arrays and Brandes workspace) and the most the
  // calling thread's run took beyond it (adjacency and scratch).
  int64_t state_bytes() const { return state_bytes_; }
  int64_t serial_run_bytes() {
    const int64_t before = bench_pool_in_use();
    bench_pool_reset_peak();
    run(1);
    return bench_pool_peak() - before;
  }
  // The workers' memory figures count each private pool's bytes in use and
  // its peak, which at a worker's end are the same: half of it per worker.
  int64_t worker_bytes() const { return memory_ / (2 * threads_); }

 private:
  Graph* graph_;
  Measure measure_;
  bool weighted_;
  int32_t threads_;
  GraphCentrOptions* options_ = nullptr;
  GraphCentrState* state_ = nullptr;
  int64_t state_bytes_ = 0;
  int64_t memory_ = 0;
};

double largest_relative_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double worst = 0.0;
  for (size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, std::fabs(a[i] - b[i]) / std::max(1.0, std::fabs(b[i])));
  return worst;
}

#ifdef QV_BENCH_WITH_IGRAPH
struct Reference {
  igraph_t graph;
  igraph_vector_t weights;
  igraph_vector_t result;

  explicit Reference(const RandomLinks& links, int32_t n) {
    igraph_from_links(&graph, links, n);
    igraph_check(igraph_vector_init(&weights, static_cast<igraph_integer_t>(links.weight.size())));
    for (size_t i = 0; i < links.weight.size(); ++i) VECTOR(weights)[i] = links.weight[i];
    igraph_check(igraph_vector_init(&result, 0));
  }
  ~Reference() {
    igraph_vector_destroy(&result);
    igraph_vector_destroy(&weights);
    igraph_destroy(&graph);
  }

  void run(Measure measure, bool weighted) {
    const igraph_vector_t* w = weighted ? &weights : nullptr;
    if (measure == Measure::betweenness) {
      igraph_check(igraph_betweenness(&graph, &result, igraph_vss_all(), false, w));
    } else {
      igraph_check(igraph_closeness(&graph, &result, nullptr, nullptr, igraph_vss_all(), IGRAPH_ALL, w, false));
    }
  }

  // In our terms: undirected betweenness counts each pair from both ends;
  // igraph's unnormalised closeness is 1 over our distance sum (NaN without one).
  std::vector<double> values(Measure measure) const {
    std::vector<double> v(VECTOR(result), VECTOR(result) + igraph_vector_size(&result));
    for (double& x : v) x = measure == Measure::betweenness ? 2.0 * x : (std::isnan(x) ? 0.0 : 1.0 / x);
    return v;
  }
};
#endif

// A path of n nodes: the longest diameter n nodes can have, where a search's
// levels are many and each is small.
RandomLinks path_links(int32_t n) {
  RandomLinks links;
  for (int32_t v = 0; v + 1 < n; ++v) {
    links.from.push_back(v);
    links.to.push_back(v + 1);
    links.weight.push_back(1 + v % kMaxWeight);
  }
  return links;
}

void bench_graph(const RandomLinks& links, int32_t n, int repeats, int32_t threads, const char* only) {
  Graph* graph = graph_from_links(links, n, [](GraphBuildOptions* o) {
    o->centr_path_request = 3;
  });
#ifdef QV_BENCH_WITH_IGRAPH
  Reference reference(links, n);
#endif
  for (Measure measure : {Measure::betweenness, Measure::closeness}) {
    for (bool weighted : {false, true}) {
      const std::string name = std::string(measure == Measure::betweenness ? "node betweenness" : "closeness") +
                               (weighted ? ", weighted" : ", unweighted");
      if (only != nullptr && name.find(only) == std::string::npos) continue;
      std::printf("%s\n", name.c_str());
      Ours ours(graph, measure, weighted, threads);
      ours.run(1);
      const std::vector<double> serial = ours.values();
      ours.run(threads);
      const double threads_differ = largest_relative_difference(ours.values(), serial);
      if (threads_differ > 1e-12) {
        std::fprintf(stderr, "  %d threads differ from 1 by %.2e\n", threads, threads_differ);
        std::abort();
      }
#ifdef QV_BENCH_WITH_IGRAPH
      reference.run(measure, weighted);
      const std::vector<double> expected = reference.values(measure);
      const double worst = largest_relative_difference(serial, expected);
      if (worst > 1e-9) {
        std::fprintf(stderr, "  igraph differs by %.2e\n", worst);
        std::abort();
      }
      const double t_igraph = median_seconds(repeats, [&] { reference.run(measure, weighted); });
#endif
      const RepeatedSeconds one = repeated_seconds(repeats, [&] { ours.run(1); });
      const double load = load_average();
      const RepeatedSeconds many = repeated_seconds(repeats, [&] { ours.run(threads); });
      const double t_one = one.median;
      const double t_many = many.median;
      // On a shared machine the wall time of 8 threads says more about the
      // other jobs than about ours: the processor time they spend together
      // against one thread's tells what they would reach on 8 free cores.
      const double cpu_one = processor_seconds([&] { ours.run(1); });
      const double cpu_many = processor_seconds([&] { ours.run(threads); });
      std::printf("  ours, 1 thread %.3f s; %d threads %.3f s: speed-up %.2f (load average %.1f; %d cores usable)\n",
                  t_one, threads, t_many, t_one / t_many, load, usable_cores());
      std::printf("  best of %d: 1 thread %.3f s; %d threads %.3f s: speed-up %.2f\n", repeats, one.best, threads,
                  many.best, one.best / many.best);
      std::printf("  processor time: 1 thread %.3f s, %d threads together %.3f s (on %d free cores: speed-up %.2f)\n",
                  cpu_one, threads, cpu_many, threads, threads * cpu_one / cpu_many);
#ifdef QV_BENCH_WITH_IGRAPH
      std::printf("  igraph %.3f s; ratio ours / igraph: 1 thread %.3f, %d threads %.3f\n", t_igraph,
                  t_one / t_igraph, threads, t_many / t_igraph);
#endif
      const int64_t run_bytes = ours.serial_run_bytes();
      std::printf("  memory: 1 thread %.2f MiB (state %.2f, run %.2f); each of %d workers %.2f MiB\n",
                  (ours.state_bytes() + run_bytes) / 1048576.0, ours.state_bytes() / 1048576.0,
                  run_bytes / 1048576.0, threads, ours.worker_bytes() / 1048576.0);
    }
  }
  Graph_Destroy(graph);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const char* repeats_text = std::getenv("QV_BENCH_REPEATS");
  const int repeats = repeats_text != nullptr ? std::max(1, std::atoi(repeats_text)) : 5;
  const char* threads_text = std::getenv("QV_BENCH_THREADS");
  const char* only = std::getenv("QV_BENCH_ONLY");
  const int32_t threads = threads_text != nullptr ? std::max(2, std::atoi(threads_text)) : kDefaultThreads;
  std::printf("%d threads against 1; %d cores usable; load average %.1f at the start\n", threads, usable_cores(),
              load_average());
  std::vector<std::string> graphs(argv + 1, argv + argc);
  if (graphs.empty()) graphs = {"12", "14"};
  for (const std::string& g : graphs) {
    if (g.rfind("path:", 0) == 0) {
      const int32_t n = std::atoi(g.c_str() + 5);
      std::printf("\nPath of %d nodes, weights 1 to %d; %d repeats\n", n, kMaxWeight, repeats);
      bench_graph(path_links(n), n, repeats, threads, only);
      continue;
    }
    const int32_t scale = std::atoi(g.c_str());
    const RandomLinks links = make_kronecker_links(scale, kDegree, false, kSeed, kMaxWeight);
    std::printf("\nKronecker graph of 2^%d nodes, %zu links, degree %d, weights 1 to %d; %d repeats\n", scale,
                links.from.size(), kDegree, kMaxWeight, repeats);
    bench_graph(links, 1 << scale, repeats, threads, only);
  }
  return 0;
}
