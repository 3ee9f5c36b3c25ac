#include "brontelk/src/path_stats/path_stats_tally.h"

#include <algorithm>
#include <limits>

#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/util/missing_value.h"

bool PathWeighting_Asked(int32_t selector, PathWeighting weighting) {
  return weighting == PathWeighting::weighted ? (selector == 1 || selector == 3) : (selector == 2 || selector == 3);
}

double* PathWeighting_Eccentricity(GraphSummaryNodeArrays* arrays, PathWeighting weighting) {
  return weighting == PathWeighting::weighted ? arrays->eccentricity_weighted : arrays->eccentricity_unweighted;
}

double* PathWeighting_InEccentricity(GraphSummaryNodeArrays* arrays, PathWeighting weighting) {
  return weighting == PathWeighting::weighted ? arrays->in_eccentricity_weighted
                                              : arrays->in_eccentricity_unweighted;
}

double PathStats_ScanSource(const double* dist, int32_t n, int32_t source, bool exclude_self, PathTally* tally,
                            double* eccentricity, double* in_eccentricity) {
  double largest = 0.0;
  double sum = 0.0;
  int64_t pairs = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (exclude_self && j == source) continue;
    const double d = dist[j];
    if (in_eccentricity != nullptr && d > in_eccentricity[j]) in_eccentricity[j] = d;
    if (d < kInfiniteDistance) {
      ++pairs;
      sum += d;
    }
    if (d > largest) largest = d;
  }
  tally->pairs += pairs;
  if (largest > tally->diameter) tally->diameter = largest;
  if (eccentricity != nullptr) eccentricity[source] = largest;
  return sum;
}

double PathTally_Average(const PathTally& tally) {
  if (tally.diameter >= kInfiniteDistance) return kInfiniteDistance;
  return tally.pairs == 0 ? 0.0 : tally.path_sum / static_cast<double>(tally.pairs);
}

void PathTally_Store(const PathTally& tally, PathWeighting weighting, bool finished, GraphSummaryCounts* counts) {
  const double average = finished ? PathTally_Average(tally) : tally.path_sum;
  counts->finite_pairs =
      static_cast<int32_t>(std::min<int64_t>(tally.pairs, std::numeric_limits<int32_t>::max()));
  if (weighting == PathWeighting::weighted) {
    counts->diameter_weighted = tally.diameter;
    counts->average_path_weighted = average;
  } else {
    counts->diameter_unweighted = tally.diameter;
    counts->average_path_unweighted = average;
  }
}

namespace {
void mark(double* value) {
  if (*value >= kInfiniteDistance) *value = MissingValue();
}
}  // namespace

void PathStats_MarkMissing(GraphSummaryCounts* counts, PathWeighting weighting, double* eccentricity,
                           double* in_eccentricity, int32_t n) {
  for (int32_t j = 0; j < n; ++j) {
    if (eccentricity != nullptr) mark(&eccentricity[j]);
    if (in_eccentricity != nullptr) mark(&in_eccentricity[j]);
  }
  if (weighting == PathWeighting::weighted) {
    mark(&counts->diameter_weighted);
    mark(&counts->average_path_weighted);
  } else {
    mark(&counts->diameter_unweighted);
    mark(&counts->average_path_unweighted);
  }
}
