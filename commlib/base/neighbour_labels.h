// The distinct labels around one node with the summed weight of the entries
// that carry each, gathered into a worker's scratch arrays (room for the
// longest neighbour list).
#pragma once

#include <cstdint>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/sort_int_pairs.h"

// In ascending label order: the entries sorted by label, runs of equal
// labels summed in the sorted order. The number of distinct labels.
inline int32_t gatherLabelsSorted(const AdjacencyRecord& record, const int32_t* labels, int32_t* label_of,
                                  double* weight_of) {
  const int32_t t = record.count;
  for (int32_t e = 0; e < t; ++e) {
    label_of[e] = labels[record.neighbours[e]];
    weight_of[e] = record.weights[e];
  }
  return sortAndSumPairs(label_of, weight_of, t);
}

// In the order of first appearance in the record, each label found by a
// search from the first; the weights summed in record order.
inline int32_t gatherLabelsByAppearance(const AdjacencyRecord& record, const int32_t* labels, int32_t* label_of,
                                        double* weight_of) {
  int32_t k = 0;
  for (int32_t e = 0; e < record.count; ++e) {
    const int32_t label = labels[record.neighbours[e]];
    int32_t j = 0;
    while (j < k && label_of[j] != label) ++j;
    if (j < k) {
      weight_of[j] += record.weights[e];
    } else {
      label_of[k] = label;
      weight_of[k] = record.weights[e];
      ++k;
    }
  }
  return k;
}
