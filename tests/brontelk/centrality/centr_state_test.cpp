/*
 * Checks how the options decide what a centrality state allocates, and how its getters answer
 * before a run. The fixture makes one options record per test; a test sets selector fields on it,
 * creates a state from bare node and link counts, looks at the arrays or the workspace, and frees
 * the state. A null array with status 0 means a known code that was not selected or has no length,
 * while an unknown code gives a bad-argument status. Block counts taken after the state is freed
 * show that only the options record remains.
 */
#include <vector>

#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/containers/indexed_heap.h"
#include "core/settings/options_free.h"
#include "tests/support/settings_fixture.h"
#include "testhost/fake_pool.h"

namespace {

class CentrState : public SettingsTest {
 protected:
  void SetUp() override {
    int32_t status = -1;
    options = GraphCentr_CreateOptions(&settings, &status);
    ASSERT_EQ(status, 0);
    // Zero overrides the default of one worker, so states made here need no worker storage unless
    // a test asks for it.
    options->threads = 0;
  }
  void TearDown() override {
    // The record was created from the fixture's settings, so it is freed before the base class
    // takes its own parts down.
    Options_Free(options);
    SettingsTest::TearDown();
  }
  int64_t live_bytes() const { return testhost::FakePool::of(settings.pool)->live_bytes(); }

  GraphCentrOptions* options = nullptr;
};

struct ArrayExpectation {
  int32_t code;
  int64_t length;  // 0: the array is null
};

// Writes the last element of every expected array (the sanitizer catches a short one)
// and checks the arrays not asked for are null.
void expect_arrays(GraphCentrState* state, const std::vector<ArrayExpectation>& expected) {
  // The loop covers the whole range of array codes, not just the expected ones. A code missing
  // from the list keeps length 0 and must therefore come back null.
  for (int32_t code = 1100; code <= 1122; ++code) {
    int32_t status = -1;
    double* array = GraphCentr_GetArray(state, code, &status);
    EXPECT_EQ(status, 0);
    int64_t length = 0;
    for (const auto& e : expected)
      if (e.code == code) length = e.length;
    if (length == 0) {
      EXPECT_EQ(array, nullptr) << code;
      continue;
    }
    // ASSERT_NE leaves only this helper, not the calling test, and it guards the element access
    // below.
    ASSERT_NE(array, nullptr) << code;
    EXPECT_EQ(array[length - 1], 0.0) << code << " is zero-filled";
    array[length - 1] = 1.0;
  }
}

TEST_F(CentrState, SelectorsAllocateExactlyTheirArrays) {
  constexpr int32_t n = 5;
  constexpr int64_t m = 7;
  struct Case {
    const char* name;
    // A pointer to member lets one loop set a different selector field for each row.
    int32_t GraphCentrOptions::*selector;
    int32_t value;
    std::vector<ArrayExpectation> arrays;
  };
  // Value 1 asks for the weighted array, 2 for the unweighted one and 3 for both. Eigenvector, hub
  // and authority arrays hold two values per node, so with n = 5 their length is 10 and the last
  // index touched is 9; link betweenness is sized by m = 7.
  const Case cases[] = {
      {"eigenvector w", &GraphCentrOptions::eigenvector, 1, {{1100, 2 * n}}},
      {"eigenvector both", &GraphCentrOptions::eigenvector, 3, {{1100, 2 * n}, {1101, 2 * n}}},
      {"closeness u", &GraphCentrOptions::closeness, 2, {{1103, n}, {1105, n}, {1107, n}}},
      {"node betweenness w", &GraphCentrOptions::node_betweenness, 1, {{1108, n}}},
      {"link betweenness both", &GraphCentrOptions::link_betweenness, 3, {{1110, m}, {1111, m}}},
      {"hub u", &GraphCentrOptions::hub, 2, {{1113, 2 * n}}},
      {"authority w", &GraphCentrOptions::authority, 1, {{1114, 2 * n}}},
      {"page rank both", &GraphCentrOptions::page_rank, 3, {{1116, n}, {1117, n}}},
      {"influence w", &GraphCentrOptions::influence, 1, {{1118, n}, {1120, n}}},
      {"clustering", &GraphCentrOptions::clustering, 1, {{1122, n}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the selector left by the previous row. The reset also brings back one worker, so
    // threads has to be zeroed again after it.
    GraphCentr_ResetOptions(options);
    options->threads = 0;
    options->*c.selector = c.value;
    int32_t status = -1;
    GraphCentrState* state = GraphCentr_CreateStateByCounts(n, m, 0, options, &status);
    ASSERT_EQ(status, 0);
    expect_arrays(state, c.arrays);
    // The third creation argument is 0 here, and the state then carries no workspace; the
    // workspace tests pass 1.
    EXPECT_EQ(state->work, nullptr);
    EXPECT_EQ(GraphCentr_FreeState(state), 0);
    EXPECT_EQ(host.live_blocks(), 1) << "only the options record stays";
  }
}

TEST_F(CentrState, DegreeSelectorPicksInOutOrBoth) {
  struct Case {
    int32_t degree;
    bool in, out;
  };
  // The selector acts as two bits, 1 for in and 2 for out, so 3 gives both arrays and 0 gives
  // neither.
  for (const auto& c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}, Case{0, false, false}}) {
    options->degree = c.degree;
    int32_t status = -1;
    GraphCentrState* state = GraphCentr_CreateStateByCounts(4, 3, 0, options, &status);
    int32_t rc = -1;
    EXPECT_EQ(GraphCentr_GetIntArray(state, 920, &rc) != nullptr, c.in);
    // Asking for an array that was not selected is still a success; the null pointer is the only
    // sign. Code 919 below is refused instead.
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(GraphCentr_GetIntArray(state, 921, &rc) != nullptr, c.out);
    EXPECT_EQ(GraphCentr_GetIntArray(state, 919, &rc), nullptr);
    EXPECT_EQ(rc, kStatusBadArgument);
    GraphCentr_FreeState(state);
  }
}

TEST_F(CentrState, FreshStateReadsNotRunAndRefusesUnknownCodes) {
  options->threads = 1;
  int32_t status = -1;
  GraphCentrState* state = GraphCentr_CreateStateByCounts(3, 2, 0, options, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(state->threads, nullptr) << "one worker by default";
  int32_t value = 0;
  EXPECT_EQ(GraphCentr_GetIntResult(state, 500, &value), 0);
  // -1 marks a state that has not been run, since 0 is what a successful run stores.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(GraphCentr_GetIntResult(state, 501, &value), kStatusBadArgument);
  double seconds = -1.0;
  EXPECT_EQ(GraphCentr_GetTimeResult(state, 700, &seconds), 0);
  EXPECT_EQ(seconds, 0.0);
  EXPECT_EQ(GraphCentr_GetTimeResult(state, 702, &seconds), kStatusBadArgument);
  // The nearest codes on either side of the valid range 1100 to 1122.
  for (int32_t code : {1099, 1123}) {
    int32_t rc = 0;
    EXPECT_EQ(GraphCentr_GetArray(state, code, &rc), nullptr);
    EXPECT_EQ(rc, kStatusBadArgument);
  }
  EXPECT_EQ(GraphCentr_FreeState(state), 0);
  EXPECT_EQ(GraphCentr_FreeState(nullptr), 0);
}

TEST_F(CentrState, NoLinksLeavesLinkBetweennessNull) {
  options->link_betweenness = 3;
  int32_t status = -1;
  GraphCentrState* state = GraphCentr_CreateStateByCounts(4, 0, 1, options, &status);
  ASSERT_EQ(status, 0);
  int32_t rc = -1;
  // Both link arrays were selected, but with zero links their length is zero, so the pointer stays
  // null and the status is still 0.
  EXPECT_EQ(GraphCentr_GetArray(state, 1110, &rc), nullptr);
  EXPECT_EQ(rc, 0);
  GraphCentr_FreeState(state);
}

TEST_F(CentrState, WorkspaceHoldsWhatTheMeasuresUse) {
  // Mixes weighted closeness, unweighted link betweenness and clustering, so one workspace must
  // hold the storage of different algorithms at once.
  options->closeness = 1;
  options->link_betweenness = 2;
  options->clustering = 1;
  int32_t status = -1;
  GraphCentrState* state = GraphCentr_CreateStateByCounts(6, 9, 1, options, &status);
  ASSERT_EQ(status, 0);
  GraphCentrBrandesWork* work = state->work;
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->head.settings, &settings);
  EXPECT_EQ(work->head.node_count, 6);
  EXPECT_NE(work->head.colour, nullptr) << "weighted closeness runs Dijkstra";
  EXPECT_NE(work->head.heap, nullptr);
  EXPECT_NE(work->queue, nullptr);
  EXPECT_NE(work->stack, nullptr);
  EXPECT_NE(work->predecessor_entries, nullptr);
  // Touches the last slot of each array: 2 * 9 = 18 predecessor entries for nine links, and 6 + 1
  // = 7 offsets for six nodes, one more than the nodes so that the last node's range has an end.
  work->predecessor_entries[2 * 9 - 1] = 1;
  work->predecessor_offsets[6] = 1;
  EXPECT_NE(work->neighbour_mark, nullptr);
  for (int32_t* array : work->link_work) EXPECT_NE(array, nullptr);
  // Freeing the state takes the workspace and its arrays with it; the one block left is the
  // options record.
  EXPECT_EQ(GraphCentr_FreeState(state), 0);
  EXPECT_EQ(host.live_blocks(), 1);
}

TEST_F(CentrState, WorkspaceWithoutPathMeasuresHasNoSearchStorage) {
  options->page_rank = 1;
  int32_t status = -1;
  GraphCentrState* state = GraphCentr_CreateStateByCounts(6, 9, 1, options, &status);
  // The workspace itself exists because it was asked for, but page rank follows no paths, so
  // distance, heap and stack stay null.
  ASSERT_NE(state->work, nullptr);
  EXPECT_EQ(state->work->head.distance, nullptr);
  EXPECT_EQ(state->work->head.heap, nullptr);
  EXPECT_EQ(state->work->stack, nullptr);
  GraphCentr_FreeState(state);
}

TEST_F(CentrState, BadCountsAndOptionsAreRefused) {
  int32_t status = 0;
  EXPECT_EQ(GraphCentr_CreateStateByCounts(-1, 0, 0, options, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphCentr_CreateStateByCounts(3, -1, 0, options, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphCentr_CreateStateByCounts(3, 1, 0, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphCentr_CreateState(nullptr, 1, options, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

TEST_F(CentrState, EveryAllocationFailureFreesCleanly) {
  // Selects many measures, two workers and a workspace, so creation makes many allocations and a
  // failure can strike with much already built.
  options->eigenvector = 3;
  options->degree = 3;
  options->closeness = 3;
  options->node_betweenness = 3;
  options->link_betweenness = 3;
  options->clustering = 1;
  options->threads = 2;
  sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphCentrState* state = GraphCentr_CreateStateByCounts(8, 12, 1, options, &status);
    // Runs on failed attempts too, where the state may be null; FreeState accepts that.
    GraphCentr_FreeState(state);
    return status;
  });
}

}  // namespace
