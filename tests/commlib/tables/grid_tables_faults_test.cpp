// Faults in every output step on both roles: each allocation in turn, the
// step's pool, each call of the grid extension in turn and the formatting
// service. The step answers the fault's code and leaves no pool behind.
#include <string>
#include <vector>

#include "tests/support/grid_tables_fixture.h"

namespace {

using Step = int32_t (*)(CommEngineInterface*, int32_t, HostExtension*, CommApp*, CommSolution*);

struct StepCase {
  const char* name;
  Step step;
  int32_t role;
};

// The steps share one signature, so a single table can drive all of them. outputNodes and
// outputCommSum are listed for both roles.
const std::vector<StepCase>& step_cases() {
  static const std::vector<StepCase> cases = {
      {"outputIntraCommLinks", outputIntraCommLinks, kRoleCaptain}, {"outputNodes", outputNodes, kRoleCaptain},
      {"outputCommSum", outputCommSum, kRoleGeneral},               {"outputCommLevel", outputCommLevel, kRoleGeneral},
      {"outputCommSum", outputCommSum, kRoleCaptain},               {"outputCommOverlap", outputCommOverlap, kRoleCaptain},
      {"outputCommLinks", outputCommLinks, kRoleCaptain},           {"outputNodes", outputNodes, kRoleGeneral},
  };
  return cases;
}

class GridTableFaults : public GridTablesTest {
 protected:
  // Fills the received links, overlap rows and community links on top of the base fixture, so the
  // steps have data to work on when a fault hits. The solution only points at these members, which
  // therefore have to live as long as the test.
  void SetUp() override {
    GridTablesTest::SetUp();
    set_input_columns(true, false);
    set_received({{0, 1, 1.0}, {1, 1, 2.0}});
    overlap_nodes = {0, 3};
    overlap_communities = {0, 1};
    intensities = {1.0, 1.0};
    solution.overlap_rows = 2;
    solution.overlap_nodes = overlap_nodes.data();
    solution.overlap_communities = overlap_communities.data();
    solution.overlap_intensities = intensities.data();
    solution.community_link_total = 1;
    // The solution holds an array of lists, so it takes the address of a pointer. Here that is one
    // list with the single link from 0 to 1 of weight 2.
    solution.community_link_from = &from_slot;
    solution.community_link_to = &to_slot;
    solution.community_link_weights = &weight_slot;
  }
  // A grid extension of its own, with the input's columns table 2 names.
  HostExtension* fresh_extension(testhost::WenzoStandIn* stand_in) {
    const testhost::WenzoStandIn::InputLayout layout{kLabelWidth, kLabelWidth, true, false};
    EXPECT_TRUE(stand_in->set_input(layout, {}));
    return stand_in->load();
  }

  std::vector<int32_t> overlap_nodes, overlap_communities;
  std::vector<double> intensities;
  int32_t from = 0, to = 1;
  double weight = 2.0;
  int32_t* from_slot = &from;
  int32_t* to_slot = &to;
  double* weight_slot = &weight;
};

TEST_F(GridTableFaults, EachAllocationFailureIsOutOfMemoryAndLeavesNoPool) {
  for (const StepCase& c : step_cases()) {
    const int64_t pools = host.live_pools();
    for (int64_t k = 1;; ++k) {
      // A new extension for each round, because a step that fails can leave its table open on the
      // one it used.
      testhost::WenzoStandIn stand_in;
      HostExtension* handle = fresh_extension(&stand_in);
      host.fail_allocation_at(k);
      const int32_t code = c.step(nullptr, c.role, handle, &app, &solution);
      host.fail_allocation_at(0);
      // Released before the pools are compared, as the count was taken before this extension was
      // loaded.
      handle->release(handle);
      EXPECT_EQ(host.live_pools(), pools) << c.name << " allocation " << k;
      if (code == kStatusOk) break;
      EXPECT_EQ(code, kStatusOutOfMemory) << c.name << " allocation " << k;
      // Ends the test if a step keeps reporting out of memory however late the failure is placed.
      ASSERT_LT(k, 40) << c.name;
    }
    host.fail_pool_creation_at(1);
    EXPECT_EQ(c.step(nullptr, c.role, wenzo, &app, &solution), kStatusOutOfMemory) << c.name;
    host.fail_pool_creation_at(0);
  }
}

// A failing call ends the step with its code; a refused definition with 0x803fc003.
TEST_F(GridTableFaults, EachFailingExtensionCallEndsTheStepWithItsCode) {
  constexpr int32_t kFault = 0x5a5a;
  for (const StepCase& c : step_cases()) {
    // A run without faults first counts the step's extension calls. With N calls, the loop below
    // then fails call 1 to call N, one per run.
    testhost::WenzoStandIn counting;
    HostExtension* counted = fresh_extension(&counting);
    ASSERT_EQ(c.step(nullptr, c.role, counted, &app, &solution), 0) << c.name;
    const int64_t calls = counting.output().calls();
    counted->release(counted);
    const int64_t pools = host.live_pools();
    for (int64_t k = 1; k <= calls; ++k) {
      testhost::WenzoStandIn stand_in;
      HostExtension* handle = fresh_extension(&stand_in);
      stand_in.output().fail_call_at(k, kFault);
      const int32_t code = c.step(nullptr, c.role, handle, &app, &solution);
      handle->release(handle);
      // Two codes are accepted because k alone does not tell whether the failing call was a table
      // definition, which is answered with kStatusBadArgument.
      EXPECT_TRUE(code == kFault || code == kStatusBadArgument) << c.name << " call " << k << " code " << code;
      EXPECT_EQ(host.live_pools(), pools) << c.name << " call " << k;
    }
  }
}

TEST_F(GridTableFaults, AFailingColumnNameEndsTheNodeTableWithItsCode) {
  host.fail_format_text(0x4242);
  const int64_t pools = host.live_pools();
  // The formatting code must come back unchanged, and not as a general status.
  EXPECT_EQ(outputNodes(nullptr, kRoleCaptain, wenzo, &app, &solution), 0x4242);
  EXPECT_EQ(host.live_pools(), pools);
  host.fail_format_text(0);
}

}  // namespace
