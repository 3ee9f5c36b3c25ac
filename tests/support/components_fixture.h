// Component-search tests: graph building codes for each search, a timer
// service on the test's settings, the codes of the messages a run sends, and
// canonical groupings to compare against independent libraries.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/graph_build_options.h"
#include "frame/host_kernel.h"
#include "host/timer.h"
#include "tests/support/graph_fixture.h"

class ComponentsTest : public GraphTest {
 protected:
  ~ComponentsTest() override {
    if (settings.timer_service != nullptr) host_release_extension(settings.timer_service);
  }

  // Times are measured only when the settings hold the timer extension.
  void use_timer() {
    settings.timer_service = host_load_extension(kHostTimerName, nullptr);
    ASSERT_NE(settings.timer_service, nullptr);
  }

  // The type, with parallel and self-links kept, declaring the component searches' flags.
  static std::vector<testhost::BuildCode> component_codes(int32_t type) {
    return {{kBuildGraphType, type},
            {kBuildParallelLinks, 1},
            {kBuildSkipSelfLinks, 0},
            {kBuildComponents, 1},
            {kBuildBiconnected, 1}};
  }

  std::vector<uint32_t> message_codes() const {
    std::vector<uint32_t> codes;
    for (const auto& report : handler.reports()) codes.push_back(report.code);
    return codes;
  }

  // Each entry replaced by the lowest position holding the same value; -1 stays -1.
  static std::vector<int32_t> canonical(const std::vector<int32_t>& numbers) {
    std::map<int32_t, int32_t> first;
    std::vector<int32_t> out;
    for (int32_t i = 0; i < static_cast<int32_t>(numbers.size()); ++i) {
      if (numbers[i] < 0) {
        out.push_back(-1);
        continue;
      }
      out.push_back(first.emplace(numbers[i], i).first->second);
    }
    return out;
  }
};
