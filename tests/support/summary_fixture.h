// Summary tests: graphs built for the summary (every Init flag it needs),
// options and results records on the test's settings, and generated graphs.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "testhost/graph_builder.h"
#include "tests/support/graph_fixture.h"

struct SummaryRecordsFree {
  void operator()(GraphSummaryResults* results) const { GraphSummary_FreeResults(results); }
};
using SummaryResultsHandle = std::unique_ptr<GraphSummaryResults, SummaryRecordsFree>;

class SummaryTestBase : public GraphTest {
 protected:
  SummaryTestBase() {
    int32_t status = -1;
    options = GraphSummary_CreateOptions(&settings, &status);
  }
  ~SummaryTestBase() override { host_pool_free(settings.pool, options); }

  // A graph of the type built for the summary; weights (attribute 60) when given.
  testhost::GraphHandle summary_graph(int32_t type, const testhost::EdgeList& edges) {
    int32_t status = -1;
    testhost::GraphHandle graph(
        testhost::build_graph(&settings, edges, {{kBuildGraphType, type}, {kBuildSummary, 1}}, &status));
    EXPECT_EQ(status, kStatusOk);
    return graph;
  }

  // n nodes on a ring (so the undirected graph is connected) plus extra random
  // links, weights in [0.5, 4.5) with fractions so sums depend on their order.
  static testhost::EdgeList random_edges(int32_t n, int32_t extra, uint32_t seed, bool ring = true) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> node(0, n - 1);
    std::uniform_real_distribution<double> weight(0.5, 4.5);
    testhost::EdgeList edges;
    edges.node_count = n;
    auto add = [&](int32_t a, int32_t b) {
      edges.from.push_back(a);
      edges.to.push_back(b);
      edges.weights.push_back(weight(rng));
    };
    if (ring)
      for (int32_t i = 0; i < n; ++i) add(i, (i + 1) % n);
    for (int32_t i = 0; i < extra; ++i) {
      const int32_t a = node(rng), b = node(rng);
      if (a != b) add(a, b);
    }
    return edges;
  }

  SummaryResultsHandle make_results(int32_t directed, int32_t n, int32_t groups = 0) {
    int32_t status = -1;
    SummaryResultsHandle results(GraphSummary_CreateResults(&settings, directed, n, groups, options, &status));
    EXPECT_EQ(status, kStatusOk);
    return results;
  }

  static bool missing(double value) { return IsMissingValue(value); }

  GraphSummaryOptions* options = nullptr;
};
