// Tests of page rank, eigenvector, hub and authority centrality: a
// centrality options record and a state made from it, graphs with weights,
// the sample graph, and the measures called as the centrality run calls
// them, with the options' values and the state's arrays.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/spectral/eigenvector.h"
#include "brontelk/src/spectral/hub_auth.h"
#include "brontelk/src/spectral/page_rank.h"
#include "core/settings/options_free.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/spectral_expected.h"
#include "tests/support/graph_fixture.h"

class SpectralTest : public GraphTest {
 protected:
  using Doubles = std::vector<double>;

  void SetUp() override {
    int32_t status = -1;
    options = GraphCentr_CreateOptions(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    options->threads = 0;
  }
  void TearDown() override {
    GraphCentr_FreeState(state);
    Options_Free(options);
    EXPECT_EQ(host.live_pools(), pools_at_start) << "a private pool was left behind";
    GraphTest::TearDown();
  }

  // Links with their weights (empty: none), node count raised by the links, and further build codes.
  testhost::GraphHandle graph(int32_t n, int32_t type, const Links& links, const Doubles& weights = {},
                              std::vector<testhost::BuildCode> codes = {}) {
    testhost::EdgeList edges;
    edges.node_count = n;
    for (const auto& [from, to] : links) {
      edges.from.push_back(from);
      edges.to.push_back(to);
      edges.node_count = std::max({edges.node_count, from + 1, to + 1});
    }
    edges.weights = weights;
    codes.insert(codes.begin(), {kBuildGraphType, type});
    int32_t status = -1;
    testhost::GraphHandle made(testhost::build_graph(&settings, edges, codes, &status));
    EXPECT_EQ(status, kStatusOk);
    return made;
  }

  // The karate club, undirected or oriented from the lower to the higher node, with the reference weights or none.
  testhost::GraphHandle karate(int32_t type, bool weighted) {
    const testhost::EdgeList edges = karate_edges();
    Links links;
    for (size_t k = 0; k < edges.from.size(); ++k) {
      const int32_t a = edges.from[k];
      const int32_t b = edges.to[k];
      links.emplace_back(type == 0 ? a : std::min(a, b), type == 0 ? b : std::max(a, b));
    }
    return graph(edges.node_count, type, links, weighted ? kKarateLinkWeights : Doubles{});
  }

  // Copies of the karate club, numbered copy after copy or node by node:
  // the graph's top eigenvalue repeats once per copy.
  struct KarateCopies {
    int32_t count;
    bool interleaved;
    int32_t per_copy = karate_edges().node_count;
    int32_t node(int32_t v, int32_t copy) const { return interleaved ? v * count + copy : v + copy * per_copy; }
    int32_t nodes() const { return per_copy * count; }
  };
  // Their links, oriented from the lower to the higher node of the club on type 1.
  static Links karate_copy_links(const KarateCopies& copies, int32_t type) {
    const testhost::EdgeList club = karate_edges();
    Links links;
    for (int32_t copy = 0; copy < copies.count; ++copy) {
      for (size_t e = 0; e < club.from.size(); ++e) {
        const int32_t a = type == 0 ? club.from[e] : std::min(club.from[e], club.to[e]);
        const int32_t b = type == 0 ? club.to[e] : std::max(club.from[e], club.to[e]);
        links.emplace_back(copies.node(a, copy), copies.node(b, copy));
      }
    }
    return links;
  }

  // A fresh state for the selectors now set, sized for the graph.
  void make_state(const Graph* g) {
    GraphCentr_FreeState(state);
    int32_t status = -1;
    state = GraphCentr_CreateStateByCounts(Graph_NodeCount(g), Graph_LinkCount(g), 0, options, &status);
    ASSERT_EQ(status, kStatusOk);
  }

  // The measure asked with the given selectors set to the value (1 weighted,
  // 2 unweighted, 3 both), on a state made for them.
  using Measure = int32_t (SpectralTest::*)(const Graph*);
  int32_t ask(const Graph* g, std::initializer_list<int32_t GraphCentrOptions::*> selectors, int32_t value,
              Measure measure) {
    for (int32_t GraphCentrOptions::*selector : selectors) options->*selector = value;
    make_state(g);
    return (this->*measure)(g);
  }

  // For each k, an interrupt check that asks to stop from its poll k + 1 on:
  // run() must stop at that poll with 7.
  template <typename Run>
  void expect_stops_at_the_asking_poll(std::initializer_list<int64_t> polls, Run run) {
    for (int64_t k : polls) {
      testhost::InterruptSwitch interrupt;
      interrupt.install(&settings);
      interrupt.stop_after(k);
      EXPECT_EQ(run(), kStatusInterrupted) << "polls answered 0: " << k;
      EXPECT_EQ(interrupt.polls(), k + 1) << "polls answered 0: " << k;
      settings.interrupt_check = nullptr;
    }
  }

  int32_t page_rank(const Graph* g) {
    return GraphCentr_PageRank(g, options->method, options->debug_level, options->damping,
                               options->page_rank_tolerance, state->page_rank[0], state->page_rank[1]);
  }
  int32_t eigenvector(const Graph* g) {
    return GraphCentr_Eigenvector(g, options->print_level, options->iteration_limit, options->method,
                                  options->perturbation, state->eigenvector[0], state->eigenvector[1]);
  }
  int32_t hub_authority(const Graph* g) {
    return GraphCentr_HubAuth(g, options->print_level, options->iteration_limit, options->method,
                              options->perturbation, state->hub[0], state->hub[1], state->authority[0],
                              state->authority[1]);
  }

  // The first n values of a result array, read by its code.
  Doubles result(int32_t code, int32_t n) {
    int32_t status = -1;
    const double* array = GraphCentr_GetArray(state, code, &status);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_NE(array, nullptr) << "code " << code;
    return array == nullptr ? Doubles() : Doubles(array, array + n);
  }

  static void expect_near(const Doubles& got, const Doubles& want, double tolerance, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << ", node " << i;
  }

  // The codes of the reports sent so far.
  std::vector<uint32_t> report_codes() const {
    std::vector<uint32_t> codes;
    for (const auto& report : handler.reports()) codes.push_back(report.code);
    return codes;
  }

  GraphCentrOptions* options = nullptr;
  GraphCentrState* state = nullptr;
  int64_t pools_at_start = host.live_pools();
};
