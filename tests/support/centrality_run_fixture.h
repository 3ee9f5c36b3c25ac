// Tests of the centrality run on one graph: the spectral tests' options,
// graphs and karate club, a timer whose every reading is 1.5 processor
// seconds, and the run called as the run entry calls it, on a fresh state.
#pragma once

#include <cstdint>
#include <vector>

#include "brontelk/src/centrality_run/centr_driver.h"
#include "tests/support/fixed_timer.h"
#include "tests/support/spectral_fixture.h"

class CentralityRunTest : public SpectralTest {
 protected:
  void SetUp() override {
    SpectralTest::SetUp();
    options->threads = 1;
    settings.timer_service = timer.extension();
  }

  void set(int32_t code, int32_t value) { ASSERT_EQ(GraphCentr_SetIntOption(options, code, value), kStatusOk); }

  // The run on a state made for the graph as the run entry makes it; its return.
  int32_t run(const Graph* g, const std::vector<int32_t>* sources = nullptr) {
    GraphCentr_FreeState(state);
    int32_t status = -1;
    state = GraphCentr_CreateState(g, 1, options, &status);
    EXPECT_EQ(status, kStatusOk);
    if (status != kStatusOk) return status;
    return GraphCentr_CalcCentrality(g, nullptr, sources == nullptr ? 0 : static_cast<int32_t>(sources->size()),
                                     sources == nullptr ? nullptr : sources->data(), options, state);
  }

  // The (level, code) of every report so far.
  std::vector<std::pair<int64_t, uint32_t>> levelled_codes() const {
    std::vector<std::pair<int64_t, uint32_t>> out;
    for (const auto& report : handler.reports()) out.emplace_back(report.level, report.code);
    return out;
  }

  FixedTimer timer;
};
