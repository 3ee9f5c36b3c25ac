// Output-table tests: one grid process's state after its last level, built
// by hand (labels of the input, own nodes, levels, received links, overlap
// rows, links between communities), and the grid extension's stand-in,
// loaded through the host, recording the tables.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commlib/base/grid_exchange.h"
#include "commlib/tables/grid_tables.h"
#include "host/host_kernel.h"
#include "tests/support/community_host_fixture.h"

class GridTablesTest : public CommunityHostTest {
 protected:
  static constexpr int32_t kLabelWidth = 6;

  void SetUp() override {
    CommunityHostTest::SetUp();
    wenzo = host_load_extension(kWenzoName, nullptr);
    ASSERT_NE(wenzo, nullptr);
    app.role = kRoleCaptain;
    app.general_rank = 2;
    app.options.grid_words[0] = 2;  // labels are text of kind 1
    app.options.grid_words[kGridWordFromWidth] = kLabelWidth;
    app.options.grid_words[kGridWordToWidth] = kLabelWidth;
    app.options.grid_words[kGridWordLabelWidth] = kLabelWidth;
    set_levels({{0, 0, 1, 1, 2}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}}, {0.5, 0.25, 0.125}, {0.4, 0.3, 0.0});
    set_nodes(5, 0, 5);
  }
  void TearDown() override {
    if (wenzo != nullptr) host_release_extension(wenzo);
    CommunityHostTest::TearDown();
  }

  // Nodes 0 to n-1 labelled "v0", "v1", ... (zero-padded), this process owning local nodes from first.
  void set_nodes(int32_t n, int32_t first, int32_t local) {
    app.nodes = n;
    node_labels.assign(static_cast<std::size_t>(n) * kLabelWidth, 0);
    for (int32_t i = 0; i < n; ++i) {
      const std::string label = "v" + std::to_string(i);
      std::memcpy(node_labels.data() + static_cast<std::size_t>(i) * kLabelWidth, label.data(), label.size());
    }
    app.engine_state.node_label = node_labels.data();
    app.engine_state.first_node_id = first;
    app.engine_state.local_nodes = local;
    labels.assign(static_cast<std::size_t>(n), 0);
    app.labels = labels.data();
  }
  // Per level the own nodes' communities (a captain's levels), the
  // resolutions and modularities; the sizes follow from the numbers.
  void set_levels(const std::vector<std::vector<int32_t>>& communities, const std::vector<double>& resolutions,
                  const std::vector<double>& q) {
    numbers = communities;
    level_resolutions = resolutions;
    modularity = q;
    sizes.clear();
    counts.clear();
    number_slots.clear();
    size_slots.clear();
    for (const auto& level : numbers) {
      int32_t m = 0;
      for (int32_t c : level) m = std::max(m, c + 1);
      std::vector<int32_t> level_sizes(static_cast<std::size_t>(m), 0);
      for (int32_t c : level) ++level_sizes[static_cast<std::size_t>(c)];
      sizes.push_back(level_sizes);
      counts.push_back(m);
    }
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      number_slots.push_back(numbers[k].data());
      size_slots.push_back(sizes[k].data());
    }
    const auto levels = static_cast<int32_t>(numbers.size());
    app.options.resolution_count = levels;
    for (int32_t k = 0; k < levels; ++k) app.options.resolutions[k] = resolutions[static_cast<std::size_t>(k)];
    solution.levels = levels;
    solution.resolutions = level_resolutions.data();
    solution.community_numbers = number_slots.data();
    solution.community_sizes = size_slots.data();
    solution.communities = counts.data();
    solution.modularity = modularity.data();
  }
  // The links this captain received, 16-byte records or 24 with keys.
  void set_received(const std::vector<GridIntraLink>& links, const std::vector<uint64_t>& keys = {}) {
    const int32_t bytes = keys.empty() ? kGridIntraLinkBytes : kGridIntraLinkKeyedBytes;
    received.assign(links.size() * static_cast<std::size_t>(bytes), 0);
    for (std::size_t r = 0; r < links.size(); ++r) {
      std::memcpy(received.data() + r * bytes, &links[r], sizeof(GridIntraLink));
      if (!keys.empty()) std::memcpy(received.data() + r * bytes + 16, &keys[r], 8);
    }
    exchange = GridExchange{};
    exchange.links = received.data();
    exchange.link_count = static_cast<int64_t>(links.size());
    exchange.record_bytes = bytes;
    app.engine_state.grid_exchange = &exchange;
  }
  // The input's own columns, as item 1 describes them.
  void set_input_columns(bool weights, bool keys) {
    const testhost::WenzoStandIn::InputLayout layout{kLabelWidth, kLabelWidth, weights, keys};
    ASSERT_TRUE(extensions.wenzo.set_input(layout, {}));
    app.options.grid_words[kGridWordWeights] = weights ? 1 : 0;
    app.options.grid_words[kGridWordKeys] = keys ? 1 : 0;
  }

  testhost::RecordedTable recorded(int32_t number) {
    testhost::RecordedTable t;
    EXPECT_TRUE(extensions.wenzo.output().table(number, &t)) << "table " << number;
    return t;
  }

  HostExtension* wenzo = nullptr;
  CommApp app{};
  CommSolution solution{};
  std::vector<uint8_t> node_labels;
  std::vector<int32_t> labels;
  std::vector<std::vector<int32_t>> numbers;
  std::vector<std::vector<int32_t>> sizes;
  std::vector<int32_t> counts;
  std::vector<double> level_resolutions;
  std::vector<double> modularity;
  std::vector<int32_t*> number_slots;
  std::vector<int32_t*> size_slots;
  std::vector<uint8_t> received;
  GridExchange exchange{};
};
