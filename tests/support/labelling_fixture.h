// Engine tests of a step that rewrites a labelling: the run's state after
// the input gets the labels, the step runs on it, and the labels and
// community count it leaves come back.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "testhost/interrupt_switch.h"
#include "tests/support/engine_fixture.h"

class LabellingTest : public EngineTest {
 protected:
  using Step = std::function<int32_t(CommApp& app)>;

  // The step's code, or -1 when the run never reached it; `arm` runs just
  // before the step, and allocation failures and the interrupt switch are
  // disarmed right after it.
  int32_t relabel(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, const Step& step,
                  std::vector<int32_t>* out, int32_t* count, const std::function<void()>& arm = [] {}) {
    int32_t code = -1;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      app.community_count = -1;
      arm();
      code = step(app);
      host.fail_allocation_at(0);
      interrupt.never();
      out->assign(app.labels, app.labels + app.nodes);
      *count = app.community_count;
      return 0;
    }), 0);
    return code;
  }

  testhost::InterruptSwitch interrupt;
};
