// The checks analyses run on link and node values before they start: the
// first value that is missing or whose magnitude exceeds the caller's limit
// decides the answer.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/util/missing_value.h"

struct Graph;

constexpr int32_t kWeightCheckPassed = 0;
constexpr int32_t kWeightCheckTooLarge = -3;
constexpr int32_t kWeightCheckMissing = -4;

// The limits callers pass: most checks, and the weighted eigenvector, hub,
// authority and page-rank checks.
constexpr double kWeightLimit = 1.3407807929943e154;
constexpr double kWeightLimitEigen = 1e20;

// Result statuses the callers turn -4 and -3 into.
constexpr int32_t kResultValueMissing = -9;
constexpr int32_t kResultValueTooLarge = -8;

// The one test behind the checks of graphs and of link tables.
inline int32_t WeightCheck_Value(double value, double limit) {
  if (IsMissingValue(value)) return kWeightCheckMissing;
  if (std::fabs(value) > limit) return kWeightCheckTooLarge;
  return kWeightCheckPassed;
}

int32_t Graph_CheckWeights(const Graph* graph, double limit);       // link 60, links-list order
int32_t Graph_CheckWeights2(const Graph* graph, double limit);      // link 61 (else 60)
int32_t Graph_CheckNodeWeights(const Graph* graph, double limit);   // node 52, index order

// 1 when some link's weight (60) is present and below 0 (-0.0 is not), else 0.
int32_t Graph_HasNegativeWeight(const Graph* graph);
