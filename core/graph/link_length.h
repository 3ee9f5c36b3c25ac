// The length of a link in the path searches: link attribute 60, or 61
// falling back to 60, read as GraphLink_Weight and GraphLink_Weight2 read
// them, with a missing value counting 1.0. The slot is found once per search.
#pragma once

#include <cstdint>

#include "core/containers/attr_offset.h"
#include "core/graph/graph.h"
#include "core/util/missing_value.h"

class LinkLength {
 public:
  LinkLength(const Graph* graph, bool second_weight) : fallback_(graph->default_link_value) {
    const int64_t first = AttrLayout_SlotOffset(graph->link_layout, kLinkAttrWeight, sizeof(double));
    const int64_t second = AttrLayout_SlotOffset(graph->link_layout, kLinkAttrWeight2, sizeof(double));
    offset_ = second_weight && second != kNoAttrOffset ? second : first;
  }

  double operator()(const GraphLink* link) const {
    const double value =
        offset_ != kNoAttrOffset && link->row != nullptr ? Attr_Read<double>(link->row, offset_) : fallback_;
    return IsMissingValue(value) ? 1.0 : value;
  }

 private:
  int64_t offset_;
  double fallback_;  // the graph's default for links without a slot
};
