// Two graphs compared field for field as a host sees them: counts,
// capacities, defaults, build options, layouts, every node (with its
// adjacency capacity, entries and the unused slots) and every link in list
// order, rows byte for byte. Links are told apart by their list position, as
// pointers differ between two builds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/containers/attr_layout.h"
#include "core/containers/list.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"

namespace graph_equality_detail {

// A null row gives an empty vector, so two null rows match and a null row differs from one that
// holds bytes. The copy also lets a failed check print both contents.
inline std::vector<uint8_t> bytes(const void* row, int64_t size) {
  if (row == nullptr) return {};
  const auto* p = static_cast<const uint8_t*>(row);
  return std::vector<uint8_t>(p, p + size);
}

// Puts a layout in one string, so a single comparison covers its sizes and offsets. With highest
// id 2, row size 16, id 0 at 0, id 1 absent and id 2 at 8, the text is "2/16: 0@0 2@8". Without an
// offsets array only the part up to the colon remains.
inline std::string layout_of(const AttrLayout* layout) {
  std::string out = std::to_string(layout->highest_id) + "/" + std::to_string(layout->row_size) + ":";
  for (int32_t id = 0; id <= layout->highest_id && layout->offsets != nullptr; ++id) {
    const AttrEntry& e = layout->offsets[id];
    if (e.offset != kAttrAbsent) out += " " + std::to_string(id) + "@" + std::to_string(e.offset);
  }
  return out;
}

// Numbers the links from 0 in list order, which gives links of separately built graphs a common
// name.
inline std::map<const GraphLink*, int64_t> positions(const Graph* graph) {
  std::map<const GraphLink*, int64_t> out;
  int64_t k = 0;
  for (ListNode* e = List_Next(graph->links); e != nullptr; e = List_Next(e)) out[static_cast<GraphLink*>(e->data)] = k++;
  return out;
}

}  // namespace graph_equality_detail

inline void ExpectSameGraph(const Graph* expected, const Graph* actual) {
  using namespace graph_equality_detail;
  // These checks return from this function only; the caller carries on unless it looks for a fatal
  // failure itself.
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(actual, nullptr);
  // A mismatch here is reported without stopping, so the loops below must bound themselves by both
  // graphs.
  EXPECT_EQ(actual->node_count, expected->node_count);
  EXPECT_EQ(actual->link_count, expected->link_count);
  EXPECT_EQ(actual->next_link_serial, expected->next_link_serial);
  EXPECT_EQ(actual->node_capacity, expected->node_capacity);
  EXPECT_EQ(actual->link_capacity, expected->link_capacity);
  EXPECT_EQ(actual->links->count, expected->links->count);
  EXPECT_EQ(actual->settings, expected->settings);
  EXPECT_EQ(actual->node_key_map, expected->node_key_map);
  // Compared as bytes because == would fail on two identical NaNs and pass 0.0 against -0.0.
  for (double Graph::*d : {&Graph::default_link_value, &Graph::default_link62, &Graph::default_link63,
                           &Graph::default_link70, &Graph::default_node_value})
    EXPECT_EQ(bytes(&(actual->*d), 8), bytes(&(expected->*d), 8));
  // Runs from node_capacity to the end of the struct, leaving out 8 bytes; this holds only while
  // node_capacity lies at offset 8.
  EXPECT_EQ(bytes(&actual->build_options->node_capacity, sizeof(GraphBuildOptions) - 8),
            bytes(&expected->build_options->node_capacity, sizeof(GraphBuildOptions) - 8));
  EXPECT_EQ(layout_of(actual->graph_layout), layout_of(expected->graph_layout));
  EXPECT_EQ(layout_of(actual->node_layout), layout_of(expected->node_layout));
  EXPECT_EQ(layout_of(actual->link_layout), layout_of(expected->link_layout));
  // Each side uses its own layout's row size, so differing sizes show up as vectors of unequal
  // length.
  EXPECT_EQ(bytes(actual->graph_row, actual->graph_layout->row_size),
            bytes(expected->graph_row, expected->graph_layout->row_size));
  // Unused entries of the nodes array are null in both.
  for (int64_t i = expected->node_count; i < expected->node_capacity && i < actual->node_capacity; ++i) {
    EXPECT_EQ(actual->nodes[i], nullptr) << "nodes array entry " << i;
  }

  const auto expected_at = positions(expected);
  const auto actual_at = positions(actual);
  // The maps iterate in pointer order, so they are turned round into arrays indexed by list
  // position.
  std::vector<const GraphLink*> expected_links(expected_at.size()), actual_links(actual_at.size());
  for (const auto& [link, k] : expected_at) expected_links[k] = link;
  for (const auto& [link, k] : actual_at) actual_links[k] = link;
  // Fatal, because the loop below indexes both arrays by the expected length.
  ASSERT_EQ(actual_links.size(), expected_links.size());
  for (size_t k = 0; k < expected_links.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "link " << k);
    EXPECT_EQ(actual_links[k]->from->index, expected_links[k]->from->index);
    EXPECT_EQ(actual_links[k]->to->index, expected_links[k]->to->index);
    EXPECT_EQ(bytes(actual_links[k]->row, actual->link_layout->row_size),
              bytes(expected_links[k]->row, expected->link_layout->row_size));
  }
  for (int32_t v = 0; v < expected->node_count && v < actual->node_count; ++v) {
    SCOPED_TRACE(testing::Message() << "node " << v);
    const GraphNode* e = expected->nodes[v];
    const GraphNode* a = actual->nodes[v];
    EXPECT_EQ(a->index, e->index);
    EXPECT_EQ(a->link_count, e->link_count);
    EXPECT_EQ(a->adjacency_capacity, e->adjacency_capacity);
    EXPECT_EQ(a->adjacency == nullptr, e->adjacency == nullptr);
    EXPECT_EQ(bytes(a->row, actual->node_layout->row_size), bytes(e->row, expected->node_layout->row_size));
    // Slots can be walked side by side only when both counts agree; a difference has already been
    // reported above.
    if (a->link_count != e->link_count || a->adjacency_capacity != e->adjacency_capacity || a->adjacency == nullptr)
      continue;
    // With 3 links and capacity 4, slots 0 to 2 are compared and slot 3 must be null.
    for (int32_t i = 0; i < e->adjacency_capacity; ++i) {
      if (i >= e->link_count) {
        EXPECT_EQ(a->adjacency[i], nullptr) << "unused slot " << i;
        continue;
      }
      // The order of entries counts, not just the set. A link missing from its graph's list makes
      // at() throw.
      EXPECT_EQ(actual_at.at(a->adjacency[i]), expected_at.at(e->adjacency[i])) << "entry " << i;
    }
  }
}
