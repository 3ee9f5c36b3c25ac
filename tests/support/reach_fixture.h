// Reach tests: an options record and work records on the test pool, and the
// build codes of a graph made for reach.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/options_free.h"
#include "tests/support/graph_fixture.h"

inline std::vector<testhost::BuildCode> reach_codes(int32_t type, bool weights = false, bool keep_self_links = false) {
  std::vector<testhost::BuildCode> codes = {{kBuildGraphType, type}, {kBuildReach, 1}};
  if (weights) codes.push_back({52, 1});
  if (keep_self_links) codes.push_back({kBuildSkipSelfLinks, 0});
  return codes;
}

// A link table as a host lays it out, over vectors it owns; node column 52 when weights are given.
struct ReachTable {
  std::vector<int32_t> from, to;
  std::vector<double> node_weights;
  GraphLinkTable table{};

  ReachTable(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& links, std::vector<double> weights = {},
             int32_t type = 0)
      : node_weights(std::move(weights)) {
    for (const auto& [f, t] : links) {
      from.push_back(f);
      to.push_back(t);
    }
    table.node_count = n;
    table.node_capacity = n;
    table.graph_type = type;
    table.link_count = static_cast<int64_t>(from.size());
    table.link_capacity = table.link_count;
    table.from = from.data();
    table.to = to.data();
    table.node_weight = node_weights.empty() ? nullptr : node_weights.data();
  }
};

// Build options of the given type asking for reach (or not), node weights when asked.
inline GraphBuildOptions* reach_build_options(GraphExtSettings* settings, int32_t type, bool reach = true,
                                              bool weights = false) {
  int32_t status = -1;
  GraphBuildOptions* build = GraphBuildOptions_Create(settings, &status);
  GraphBuildOptions_Set(build, kBuildGraphType, type);
  GraphBuildOptions_Set(build, kBuildReach, reach ? 1 : 0);
  if (weights) GraphBuildOptions_Set(build, 52, 1);
  return build;
}

// "source/tag/group/reached/unreached" per entry, for comparing whole lists.
inline std::vector<std::string> entries_of(const GraphReachWork* work) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < work->entry_count; ++i) {
    const GraphReachEntry& e = work->entries[i];
    out.push_back(std::to_string(e.source) + "/" + std::to_string(e.tag) + "/" + std::to_string(e.group) + "/" +
                  std::to_string(e.reached) + "/" + std::to_string(e.unreached));
  }
  return out;
}

// An options record and work records on the settings of any base fixture;
// the threaded tests put it over their thread harness.
template <class Base>
class ReachRecordsTest : public Base {
 protected:
  ReachRecordsTest() {
    int32_t status = -1;
    options = GraphReach_CreateOptions(&this->settings, &status);
  }
  ~ReachRecordsTest() override {
    for (GraphReachWork* work : works) GraphReach_FreeWork(work);
    Options_Free(options);
  }

  // A work record for n nodes made with the options as they are now; freed with the test.
  GraphReachWork* make_work(int32_t n) {
    int32_t status = -1;
    GraphReachWork* work = GraphReach_CreateWork(n, options, &status);
    EXPECT_EQ(status, kStatusOk);
    works.push_back(work);
    return work;
  }

  void set(int32_t code, int32_t value) { ASSERT_EQ(GraphReach_SetIntOption(options, code, value), kStatusOk); }

  GraphReachOptions* options = nullptr;
  std::vector<GraphReachWork*> works;
};

using ReachTest = ReachRecordsTest<GraphTest>;
