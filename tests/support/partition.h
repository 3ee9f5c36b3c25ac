// Partitions compared whatever their numbers: each label replaced by the
// order of its first appearance.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

inline std::vector<int32_t> canonical_partition(const std::vector<int32_t>& labels) {
  std::map<int32_t, int32_t> order;
  std::vector<int32_t> out;
  out.reserve(labels.size());
  for (int32_t label : labels) out.push_back(order.emplace(label, static_cast<int32_t>(order.size())).first->second);
  return out;
}
