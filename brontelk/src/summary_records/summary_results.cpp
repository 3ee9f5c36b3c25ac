/*
 * Builds, reads and frees the record that holds the figures of a summary run. Creation takes a
 * zero-filled record from the settings' pool, then a stopwatch if there is a timer service, then
 * the group entries, per-node arrays and thread set that the arguments call for. A failure part
 * way leaves the later pointers null, which lets the free routine handle a half-built record too.
 * The getters copy single values out by code or return addresses that are valid until the record
 * is freed.
 */
#include "brontelk/src/summary_records/summary_results.h"

#include <algorithm>
#include <cstring>

#include "brontelk/src/summary_records/summary_options.h"
#include "core/threads/stopwatch.h"
#include "core/threads/thread_set.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kStatusCode = 500;
constexpr int32_t kGroupCountCode = 506;
constexpr int32_t kCpuSecondsCode = 700;
constexpr int32_t kElapsedSecondsCode = 701;

// Selector 3 passes both tests, while 0 passes neither.
bool asks_weighted(int32_t selector) { return selector == 1 || selector == 3; }
bool asks_unweighted(int32_t selector) { return selector == 2 || selector == 3; }

// At least one element, so a record for 0 nodes never asks the pool for 0 bytes.
template <typename T>
bool take_array(HostPool* pool, int32_t count, T** array) {
  const std::size_t elements = static_cast<std::size_t>(std::max<int32_t>(count, 1));
  *array = static_cast<T*>(host_pool_alloc(pool, elements * sizeof(T), true));
  return *array != nullptr;
}

// Stops at the first refusal; arrays already taken stay in the record for
// GraphSummary_FreeResults. With options 160 and 163 on and 162 at 3, a directed graph gets seven
// arrays and an undirected one five.
bool take_node_arrays(GraphSummaryResults* results, bool directed, int32_t n, const GraphSummaryOptions* options) {
  HostPool* pool = results->settings->pool;
  GraphSummaryNodeArrays& arrays = results->node_arrays;
  if (options->per_node_results != 0) {
    if (!take_array(pool, n, &arrays.link_weight_sums)) return false;
    if (asks_weighted(options->path_statistics)) {
      if (!take_array(pool, n, &arrays.eccentricity_weighted)) return false;
      // On an undirected graph the incoming array stays null, and that does not count as a
      // failure.
      if (directed && !take_array(pool, n, &arrays.in_eccentricity_weighted)) return false;
    }
    if (asks_unweighted(options->path_statistics)) {
      if (!take_array(pool, n, &arrays.eccentricity_unweighted)) return false;
      if (directed && !take_array(pool, n, &arrays.in_eccentricity_unweighted)) return false;
    }
  }
  if (options->approx_diameter != 0) {
    if (!take_array(pool, n, &arrays.approx_distances)) return false;
    if (!take_array(pool, n, &arrays.approx_visited)) return false;
  }
  return true;
}

int32_t fill_results(GraphSummaryResults* results, bool directed, int32_t n, int32_t groups,
                     const GraphSummaryOptions* options) {
  // The test for 0 is needed because take_array would hand out one element even for a count of 0,
  // and the pointer has to stay null without groups.
  if (groups != 0 && !take_array(results->settings->pool, groups, &results->group_entries))
    return kStatusOutOfMemory;
  if (!take_node_arrays(results, directed, n, options)) return kStatusOutOfMemory;
  int32_t status = kStatusOk;
  // With fewer than 1 thread the set stays null and the status stays OK.
  if (options->threads >= 1) results->threads = ThreadSet_Create(results->settings, options->threads, &status);
  return status;
}

// Takes the pointer by reference so that the record's own field is cleared along with the block.
template <typename T>
void free_array(HostPool* pool, T*& array) {
  if (array == nullptr) return;
  host_pool_free(pool, array);
  array = nullptr;
}

}  // namespace

GraphSummaryResults* GraphSummary_CreateResults(GraphExtSettings* settings, int32_t directed, int32_t node_count,
                                                int32_t group_count, const GraphSummaryOptions* options,
                                                int32_t* status) {
  // Checked before anything is allocated, so bad arguments leave nothing to free.
  if (options == nullptr || settings == nullptr || node_count < 0 || group_count < 0) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  auto* results = static_cast<GraphSummaryResults*>(host_pool_alloc(settings->pool, sizeof(GraphSummaryResults), true));
  if (results == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  // Set before the other pieces, because their allocation and the later free reach the pool
  // through it.
  results->settings = settings;
  results->group_count = group_count;
  results->status = 0;
  if (settings->timer_service != nullptr) {
    results->stopwatch = Stopwatch_Create(settings, status);
    if (results->stopwatch == nullptr && *status == kStatusOk) *status = kStatusOutOfMemory;
    if (*status == kStatusOk) *status = Stopwatch_Start(results->stopwatch);
    // Returns the record rather than null, so that the caller can free it together with any
    // stopwatch it has.
    if (*status != kStatusOk) return results;
  }
  *status = fill_results(results, directed != 0, node_count, group_count, options);
  if (results->stopwatch != nullptr) {
    // The creation is part of the run's time.
    results->cpu_seconds += Stopwatch_CpuSeconds(results->stopwatch);
    results->elapsed_seconds += Stopwatch_RealSeconds(results->stopwatch);
  }
  return results;
}

// The settings must still be alive here, since the pool is reached through them.
int32_t GraphSummary_FreeResults(GraphSummaryResults* results) {
  if (results == nullptr || results->settings == nullptr) return kStatusBadArgument;
  HostPool* pool = results->settings->pool;
  if (results->threads != nullptr) ThreadSet_Destroy(results->threads);
  results->threads = nullptr;
  Stopwatch_Free(results->stopwatch);
  results->stopwatch = nullptr;
  free_array(pool, results->group_entries);
  GraphSummaryNodeArrays& arrays = results->node_arrays;
  free_array(pool, arrays.link_weight_sums);
  free_array(pool, arrays.eccentricity_weighted);
  free_array(pool, arrays.eccentricity_unweighted);
  free_array(pool, arrays.in_eccentricity_weighted);
  free_array(pool, arrays.in_eccentricity_unweighted);
  free_array(pool, arrays.approx_distances);
  free_array(pool, arrays.approx_visited);
  // The record goes last because the calls above read their pointers from it.
  host_pool_free(pool, results);
  return kStatusOk;
}

// An unknown code leaves *value as it was.
int32_t GraphSummary_GetIntResult(const GraphSummaryResults* results, int32_t code, int32_t* value) {
  if (results == nullptr || value == nullptr) return kStatusBadArgument;
  switch (code) {
    case kStatusCode:
      *value = results->status;
      return kStatusOk;
    case kGroupCountCode:
      *value = results->group_count;
      return kStatusOk;
    default:
      return kStatusBadArgument;
  }
}

int32_t GraphSummary_GetTimeResult(const GraphSummaryResults* results, int32_t code, void* value) {
  if (results == nullptr || value == nullptr) return kStatusBadArgument;
  const double* figure = nullptr;
  switch (code) {
    case kCpuSecondsCode: figure = &results->cpu_seconds; break;
    case kElapsedSecondsCode: figure = &results->elapsed_seconds; break;
    default: return kStatusBadArgument;
  }
  // Copies the 8 bytes unchanged, so the target needs room for 8 bytes but no particular type or
  // alignment. A figure of 1.5 seconds arrives as 0x3FF8000000000000.
  std::memcpy(value, figure, sizeof(*figure));
  return kStatusOk;
}

// The counts are part of the record itself, so this address is non-null for every non-null record.
GraphSummaryCounts* GraphSummary_GetCounts(GraphSummaryResults* results) {
  return results == nullptr ? nullptr : &results->counts;
}

// Also null when the record was created for 0 groups.
GraphSummaryCounts* GraphSummary_GetGroupEntries(GraphSummaryResults* results) {
  return results == nullptr ? nullptr : results->group_entries;
}

GraphSummaryNodeArrays* GraphSummary_GetNodeArrays(GraphSummaryResults* results) {
  return results == nullptr ? nullptr : &results->node_arrays;
}
