// Indexed heap (insert, decrease, pop) and queue (push, pop) on 10^6 items,
// against igraph's two-way indexed heap and double-ended queue and the
// standard library, on the same data in the same process. Prints the ratio
// of each reference's median time to ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <queue>
#include <random>
#include <vector>

#include "bench/support/counting_pool.h"
#include "bench/support/median_reporter.h"
#include "core/containers/indexed_heap.h"
#include "core/containers/queue.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include <igraph.h>

// igraph's two-way indexed max-heap is exported by the library but declared
// only in its private headers; its record is opaque here, given ample room.
extern "C" {
struct IgraphTwoWayHeap {
  alignas(16) unsigned char storage[256];
};
igraph_error_t igraph_2wheap_init(IgraphTwoWayHeap* heap, igraph_integer_t max_size);
void igraph_2wheap_destroy(IgraphTwoWayHeap* heap);
igraph_error_t igraph_2wheap_push_with_index(IgraphTwoWayHeap* heap, igraph_integer_t index, igraph_real_t value);
void igraph_2wheap_modify(IgraphTwoWayHeap* heap, igraph_integer_t index, igraph_real_t value);
igraph_real_t igraph_2wheap_delete_max_index(IgraphTwoWayHeap* heap, igraph_integer_t* index);
igraph_integer_t igraph_2wheap_size(const IgraphTwoWayHeap* heap);
}
#endif

namespace {

constexpr int32_t kItems = 1000000;

// Keys, then for every node in a shuffled order a smaller key.
struct HeapData {
  // Indexed by node: keys[v] is the key node v is inserted with.
  std::vector<double> keys;
  // A permutation of 0 to kItems - 1, so each node is decreased exactly once.
  std::vector<int32_t> decrease_order;
  // Indexed by node like keys, not by position in decrease_order; it holds the key each node has
  // when popping starts.
  std::vector<double> decreased;
};

// Built once, on the first call, from a fixed seed, then shared read-only by every heap run.
// heaps_agree() makes that first call before any benchmark starts, so generating the data is never
// timed.
const HeapData& heap_data() {
  static const HeapData data = [] {
    HeapData d;
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> key(0.0, 1e6);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    d.keys.resize(kItems);
    for (double& k : d.keys) k = key(random);
    d.decrease_order.resize(kItems);
    std::iota(d.decrease_order.begin(), d.decrease_order.end(), 0);
    std::shuffle(d.decrease_order.begin(), d.decrease_order.end(), random);
    d.decreased = d.keys;
    // Takes off a random share of the key: 800 with a share of 0.25 becomes 800 - 200 = 600. The
    // result is never above the old key, so it is a valid decrease, and never below zero, which
    // the -1.0 marker in run_std relies on.
    for (int32_t node : d.decrease_order) d.decreased[node] -= d.decreased[node] * share(random);
    return d;
  }();
  return data;
}

// Inserts all nodes, decreases each one, then pops until empty. A non-null popped receives the
// keys in pop order for heaps_agree(); the timed runs pass null, so recording costs them only a
// test. The sum gives the benchmark a result that depends on every pop.
double run_ours(std::vector<double>* popped) {
  const HeapData& d = heap_data();
  IndexedHeap* heap = IndexedHeapOps.create(bench_settings(), kItems);
  for (int32_t node = 0; node < kItems; ++node) IndexedHeapOps.insert(heap, node, d.keys[node]);
  for (int32_t node : d.decrease_order) IndexedHeapOps.decrease_key(heap, node, d.decreased[node]);
  double sum = 0.0;
  while (IndexedHeapOps.size(heap) > 0) {
    // pop_min yields the node, so its key is looked up; decreased is the right table because every
    // node has been decreased by now.
    const double key = d.decreased[IndexedHeapOps.pop_min(heap)];
    sum += key;
    if (popped != nullptr) popped->push_back(key);
  }
  IndexedHeapOps.destroy(heap);
  return sum;
}

void BM_HeapOurs(benchmark::State& state) {
  // Creating and destroying the heap fall inside the timed loop, as they do for the reference
  // heaps.
  for (auto _ : state) benchmark::DoNotOptimize(run_ours(nullptr));
  // An item is one node with its insert, decrease and pop together, not a single heap operation.
  state.SetItemsProcessed(state.iterations() * kItems);
}

// The usual fallback without an indexed heap: a decrease pushes a second
// entry and stale entries are skipped when popped.
double run_std(std::vector<double>* popped) {
  const HeapData& d = heap_data();
  using Entry = std::pair<double, int32_t>;
  // std::greater turns the default max-heap into a min-heap; equal keys come out by ascending
  // node.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  // The key at which each node's entry still counts; an entry with any other key is stale.
  std::vector<double> current(d.keys);
  for (int32_t node = 0; node < kItems; ++node) heap.emplace(d.keys[node], node);
  for (int32_t node : d.decrease_order) {
    current[node] = d.decreased[node];
    heap.emplace(d.decreased[node], node);
  }
  double sum = 0.0;
  while (!heap.empty()) {
    // Copied, because pop() destroys the element that top() refers to.
    const Entry top = heap.top();
    heap.pop();
    // For a node lowered from 800 to 600, the 600 entry comes out first and matches; the 800 entry
    // later finds -1.0 and is skipped. Exact comparison works because both sides are copies of the
    // same stored double.
    if (top.first != current[top.second]) continue;
    // Marks the node as done. No key is negative, so a second entry with an identical key, left by
    // a decrease of zero, is skipped too.
    current[top.second] = -1.0;
    sum += top.first;
    if (popped != nullptr) popped->push_back(top.first);
  }
  return sum;
}

void BM_HeapStdPriorityQueue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(run_std(nullptr));
  state.SetItemsProcessed(state.iterations() * kItems);
}

#ifdef QV_BENCH_WITH_IGRAPH
// A max-heap: keys are negated.
double run_igraph(std::vector<double>* popped) {
  const HeapData& d = heap_data();
  IgraphTwoWayHeap heap;
  if (igraph_2wheap_init(&heap, kItems) != IGRAPH_SUCCESS) std::abort();
  for (int32_t node = 0; node < kItems; ++node) igraph_2wheap_push_with_index(&heap, node, -d.keys[node]);
  for (int32_t node : d.decrease_order) igraph_2wheap_modify(&heap, node, -d.decreased[node]);
  double sum = 0.0;
  while (igraph_2wheap_size(&heap) > 0) {
    igraph_integer_t node = 0;
    // Negating again restores the original key exactly, so the sequence can be compared bit for
    // bit with the other heaps'.
    const double key = -igraph_2wheap_delete_max_index(&heap, &node);
    sum += key;
    if (popped != nullptr) popped->push_back(key);
  }
  igraph_2wheap_destroy(&heap);
  return sum;
}

void BM_HeapIgraph2wheap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(run_igraph(nullptr));
  state.SetItemsProcessed(state.iterations() * kItems);
}
#endif

// Queues start small, as a traversal's does, so growth is part of the cost.
// Each round pushes every item and pops them all, with a pop after every
// second push on the way so that the ring wraps.
constexpr int32_t kQueueStart = 16;

// Pushes 0 to kItems - 1 and pops after each odd i, so the queue grows by one item per two pushes
// and holds 500000 when the final drain starts. The sum of all items, 499999500000, needs 64 bits.
int64_t run_queue_ours() {
  int32_t status = 0;
  Queue* queue = Queue_Create(bench_settings(), kQueueStart, &status);
  int64_t sum = 0;
  for (int64_t i = 0; i < kItems; ++i) {
    Queue_Push(queue, i);
    if (i % 2 == 1) sum += Queue_Pop(queue);
  }
  while (queue->count > 0) sum += Queue_Pop(queue);
  Queue_Destroy(queue);
  return sum;
}

void BM_QueueOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(run_queue_ours());
  state.SetItemsProcessed(state.iterations() * kItems);
}

int64_t run_queue_std() {
  std::queue<int64_t> queue;
  int64_t sum = 0;
  for (int64_t i = 0; i < kItems; ++i) {
    queue.push(i);
    if (i % 2 == 1) {
      // std::queue's pop() returns nothing, so the front is read before it is removed.
      sum += queue.front();
      queue.pop();
    }
  }
  while (!queue.empty()) {
    sum += queue.front();
    queue.pop();
  }
  return sum;
}

void BM_QueueStdQueue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(run_queue_std());
  state.SetItemsProcessed(state.iterations() * kItems);
}

#ifdef QV_BENCH_WITH_IGRAPH
int64_t run_queue_igraph() {
  igraph_dqueue_int_t queue;
  if (igraph_dqueue_int_init(&queue, kQueueStart) != IGRAPH_SUCCESS) std::abort();
  int64_t sum = 0;
  for (int64_t i = 0; i < kItems; ++i) {
    igraph_dqueue_int_push(&queue, i);
    if (i % 2 == 1) sum += igraph_dqueue_int_pop(&queue);
  }
  while (!igraph_dqueue_int_empty(&queue)) sum += igraph_dqueue_int_pop(&queue);
  igraph_dqueue_int_destroy(&queue);
  return sum;
}

void BM_QueueIgraphDqueue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(run_queue_igraph());
  state.SetItemsProcessed(state.iterations() * kItems);
}
#endif

// Odd, so the median is the time of one actual repetition rather than a mean of two.
constexpr int kRepetitions = 7;

BENCHMARK(BM_HeapOurs)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
#ifdef QV_BENCH_WITH_IGRAPH
BENCHMARK(BM_HeapIgraph2wheap)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
#endif
BENCHMARK(BM_HeapStdPriorityQueue)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_QueueOurs)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
#ifdef QV_BENCH_WITH_IGRAPH
BENCHMARK(BM_QueueIgraphDqueue)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
#endif
BENCHMARK(BM_QueueStdQueue)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// The heaps must agree before their times mean anything.
bool heaps_agree() {
  std::vector<double> ours, other;
  run_ours(&ours);
  run_std(&other);
  // Only keys are compared, not nodes, so heaps may order nodes with equal keys differently and
  // still agree.
  if (ours != other) return false;
#ifdef QV_BENCH_WITH_IGRAPH
  // run_igraph appends, so the previous heap's keys must go first.
  other.clear();
  run_igraph(&other);
  if (ours != other) return false;
#endif
  // Equal sequences could still both be short; this also requires one pop per node.
  return ours.size() == static_cast<size_t>(kItems);
}

}  // namespace

int main(int argc, char** argv) {
  // Removes the library's own flags from argv, so whatever is left for the next check is unknown
  // and ends the program.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!heaps_agree()) {
    std::fprintf(stderr, "the heaps popped different key sequences\n");
    return 1;
  }
  // Collects the results during the run and is read again by print_ratios, so it must outlive both
  // calls.
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter, "Median time of the reference over ours (above 1: ours is faster):",
               {{"BM_HeapIgraph2wheap", "BM_HeapOurs"},
                {"BM_HeapStdPriorityQueue", "BM_HeapOurs"},
                {"BM_QueueIgraphDqueue", "BM_QueueOurs"},
                {"BM_QueueStdQueue", "BM_QueueOurs"}});
  return 0;
}
