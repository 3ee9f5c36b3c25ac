// Summary tests: graphs built for the summary (every Init flag it needs),
// options and results records on the test's settings, and generated graphs.
#pragma once

#include <cstdint>
#include <memory>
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

  SummaryResultsHandle make_results(int32_t directed, int32_t n, int32_t groups = 0) {
    int32_t status = -1;
    SummaryResultsHandle results(GraphSummary_CreateResults(&settings, directed, n, groups, options, &status));
    EXPECT_EQ(status, kStatusOk);
    return results;
  }

  static bool missing(double value) { return IsMissingValue(value); }

  GraphSummaryOptions* options = nullptr;
};
