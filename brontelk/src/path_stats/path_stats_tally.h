// What the all-source shortest-path statistics keep per weighting while they
// run, the scan of one source's distances into it, and how the figures land
// in the counts block.
#pragma once

#include <cstdint>

struct GraphSummaryCounts;
struct GraphSummaryNodeArrays;
struct HostPool;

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
  int64_t sources;  // scanned so far
};

// One source's search as the scan reads it.
struct SourceReach {
  int32_t source;
  const double* dist;      // n entries, infinite where the search did not reach
  int32_t* reached;        // the nodes it reached, the source among them; the scan may reorder them
  int32_t reached_count;
};

// The per-node arrays one weighting's scans write; null when absent. The
// in-eccentricities cost what each search reaches: a source raises the
// entries of the nodes it reached and counts itself in reached_by, and a node
// that fewer sources reached than were scanned gets the infinite value once,
// from PathStats_SettleInEccentricity, where the pass ends or stops.
struct PathNodeFigures {
  double* eccentricity;
  double* in_eccentricity;
  int32_t* reached_by;  // n entries, zero at the start of the pass; with in_eccentricity
};

// The weighting's arrays in a results record, with reached-by counts from the
// pool when the record holds the weighting's in-eccentricities; false, and
// no arrays, when the pool has no memory for them. Release gives the counts back.
bool PathNodeFigures_Take(GraphSummaryNodeArrays* arrays, PathWeighting weighting, HostPool* pool, int32_t n,
                          PathNodeFigures* figures);
void PathNodeFigures_Release(HostPool* pool, PathNodeFigures* figures);

// The per-node arrays of one weighting in a results record; null when absent.
double* PathWeighting_Eccentricity(GraphSummaryNodeArrays* arrays, PathWeighting weighting);
double* PathWeighting_InEccentricity(GraphSummaryNodeArrays* arrays, PathWeighting weighting);

// Scan of the distances from the source, as if over every node j in index
// order (the source left out when exclude_self): finite distances count a
// pair and add to the source's sum; the largest distance, infinite ones
// included, is the source's eccentricity, which raises the diameter and is
// stored when the array is given; the in-eccentricities take the reached
// nodes' distances. Costs what the search reached when that is a small share
// of the graph. Gives the source's distance sum, added in index order, which
// callers add up in source order so that the total does not depend on how
// sources were shared among threads.
double PathStats_ScanSource(const SourceReach& reach, int32_t n, bool exclude_self, PathTally* tally,
                            const PathNodeFigures& figures);

// Infinite in-eccentricity for every node that fewer than sources scanned
// sources reached; nothing without the array.
void PathStats_SettleInEccentricity(const PathNodeFigures& figures, int64_t sources, int32_t n);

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
