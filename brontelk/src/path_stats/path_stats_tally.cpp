/*
 * Turns the distances of one search after another into the figures of a weighting. Each scan adds
 * pairs and raises maxima in a tally and in optional per-node arrays; the settling step then finds
 * the nodes that some source did not reach, and the store step writes the tally into the counts
 * block. Infinity stands for unreachable throughout, until a final pass replaces it by the missing
 * value.
 */
#include "brontelk/src/path_stats/path_stats_tally.h"

#include <algorithm>
#include <limits>

#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/util/missing_value.h"
#include "host/host_kernel.h"

// Selector 1 asks for weighted, 2 for unweighted, 3 for both; any other value asks for neither.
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

// Reached-by counts are needed only to settle in-eccentricities, so without that array nothing is
// allocated and the call succeeds. On failure the figures are emptied, so later steps touch no
// array.
bool PathNodeFigures_Take(GraphSummaryNodeArrays* arrays, PathWeighting weighting, HostPool* pool, int32_t n,
                          PathNodeFigures* figures) {
  *figures = PathNodeFigures{PathWeighting_Eccentricity(arrays, weighting),
                             PathWeighting_InEccentricity(arrays, weighting), nullptr};
  if (figures->in_eccentricity == nullptr) return true;
  figures->reached_by = host_pool_alloc_array<int32_t>(pool, n, true);
  if (figures->reached_by != nullptr) return true;
  *figures = PathNodeFigures{};
  return false;
}

void PathNodeFigures_Release(HostPool* pool, PathNodeFigures* figures) { host_pool_release(pool, figures->reached_by); }

namespace {

// A search that reached fewer than this share of the nodes is scanned over
// its reached nodes, sorted into index order; a larger one over the whole
// distance array, which then costs at most this many times the search.
constexpr int64_t kWholeScanShare = 16;

// An infinite distance raises the largest but adds neither a pair nor to the sum: 0, 2 and
// infinity give 2 pairs, a sum of 2 and an infinite largest.
struct SourceScan {
  double largest = 0.0;
  double sum = 0.0;
  int64_t pairs = 0;

  void take(double d) {
    if (d < kInfiniteDistance) {
      ++pairs;
      sum += d;
    }
    if (d > largest) largest = d;
  }
};

}  // namespace

double PathStats_ScanSource(const SourceReach& reach, int32_t n, bool exclude_self, PathTally* tally,
                            const PathNodeFigures& figures) {
  const int32_t source = reach.source;
  const double* dist = reach.dist;
  const int32_t* reached = reach.reached;
  const int32_t count = reach.reached_count;
  SourceScan scan;
  // With 1000 nodes, 62 reached give 992 and the short scan, 63 give 1008 and the whole array.
  if (int64_t{count} * kWholeScanShare < n) {
    // Floating-point sums depend on the order of addition; index order makes this branch give the
    // same sum as the whole scan.
    std::sort(reach.reached, reach.reached + count);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t j = reached[i];
      if (!(exclude_self && j == source)) scan.take(dist[j]);
    }
    // Some node other than the source was not reached.
    scan.largest = kInfiniteDistance;
  } else {
    for (int32_t j = 0; j < n; ++j)
      if (!(exclude_self && j == source)) scan.take(dist[j]);
  }
  // Unreached nodes are not visited here; their missing increment in reached_by is what reveals
  // them later. If node 7 is reached at distances 3 and 5, its entry ends at 5 and its count rises
  // by 2.
  if (figures.in_eccentricity != nullptr) {
    // The source's own distance is 0, below every entry: leaving it out changes nothing.
    for (int32_t i = 0; i < count; ++i) {
      const int32_t j = reached[i];
      if (dist[j] > figures.in_eccentricity[j]) figures.in_eccentricity[j] = dist[j];
      ++figures.reached_by[j];
    }
  }
  tally->pairs += scan.pairs;
  tally->sources += 1;
  if (scan.largest > tally->diameter) tally->diameter = scan.largest;
  if (figures.eccentricity != nullptr) figures.eccentricity[source] = scan.largest;
  return scan.sum;
}

void PathStats_SettleInEccentricity(const PathNodeFigures& figures, int64_t sources, int32_t n) {
  if (figures.in_eccentricity == nullptr) return;
  // With 5 sources scanned, a node counted 4 times was out of reach of one of them and becomes
  // infinite. The count must be that of the scanned sources, not n, or a stopped run would make
  // every node infinite.
  for (int32_t j = 0; j < n; ++j)
    if (figures.reached_by[j] < sources) figures.in_eccentricity[j] = kInfiniteDistance;
}

// One unreachable pair makes the average infinite, even when other pairs are finite. A sum of 12
// over 6 pairs gives 2; the test for 0 pairs avoids a division by zero.
double PathTally_Average(const PathTally& tally) {
  if (tally.diameter >= kInfiniteDistance) return kInfiniteDistance;
  return tally.pairs == 0 ? 0.0 : tally.path_sum / static_cast<double>(tally.pairs);
}

void PathTally_Store(const PathTally& tally, PathWeighting weighting, bool finished, GraphSummaryCounts* counts) {
  const double average = finished ? PathTally_Average(tally) : tally.path_sum;
  // Clamped before narrowing: 50,000 mutually connected nodes without self pairs have
  // 2,499,950,000 pairs, stored as 2,147,483,647. The field is common to both weightings, so the
  // one stored last stands.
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

// Either array may be null and is then skipped; the counts are marked regardless. Only this
// weighting's fields change, so call it once for each weighting asked for.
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
