#include "brontelk/src/summary/summary_approx_diameter.h"

#include <algorithm>
#include <cmath>

#include "brontelk/src/path_stats/path_stats_search.h"
#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_access.h"
#include "core/util/missing_value.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

// The unvisited node farthest from every sampled source (lowest index on
// ties), or -1 when none is above 0.
int32_t farthest(const double* nearest, const int32_t* visited, int32_t n) {
  int32_t best = -1;
  for (int32_t j = 0; j < n; ++j)
    if (visited[j] == 0 && nearest[j] > 0.0 && (best < 0 || nearest[j] > nearest[best])) best = j;
  return best;
}

// The next source. Nodes that no sample reached are the farthest, the lowest
// first; *unreached_from, below which every node was reached, only grows, so
// that passes on a graph of many components cost what their searches reach.
int32_t next_source(const double* nearest, const int32_t* visited, int32_t n, int32_t* unreached_from) {
  while (*unreached_from < n && nearest[*unreached_from] < kInfiniteDistance) ++*unreached_from;
  return *unreached_from < n ? *unreached_from : farthest(nearest, visited, n);
}

}  // namespace

int32_t Summary_ApproxDiameter(const Graph* graph, PathSearcher* searcher, GraphSummaryResults* results,
                               const GraphSummaryOptions* options, PathWeighting weighting, bool skip_poll) {
  const int32_t n = Graph_NodeCount(graph);
  double* nearest = results->node_arrays.approx_distances;
  int32_t* visited = results->node_arrays.approx_visited;
  if (n > 0 && (nearest == nullptr || visited == nullptr)) return kStatusBadArgument;
  const int32_t samples = std::min<int32_t>(n, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n)))));
  std::fill(nearest, nearest + n, kInfiniteDistance);
  std::fill(visited, visited + n, 0);
  const bool exclude_self = options->exclude_self_pairs != 0;
  double estimate = 0.0;
  int32_t unreached_from = 0;
  int32_t rc = kStatusOk;
  for (int32_t pass = 0, s = 0; samples > 0; ++pass) {
    if (!skip_poll && GraphExtSettings_Interrupted(options->settings)) {
      rc = kStatusInterrupted;
      break;
    }
    visited[s] = 1;
    rc = PathSearcher_Run(searcher, weighting, s);
    if (rc != kStatusOk) break;
    // Unreached nodes keep their distance, and one of them, not the source, makes e infinite.
    const double* dist = searcher->state->dist;
    double e = searcher->reached_count < n ? kInfiniteDistance : 0.0;
    for (int32_t i = 0; i < searcher->reached_count; ++i) {
      const int32_t j = searcher->reached[i];
      nearest[j] = std::min(nearest[j], dist[j]);
      if (!(exclude_self && j == s)) e = std::max(e, dist[j]);
    }
    estimate = std::max(estimate, e);
    s = next_source(nearest, visited, n, &unreached_from);
    if (s < 0 || pass + 1 >= samples) break;
  }
  if (estimate >= kInfiniteDistance) estimate = MissingValue();
  if (weighting == PathWeighting::weighted)
    results->counts.approx_diameter_weighted = estimate;
  else
    results->counts.approx_diameter_unweighted = estimate;
  return rc;
}
