// A link table as a host lays it out, over vectors the test owns: link
// column 60 and node column 52 when their values are given.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/link_table/link_table.h"

struct HostTable {
  std::vector<int32_t> from, to;
  std::vector<double> weights;       // column 60 when not empty
  std::vector<double> node_weights;  // column 52 when not empty
  GraphLinkTable table{};

  HostTable(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& links, std::vector<double> w = {},
            std::vector<double> nw = {})
      : weights(std::move(w)), node_weights(std::move(nw)) {
    for (const auto& [f, t] : links) {
      from.push_back(f);
      to.push_back(t);
    }
    table.node_count = n;
    table.node_capacity = n;
    table.link_count = static_cast<int64_t>(from.size());
    table.link_capacity = table.link_count;
    table.from = from.data();
    table.to = to.data();
    table.link_weight = weights.empty() ? nullptr : weights.data();
    table.node_weight = node_weights.empty() ? nullptr : node_weights.data();
  }
  HostTable(const HostTable&) = delete;
  HostTable& operator=(const HostTable&) = delete;
};
