// Eigenvector centrality through the eigen-solver, as the centrality run
// calls it by default, on a random 3-regular graph of 8,000 nodes whose
// links all weigh 1 and on the same graph whose links all weigh 1e-9: a unit
// of weight changes neither the scores (every node 1) nor the time nor the
// memory the run takes from the host's pool. Prints the peak pool bytes of
// one run at each weight, then each weight's median time and the ratio of
// the time at 1 to the time at 1e-9 (1: the unit costs nothing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/graph_from_links.h"
#include "bench/support/machine_load.h"
#include "bench/support/median_reporter.h"
#include "bench/support/regular_links.h"
#include "brontelk/src/spectral/eigenvector.h"
#include "core/graph/graph.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "testhost/fake_host.h"

namespace {

constexpr int32_t kNodes = 8000;
constexpr int32_t kDegree = 3;
constexpr uint64_t kSeed = 20261218;
constexpr int32_t kEigenSolver = 1;
// The centrality options' defaults: the iteration limit (214) and the perturbation (322).
constexpr int32_t kIterationLimit = 10000;
constexpr double kPerturbation = 1e-6;
constexpr double kWeights[] = {1.0, 1e-9};

Graph* regular_graph(int weight_index) {
  static Graph* graphs[2] = {nullptr, nullptr};
  if (graphs[weight_index] == nullptr) {
    RandomLinks links = make_regular_links(kNodes, kDegree, kSeed);
    links.weight.assign(links.from.size(), kWeights[weight_index]);
    graphs[weight_index] = graph_from_links(links, kNodes);
  }
  return graphs[weight_index];
}

std::vector<double>& scores() {
  static std::vector<double> kept(2 * kNodes);
  return kept;
}

int32_t eigenvector(int weight_index) {
  return GraphCentr_Eigenvector(regular_graph(weight_index), 0, kIterationLimit, kEigenSolver, kPerturbation,
                                scores().data(), nullptr);
}

void BM_EigenvectorWeightOne(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(eigenvector(0));
}
void BM_EigenvectorWeightOneBillionth(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(eigenvector(1));
}

// One run at each weight must give every node 1; its peak pool bytes are printed.
bool agree() {
  std::printf("%s\n", machine_load().c_str());
  int64_t peaks[2] = {0, 0};
  for (int w = 0; w < 2; ++w) {
    regular_graph(w);
    bench_pool_reset_peak();
    const int64_t before = bench_pool_in_use();
    if (eigenvector(w) != kStatusOk) return false;
    peaks[w] = bench_pool_peak() - before;
    for (int32_t i = 0; i < kNodes; ++i)
      if (std::fabs(scores()[i] - 1.0) > 1e-9) return false;
  }
  std::printf("peak pool bytes of one run: weight 1 %lld, weight 1e-9 %lld (ratio %.3f)\n",
              static_cast<long long>(peaks[0]), static_cast<long long>(peaks[1]),
              static_cast<double>(peaks[1]) / static_cast<double>(peaks[0]));
  return true;
}

constexpr int kRepetitions = 7;

#define QV_SCALE_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
QV_SCALE_BENCH(BM_EigenvectorWeightOne);
QV_SCALE_BENCH(BM_EigenvectorWeightOneBillionth);

}  // namespace

int main(int argc, char** argv) {
  testhost::FakeHost host;
  HostKernel_Store(host.kernel());
  const std::string description = "random 3-regular graph of " + std::to_string(kNodes) +
                                  " nodes, eigenvector centrality by the eigen-solver, every link weighing 1 or 1e-9";
  return run_with_ratios(argc, argv, description, agree, "Median time at weight 1 over weight 1e-9 (1: the same):",
                         {{"BM_EigenvectorWeightOne", "BM_EigenvectorWeightOneBillionth"}});
}
