// Betweenness and closeness tests: graphs built for centrality, a centrality
// options record and a state made from it, and one call of the single-threaded
// or the threaded run on the state's arrays of one weighting.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "brontelk/src/betweenness/between_close.h"
#include "brontelk/src/betweenness/between_close_threaded.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/graph/graph_build_options.h"
#include "core/settings/options_free.h"
#include "tests/support/graph_fixture.h"

class BetweennessTest : public GraphTest {
 protected:
  using Doubles = std::vector<double>;
  using Sources = std::vector<int32_t>;

  void SetUp() override {
    int32_t status = -1;
    options = GraphCentr_CreateOptions(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    options->threads = 0;
    options->normalise_betweenness = 0;
    options->normalise_closeness = 0;
  }
  void TearDown() override {
    GraphCentr_FreeState(state);
    Options_Free(options);
    EXPECT_EQ(host.live_pools(), pools_at_start) << "a private pool was left behind";
    EXPECT_EQ(host.running_threads(), 0) << "a worker thread is still running";
    GraphTest::TearDown();
  }

  // A graph of the type built for every centrality search (both weightings,
  // link serials); weights (attribute 60) when given, further build codes after.
  testhost::GraphHandle graph(int32_t type, const testhost::EdgeList& edges,
                              std::vector<testhost::BuildCode> codes = {}) {
    codes.insert(codes.begin(), {{kBuildGraphType, type}, {kBuildCentrPath, 3}, {kBuildCentrLinkA, 3}});
    int32_t status = -1;
    testhost::GraphHandle made(testhost::build_graph(&settings, edges, codes, &status));
    EXPECT_EQ(status, kStatusOk);
    return made;
  }
  testhost::GraphHandle graph(int32_t type, int32_t n, const Links& links, std::vector<double> weights = {}) {
    return graph(type, edge_list(n, links, std::move(weights)));
  }

  // A fresh state for the graph with the selectors of closeness (202), node
  // (203) and link betweenness (204) at the value (1 weighted, 2 unweighted,
  // 3 both) where asked; the thread count of the options decides its thread set.
  void make_state(const Graph* g, int32_t value, bool node, bool link, bool closeness) {
    options->node_betweenness = node ? value : 0;
    options->link_betweenness = link ? value : 0;
    options->closeness = closeness ? value : 0;
    GraphCentr_FreeState(state);
    int32_t status = -1;
    state = GraphCentr_CreateStateByCounts(Graph_NodeCount(g), Graph_LinkCount(g), 1, options, &status);
    ASSERT_EQ(status, kStatusOk);
  }

  struct Outcome {
    int32_t rc = -1;
    int32_t status = -1;
    int64_t memory = 0;
  };

  // One call on the state's arrays of the weighting; a null list means every
  // node. With threads above 0 the threaded run on that many workers.
  Outcome run(const Graph* g, bool weighted, const Sources* sources = nullptr, int32_t threads = 0) {
    const int32_t w = weighted ? 0 : 1;
    Outcome out;
    const int32_t count = sources != nullptr ? static_cast<int32_t>(sources->size()) : 0;
    // An empty list is a list all the same, not "every node".
    static const int32_t kNoSource = -1;
    const int32_t* list = sources == nullptr ? nullptr : sources->empty() ? &kNoSource : sources->data();
    if (threads > 0) {
      options->threads = threads;
      out.rc = GraphCentr_BetweenCloseThreaded(
          g, options, state->work, state->threads, state->node_betweenness[w], state->link_betweenness[w],
          state->closeness[w], state->closeness_in_sum[w], state->closeness_out_sum[w], &state->largest_distance[w],
          state->unreached_as_target[w], state->unreached_as_source[w], weighted ? 1 : 0, count, list, &out.status,
          &out.memory);
    } else {
      out.rc = GraphCentr_BetweenClose(g, options, state->work, state->node_betweenness[w],
                                       state->link_betweenness[w], state->closeness[w], state->closeness_in_sum[w],
                                       state->closeness_out_sum[w], &state->largest_distance[w],
                                       state->unreached_as_target[w], state->unreached_as_source[w],
                                       weighted ? 1 : 0, count, list, &out.status);
    }
    return out;
  }

  // The first count entries of a result array of the state, by its field.
  static Doubles values(const double* array, int64_t count) {
    return array == nullptr ? Doubles() : Doubles(array, array + count);
  }
  Doubles node(bool weighted, const Graph* g) const { return values(state->node_betweenness[weighted ? 0 : 1], Graph_NodeCount(g)); }
  Doubles link(bool weighted, const Graph* g) const { return values(state->link_betweenness[weighted ? 0 : 1], Graph_LinkCount(g)); }
  Doubles closeness(bool weighted, const Graph* g) const { return values(state->closeness[weighted ? 0 : 1], Graph_NodeCount(g)); }
  Doubles in_closeness(bool weighted, const Graph* g) const { return values(state->closeness_in_sum[weighted ? 0 : 1], Graph_NodeCount(g)); }
  Doubles out_closeness(bool weighted, const Graph* g) const { return values(state->closeness_out_sum[weighted ? 0 : 1], Graph_NodeCount(g)); }

  // Equal within a relative tolerance (absolute near 0).
  static void expect_close(const Doubles& got, const Doubles& want, double relative, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      const double scale = std::max(1.0, std::fabs(want[i]));
      EXPECT_NEAR(got[i], want[i], relative * scale) << what << ", entry " << i;
    }
  }
  static Doubles scaled(const Doubles& values, double factor) {
    Doubles out(values);
    for (double& v : out) v *= factor;
    return out;
  }

  GraphCentrOptions* options = nullptr;
  GraphCentrState* state = nullptr;
  int64_t pools_at_start = host.live_pools();
};

// One row of a table of small graphs and the raw sums they give.
struct PairCase {
  const char* name;
  int32_t type;
  int32_t n;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<double> weights;  // empty: unweighted run
  std::vector<int32_t> sources;  // empty: every node
  std::vector<double> node;      // raw sums
  std::vector<double> link;      // raw sums, by serial; empty: not checked
};
