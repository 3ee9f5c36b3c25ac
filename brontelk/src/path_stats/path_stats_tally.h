// What the all-source shortest-path statistics keep per weighting while they
// run, the scan of one source's distances into it, and how the figures land
// in the counts block.
#pragma once

#include <cstdint>

struct GraphSummaryCounts;
struct GraphSummaryNodeArrays;

enum class PathWeighting : int32_t { weighted = 0, unweighted = 1 };
constexpr int32_t kPathWeightings = 2;

// Whether option 162 asks for the weighting.
bool PathWeighting_Asked(int32_t selector, PathWeighting weighting);

// Figures of one weighting. The pair count is 64-bit: past about 46,000
// connected nodes the ordered pairs no longer fit the counts block's field.
struct PathTally {
  int64_t pairs;
  double diameter;
  double path_sum;
};

// The per-node arrays of one weighting in a results record; null when absent.
double* PathWeighting_Eccentricity(GraphSummaryNodeArrays* arrays, PathWeighting weighting);
double* PathWeighting_InEccentricity(GraphSummaryNodeArrays* arrays, PathWeighting weighting);

// Scan of the distances from source s: every node j (s itself left out when
// exclude_self) raises in_eccentricity[j] to dist[j] when that array is
// given; finite distances count a pair and add to the source's sum; the
// largest distance, infinite ones included, is the source's eccentricity,
// which raises the diameter and is stored when the array is given. Gives the
// source's distance sum, which callers add up in source order so that the
// total does not depend on how sources were shared among threads.
double PathStats_ScanSource(const double* dist, int32_t n, int32_t source, bool exclude_self, PathTally* tally,
                            double* eccentricity, double* in_eccentricity);

// The average path length of a finished tally: infinite when the diameter is,
// else the path sum over the pair count (0 without pairs).
double PathTally_Average(const PathTally& tally);

// Writes diameter, pair count (saturated at 2^31 - 1) and, per the flag, the
// average or the raw path sum (an interrupted run leaves the sum) into counts.
void PathTally_Store(const PathTally& tally, PathWeighting weighting, bool finished, GraphSummaryCounts* counts);

// Infinite figures of one weighting become the missing value: diameter,
// average and every per-node value in the given arrays of n entries.
void PathStats_MarkMissing(GraphSummaryCounts* counts, PathWeighting weighting, double* eccentricity,
                           double* in_eccentricity, int32_t n);
