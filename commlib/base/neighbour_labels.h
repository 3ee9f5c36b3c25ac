// The distinct labels around one node with the summed weight of the entries
// that carry each, gathered into a worker's scratch arrays (room for the
// longest neighbour list).
#pragma once

#include <cmath>
#include <cstdint>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/label_slots.h"

// Up to this many entries a search through the labels found so far is
// quicker than the slot table.
constexpr int32_t kLabelSearchLimit = 16;

// In the order of first appearance in the record, the weights summed in
// record order. The number of distinct labels; with `magnitudes`, also the
// sum of the entries' weight magnitudes, taken in the same walk.
inline int32_t gatherLabelsByAppearance(const AdjacencyRecord& record, const int32_t* labels, int32_t* label_of,
                                        double* weight_of, LabelSlotTable* slots, double* magnitudes = nullptr) {
  const bool search = record.count <= kLabelSearchLimit;
  if (!search) LabelSlots_NextNode(slots);
  int32_t k = 0;
  double magnitude_sum = 0.0;
  for (int32_t e = 0; e < record.count; ++e) {
    magnitude_sum += std::fabs(record.weights[e]);
    const int32_t label = labels[record.neighbours[e]];
    int32_t j = 0;
    if (search) {
      while (j < k && label_of[j] != label) ++j;
    } else {
      j = LabelSlots_Find(slots, label_of, label, k);
      if (j < 0) j = k;
    }
    if (j < k) {
      weight_of[j] += record.weights[e];
    } else {
      label_of[k] = label;
      weight_of[k] = record.weights[e];
      ++k;
    }
  }
  if (magnitudes != nullptr) *magnitudes = magnitude_sum;
  return k;
}
