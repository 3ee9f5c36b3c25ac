// The one-pass build of a graph from link arrays against one Graph_AddLink
// per link: the same graph field for field on random lists of every type,
// with and without parallel links, self-links, repeats and links that grow
// the nodes; and the values each kept link takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_bulk_links.h"
#include "host/status.h"
#include "tests/support/graph_equality.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/random_graph.h"

namespace {

using GraphBulkLinksTest = GraphTest;

struct OptionsFree {
  void operator()(GraphBuildOptions* options) const { GraphBuildOptions_Free(options); }
};

TEST_F(GraphBulkLinksTest, CreateFromLinksEqualsOneAddLinkPerLink) {
  for (const RandomGraphShape& shape : random_graph_shapes(50, 400, 61)) {
    for (bool grows : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel << ", grows "
                                      << grows);
      const testhost::EdgeList edges = random_links(shape);
      std::vector<double> second(edges.weights.size());
      for (size_t i = 0; i < second.size(); ++i) second[i] = 100.0 + static_cast<double>(i);
      std::unique_ptr<GraphBuildOptions, OptionsFree> options(GraphBuildOptions_Create(&settings, nullptr));
      for (const testhost::BuildCode& c :
           {testhost::BuildCode{kBuildGraphType, shape.type}, {kBuildParallelLinks, shape.parallel ? 1 : 0},
            {kBuildSummary, 1}, {kLinkAttrWeight, 1}, {kLinkAttrWeight2, 1}, {kNodeAttrWeight, 1},
            {kBuildNodeCapacity, 7}, {kBuildLinkCapacity, 33}})
        GraphBuildOptions_Set(options.get(), c.code, c.value);
      // Fewer nodes than the links name: the links grow them, as they come.
      const int32_t nodes = grows ? 3 : shape.nodes;
      const auto count = static_cast<int32_t>(edges.from.size());

      int32_t status = -1;
      testhost::GraphHandle expected(Graph_Create(options.get(), nodes, &status));
      ASSERT_EQ(status, kStatusOk);
      for (int32_t i = 0; i < count; ++i) {
        GraphLink* link = Graph_AddLink(expected.get(), edges.from[i], edges.to[i], &status);
        if (status == kStatusLinkExists) continue;
        ASSERT_EQ(status, kStatusOk);
        GraphLink_SetWeight(link, expected.get(), edges.weights[i]);
        GraphLink_SetWeight2(link, expected.get(), second[i]);
      }
      testhost::GraphHandle actual(Graph_CreateFromLinks(nullptr, nodes, count, edges.from.data(), edges.to.data(),
                                                         edges.weights.data(), second.data(), options.get(),
                                                         &status));
      ASSERT_EQ(status, kStatusOk);
      ExpectSameGraph(expected.get(), actual.get());
    }
  }
}

// Links 0-1, 1-0, 0-1 on type 0 with the list index as the value writer's
// input: without parallel links one link, whose values come from the first
// or the last entry; with them three links, each with its own.
TEST_F(GraphBulkLinksTest, RepeatsTakeTheValuesOfTheFirstOrTheLastEntry) {
  struct Case {
    int32_t parallel;
    RepeatedLinkValues repeats;
    std::vector<int64_t> sources;  // by link, in list order
  };
  const Case cases[] = {
      {0, RepeatedLinkValues::first, {0}},
      {0, RepeatedLinkValues::last, {2}},
      {1, RepeatedLinkValues::last, {0, 1, 2}},
  };
  const int32_t from[] = {0, 1, 0};
  const int32_t to[] = {1, 0, 1};
  for (const Case& c : cases) {
    std::unique_ptr<GraphBuildOptions, OptionsFree> options(GraphBuildOptions_Create(&settings, nullptr));
    GraphBuildOptions_Set(options.get(), kBuildParallelLinks, c.parallel);
    int32_t status = -1;
    testhost::GraphHandle graph(Graph_Create(options.get(), 2, &status));
    std::vector<int64_t> sources;
    ASSERT_EQ(Graph_AddLinksBulk(graph.get(), 3, from, to, c.repeats,
                                 [](GraphLink*, const Graph*, int64_t index, void* seen) {
                                   static_cast<std::vector<int64_t>*>(seen)->push_back(index);
                                 },
                                 &sources),
              kStatusOk);
    EXPECT_EQ(sources, c.sources);
    EXPECT_EQ(Graph_LinkCount(graph.get()), static_cast<int64_t>(c.sources.size()));
  }
}

TEST_F(GraphBulkLinksTest, RefusesAGraphThatHasLinksAlready) {
  testhost::GraphHandle graph = build(3, {{0, 1}});
  const int32_t from[] = {1};
  const int32_t to[] = {2};
  EXPECT_EQ(Graph_AddLinksBulk(graph.get(), 1, from, to, RepeatedLinkValues::first, nullptr, nullptr),
            kStatusBadArgument);
  EXPECT_EQ(Graph_LinkCount(graph.get()), 1);
}

}  // namespace
