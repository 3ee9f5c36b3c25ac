// The labels around a node gathered by first appearance, through a search
// on short lists and through the worker's slot table on long ones: both give
// the labels in the order they first appear and each label's weights summed
// in record order, across nodes and across a wrap of the slot stamps.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "commlib/base/neighbour_labels.h"

namespace {

struct Gathered {
  std::vector<int32_t> labels;
  std::vector<double> weights;
  bool operator==(const Gathered& other) const { return labels == other.labels && weights == other.weights; }
};

// What the gather must give, by a plain search.
Gathered expected_of(const std::vector<int32_t>& entry_labels, const std::vector<double>& weights) {
  Gathered out;
  for (size_t e = 0; e < entry_labels.size(); ++e) {
    size_t j = 0;
    while (j < out.labels.size() && out.labels[j] != entry_labels[e]) ++j;
    if (j == out.labels.size()) {
      out.labels.push_back(entry_labels[e]);
      out.weights.push_back(0.0);
    }
    out.weights[j] += weights[e];
  }
  return out;
}

class NeighbourLabels : public ::testing::Test {
 protected:
  static constexpr int32_t kLongest = 300;
  void SetUp() override {
    const int64_t capacity = LabelSlots_Capacity(kLongest);
    slots.assign(static_cast<size_t>(capacity), LabelSlot{0, 0});
    LabelSlots_Init(&table, slots.data(), capacity);
  }

  // Node 0 with neighbours 1..t, neighbour e carrying entry_labels[e - 1].
  Gathered gather(const std::vector<int32_t>& entry_labels, const std::vector<double>& weights) {
    labels.assign(entry_labels.size() + 1, -1);
    std::vector<int32_t> neighbours;
    for (size_t e = 0; e < entry_labels.size(); ++e) {
      labels[e + 1] = entry_labels[e];
      neighbours.push_back(static_cast<int32_t>(e + 1));
    }
    const AdjacencyRecord record{0, static_cast<int32_t>(neighbours.size()), neighbours.data(), weights.data()};
    const int32_t k = gatherLabelsByAppearance(record, labels.data(), label_of.data(), weight_of.data(), &table);
    return {std::vector<int32_t>(label_of.begin(), label_of.begin() + k),
            std::vector<double>(weight_of.begin(), weight_of.begin() + k)};
  }

  std::vector<LabelSlot> slots;
  LabelSlotTable table{};
  // A worker's scratch, holding the last node's labels as the next one starts.
  std::vector<int32_t> label_of = std::vector<int32_t>(kLongest);
  std::vector<double> weight_of = std::vector<double>(kLongest);
  std::vector<int32_t> labels;
};

TEST_F(NeighbourLabels, FirstAppearanceWithSummedWeights) {
  struct Case {
    const char* what;
    std::vector<int32_t> entry_labels;
  };
  std::vector<int32_t> long_repeats, colliding, all_distinct;
  for (int32_t e = 0; e < 200; ++e) long_repeats.push_back((e * 37) % 23 + 1000);
  // Labels a multiple of the capacity apart share the low bits the hash mixes.
  for (int32_t e = 0; e < 150; ++e) colliding.push_back((e % 50) * 1024);
  for (int32_t e = 0; e < kLongest; ++e) all_distinct.push_back(kLongest - e);
  const Case cases[] = {
      {"short, searched", {5, 3, 5, 9, 3, 5}},
      {"one longer than a search", std::vector<int32_t>(17, 4)},
      {"long with repeats", long_repeats},
      {"labels that collide", colliding},
      {"every label distinct", all_distinct},
  };
  for (const Case& c : cases) {
    std::vector<double> weights;
    for (size_t e = 0; e < c.entry_labels.size(); ++e) weights.push_back(0.5 + static_cast<double>(e % 7) / 8);
    // Twice: the second node must not see the first one's slots.
    EXPECT_EQ(gather(c.entry_labels, weights), expected_of(c.entry_labels, weights)) << c.what;
    EXPECT_EQ(gather(c.entry_labels, weights), expected_of(c.entry_labels, weights)) << c.what << ", again";
  }
}

// After a wrap no slot may still carry the stamp of a node long gone: only
// the current node's labels are marked as its own.
TEST_F(NeighbourLabels, ANodeAfterTheStampsWrap) {
  std::vector<int32_t> first, around;
  for (int32_t e = 0; e < 40; ++e) first.push_back(e % 10 + 100);
  for (int32_t e = 0; e < 40; ++e) around.push_back(e % 10 + 5);
  const std::vector<double> weights(40, 1.0);
  EXPECT_EQ(gather(first, weights), expected_of(first, weights));
  EXPECT_EQ(table.stamp, 1u);
  table.stamp = std::numeric_limits<uint32_t>::max() - 1;
  EXPECT_EQ(gather(around, weights), expected_of(around, weights));
  EXPECT_EQ(table.stamp, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(gather(around, weights), expected_of(around, weights));
  ASSERT_EQ(table.stamp, 1u);
  int32_t marked = 0;
  for (const LabelSlot& slot : slots) marked += slot.stamp == table.stamp;
  EXPECT_EQ(marked, 10) << "the first node's slots read as written for this one";
}

}  // namespace
