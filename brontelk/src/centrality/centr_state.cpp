/*
 * Creates, frees and reads the state of a centrality run: the result arrays of the measures asked
 * for and, on request, the workspace of the path searches. The three create functions meet in
 * GraphCentr_CreateStateByCounts, which sizes arrays from the node and link counts and allocates
 * them from the settings' pool through one ArrayMaker. Records and arrays start zero-filled, so a
 * null pointer marks whatever was not asked for or not obtained, and freeing relies on that. The
 * getters look results up by code and hand out the state's own arrays.
 */
#include "brontelk/src/centrality/centr_state.h"

#include <algorithm>
#include <limits>

#include "brontelk/src/centrality/centr_options.h"
#include "core/graph/graph_access.h"
#include "core/containers/indexed_heap.h"
#include "core/link_table/link_table.h"
#include "core/containers/queue.h"
#include "core/containers/stack.h"
#include "core/threads/thread_set.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Option code 500 reads this value until something else is stored in the state's status.
constexpr int32_t kNotRun = -1;
// The queue starts with half the node count but no less than this: 100 nodes give 50, 6 nodes give
// 10.
constexpr int32_t kMinQueueCapacity = 10;

// A selector is 1 for weighted, 2 for unweighted and 3 for both; other values match neither test.
bool wants_weighted(int32_t selector) { return selector == 1 || selector == 3; }
bool wants_unweighted(int32_t selector) { return selector == 2 || selector == 3; }

// Zero-filled arrays from one pool; every failure is remembered as out of memory.
class ArrayMaker {
 public:
  explicit ArrayMaker(HostPool* pool) : pool_(pool) {}

  // After the first failure each further call returns null without allocating, so callers can make
  // a whole series of arrays and ask failed() once at the end. The count is 64-bit so that sizes
  // such as 2m do not overflow.
  template <typename T>
  T* make(int64_t count) {
    if (failed_) return nullptr;
    // One element at least: a zero-byte request may come back null and read as a failure.
    const auto elements = static_cast<std::size_t>(std::max<int64_t>(count, 1));
    auto* array = static_cast<T*>(host_pool_alloc(pool_, elements * sizeof(T), true));
    if (array == nullptr) failed_ = true;
    return array;
  }

  // Both weightings of one selector.
  template <typename T>
  void make_pair(int32_t selector, int64_t count, T* (&pair)[2]) {
    // A weighting not asked for is left untouched, so its slot keeps the null of the zero-filled
    // record. Index 0 is weighted, index 1 unweighted.
    if (wants_weighted(selector)) pair[0] = make<T>(count);
    if (wants_unweighted(selector)) pair[1] = make<T>(count);
  }

  // For objects made outside make, such as the heap, queue and stack, so that their failures end
  // in the same flag.
  void note_failure() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  HostPool* pool_;
  bool failed_ = false;
};

void make_result_arrays(ArrayMaker& maker, const GraphCentrOptions& o, int64_t n, int64_t m, GraphCentrState* s) {
  maker.make_pair(o.eigenvector, 2 * n, s->eigenvector);
  // The degree selector chooses a direction, not a weighting: 1 is in-degree, 2 out-degree, 3
  // both.
  if (o.degree == 2 || o.degree == 3) s->out_degree = maker.make<int32_t>(n);
  if (o.degree == 1 || o.degree == 3) s->in_degree = maker.make<int32_t>(n);
  // One selector brings five arrays per weighting: the closeness values, the two sums and the two
  // unreached counts.
  maker.make_pair(o.closeness, n, s->closeness);
  maker.make_pair(o.closeness, n, s->closeness_in_sum);
  maker.make_pair(o.closeness, n, s->closeness_out_sum);
  maker.make_pair(o.closeness, n, s->unreached_as_target);
  maker.make_pair(o.closeness, n, s->unreached_as_source);
  maker.make_pair(o.node_betweenness, n, s->node_betweenness);
  // Without links these stay null even when asked for, unlike the node arrays, which get one
  // element for an empty graph.
  if (m != 0) maker.make_pair(o.link_betweenness, m, s->link_betweenness);
  maker.make_pair(o.hub, 2 * n, s->hub);
  maker.make_pair(o.authority, 2 * n, s->authority);
  maker.make_pair(o.influence, n, s->influence_first);
  maker.make_pair(o.influence, n, s->influence_second);
  if (o.clustering != 0) s->clustering = maker.make<double>(n);
  maker.make_pair(o.page_rank, n, s->page_rank);
}

// Allocates only what the chosen measures need. Closeness alone takes distances, heap, queue and
// tree predecessors; either betweenness adds path counts, dependencies, stack and predecessor
// lists. A failure is left in the maker, and whatever was made by then stays in the workspace for
// free_brandes_work.
void make_brandes_work(ArrayMaker& maker, const GraphCentrOptions& o, int32_t n, int64_t m,
                       GraphCentrBrandesWork* w) {
  GraphExtSettings* settings = o.settings;
  const bool paths = o.closeness != 0 || o.node_betweenness != 0 || o.link_betweenness != 0;
  const bool dependencies = o.node_betweenness != 0 || o.link_betweenness != 0;
  w->head.settings = settings;
  w->head.node_count = n;
  // The head keeps 32 bits; a graph past them is refused by the search anyway.
  w->head.link_count = static_cast<int32_t>(std::min<int64_t>(m, std::numeric_limits<int32_t>::max()));
  if (wants_weighted(o.closeness) || wants_weighted(o.node_betweenness)) w->head.colour = maker.make<int32_t>(n);
  if (paths) {
    w->head.distance = maker.make<double>(n);
    // The failure test comes first, so no heap is created once memory has run out.
    if (!maker.failed() && (w->head.heap = IndexedHeap_Create(settings, n)) == nullptr) maker.note_failure();
    int32_t status = kStatusOk;
    if (!maker.failed()) w->queue = Queue_Create(settings, std::max(kMinQueueCapacity, n / 2), &status);
    // The status stays OK when the creation was skipped, since the earlier failure is already on
    // record.
    if (status != kStatusOk) maker.note_failure();
    w->bfs_colour = maker.make<int32_t>(n);
  }
  if (dependencies) {
    w->path_counts = maker.make<double>(n);
    w->dependencies = maker.make<double>(n);
    int32_t status = kStatusOk;
    if (!maker.failed()) w->stack = Stack_Create(settings, n, &status);
    if (status != kStatusOk) maker.note_failure();
    w->predecessor_counts = maker.make<int32_t>(n);
    // Widened before adding, because n + 1 would overflow int32 at the largest node count.
    w->predecessor_offsets = maker.make<int32_t>(int64_t{n} + 1);
    // Two entries per link, so 3 links take 6. The product is 64-bit, as twice the largest link
    // count does not fit in int32.
    w->predecessor_entries = maker.make<int32_t>(2 * m);
  }
  if (paths) w->tree_predecessors = maker.make<int32_t>(n);
  if (o.clustering != 0) w->neighbour_mark = maker.make<int32_t>(n);
  if (o.link_betweenness != 0)
    for (auto& array : w->link_work) array = maker.make<int32_t>(n);
}

void free_array(HostPool* pool, void* array) {
  if (array != nullptr) host_pool_free(pool, array);
}

// Also serves a workspace left half made, since arrays never obtained are still null and
// free_array skips them. The record goes last because every pointer is read from it.
void free_brandes_work(HostPool* pool, GraphCentrBrandesWork* w) {
  if (w == nullptr) return;
  IndexedHeap_Destroy(w->head.heap);
  Queue_Destroy(w->queue);
  Stack_Destroy(w->stack);
  for (void* array : {static_cast<void*>(w->head.colour), static_cast<void*>(w->head.distance),
                      static_cast<void*>(w->bfs_colour), static_cast<void*>(w->path_counts),
                      static_cast<void*>(w->dependencies), static_cast<void*>(w->predecessor_counts),
                      static_cast<void*>(w->predecessor_offsets), static_cast<void*>(w->predecessor_entries),
                      static_cast<void*>(w->tree_predecessors), static_cast<void*>(w->neighbour_mark)})
    free_array(pool, array);
  for (int32_t* array : w->link_work) free_array(pool, array);
  // The blocks are freed before the table that holds their addresses; link_block_count must match
  // the number of entries in that table.
  if (w->link_blocks != nullptr) {
    for (int32_t i = 0; i < w->link_block_count; ++i) free_array(pool, w->link_blocks[i]);
    host_pool_free(pool, w->link_blocks);
  }
  host_pool_free(pool, w);
}

// The double array of a code from 1100 to 1122.
double* array_for_code(GraphCentrState* s, int32_t code) {
  // The position in this table is the code less 1100, so 1116 picks entry 16, page_rank[0]. The
  // order follows the codes and not the record, where influence comes before page rank. The index
  // is not checked here: callers keep to 1100 to 1122.
  double* const by_code[] = {
      s->eigenvector[0],      s->eigenvector[1],      s->closeness[0],        s->closeness[1],
      s->closeness_in_sum[0], s->closeness_in_sum[1], s->closeness_out_sum[0], s->closeness_out_sum[1],
      s->node_betweenness[0], s->node_betweenness[1], s->link_betweenness[0], s->link_betweenness[1],
      s->hub[0],              s->hub[1],              s->authority[0],        s->authority[1],
      s->page_rank[0],        s->page_rank[1],        s->influence_first[0],  s->influence_first[1],
      s->influence_second[0], s->influence_second[1], s->clustering,
  };
  return by_code[code - 1100];
}

}  // namespace

GraphCentrState* GraphCentr_CreateStateByCounts(int32_t node_count, int64_t link_count, int32_t with_work,
                                                const GraphCentrOptions* options, int32_t* status) {
  // The counts are checked before anything is allocated. Links are limited to the int32 range
  // although the parameter is 64-bit.
  if (options == nullptr || options->settings == nullptr || node_count < 0 || link_count < 0 ||
      link_count > std::numeric_limits<int32_t>::max()) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  GraphExtSettings* settings = options->settings;
  HostPool* pool = settings->pool;
  auto* state = static_cast<GraphCentrState*>(host_pool_alloc(pool, sizeof(GraphCentrState), true));
  if (state == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  state->settings = settings;
  state->status = kNotRun;

  ArrayMaker maker(pool);
  make_result_arrays(maker, *options, node_count, link_count, state);
  // Skipped when a result array already failed; the state's work pointer is then null, as it is
  // when no workspace was asked for.
  if (with_work != 0 && !maker.failed()) {
    state->work = static_cast<GraphCentrBrandesWork*>(host_pool_alloc(pool, sizeof(GraphCentrBrandesWork), true));
    if (state->work == nullptr)
      maker.note_failure();
    else
      make_brandes_work(maker, *options, node_count, link_count, state->work);
  }
  if (maker.failed()) {
    *status = kStatusOutOfMemory;
    // The partial state is returned along with the error, so the caller must still pass it to
    // GraphCentr_FreeState or its arrays are lost.
    return state;
  }
  // Comes last, so no threads are created for a state that lacks memory. The state is returned
  // whatever status the creation gives; with fewer than 1 thread the pointer stays null.
  if (options->threads >= 1) state->threads = ThreadSet_Create(settings, options->threads, status);
  return state;
}

GraphCentrState* GraphCentr_CreateState(const Graph* graph, int32_t with_work, const GraphCentrOptions* options,
                                        int32_t* status) {
  if (graph == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  return GraphCentr_CreateStateByCounts(Graph_NodeCount(graph), Graph_LinkCount(graph), with_work, options, status);
}

GraphCentrState* GraphCentr_CreateStateForGroups(const GraphLinkTable* links, int32_t with_work,
                                                 const GraphCentrOptions* options, int32_t* status) {
  if (links == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  return GraphCentr_CreateStateByCounts(links->node_count, links->link_count, with_work, options, status);
}

int32_t GraphCentr_FreeState(GraphCentrState* state) {
  if (state == nullptr) return 0;
  // Read first, because the state that leads to the pool is itself freed at the end. The settings
  // and their pool must therefore outlive the state.
  HostPool* pool = state->settings->pool;
  ThreadSet_Destroy(state->threads);
  state->threads = nullptr;
  // Covers the 23 double arrays by their codes. The int32 arrays have no code in this range and
  // are listed below, so a new array must be added to one of the two or it leaks.
  for (int32_t code = 1100; code <= 1122; ++code) free_array(pool, array_for_code(state, code));
  for (void* array : {static_cast<void*>(state->out_degree), static_cast<void*>(state->in_degree),
                      static_cast<void*>(state->unreached_as_target[0]),
                      static_cast<void*>(state->unreached_as_target[1]),
                      static_cast<void*>(state->unreached_as_source[0]),
                      static_cast<void*>(state->unreached_as_source[1])})
    free_array(pool, array);
  free_brandes_work(pool, state->work);
  host_pool_free(pool, state);
  return 0;
}

int32_t GraphCentr_GetIntResult(const GraphCentrState* state, int32_t code, int32_t* value) {
  if (state == nullptr || value == nullptr || code != 500) return kStatusBadArgument;
  *value = state->status;
  return 0;
}

int32_t GraphCentr_GetTimeResult(const GraphCentrState* state, int32_t code, double* value) {
  if (state == nullptr || value == nullptr) return kStatusBadArgument;
  if (code == 700) {
    *value = state->cpu_seconds;
    return 0;
  }
  if (code == 701) {
    *value = state->elapsed_seconds;
    return 0;
  }
  return kStatusBadArgument;
}

int32_t* GraphCentr_GetIntArray(GraphCentrState* state, int32_t code, int32_t* status) {
  if (state == nullptr || (code != 920 && code != 921)) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = 0;
  // Null with status 0 means that this degree was not asked for, which is not an error.
  return code == 920 ? state->in_degree : state->out_degree;
}

double* GraphCentr_GetArray(GraphCentrState* state, int32_t code, int32_t* status) {
  if (state == nullptr || code < 1100 || code > 1122) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = 0;
  // As with the degrees, null with status 0 marks a measure or weighting that has no array.
  return array_for_code(state, code);
}
