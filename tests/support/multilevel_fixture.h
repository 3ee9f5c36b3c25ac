// Multi-level tests: run states holding small problems as a solve sets them
// up, in memory or from a link page file, each node its own community.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "community/multilevel/community_records.h"
#include "community/state/comm_app.h"
#include "community/state/populate_node_data.h"
#include "tests/support/community_run_fixture.h"

// The message that gives the link count of the aggregated problem.
constexpr uint32_t kSecondPhaseLinks = 0x82fff333u;

class MultilevelTest : public CommunityRunTest {
 protected:
  void TearDown() override {
    for (CommApp* app : apps) {
      CommApp_FreeMemory(app);
      host_pool_free(settings.pool, app);
    }
    CommunityRunTest::TearDown();
  }

  // The problem of the edge list with the options as they stand. In file
  // mode the links are written to the fixture's link page file first and the
  // state counts them at both ends, as at the top level; an in-memory state
  // keeps its community records in its run pool, as below the top level.
  // The fixture has one link page file: a new file-mode problem replaces it.
  CommApp* problem(const testhost::EdgeList& edges, bool file_mode = false) {
    const testhost::EdgeList& kept = kept_edges.emplace_back(edges);
    auto* app = static_cast<CommApp*>(host_pool_alloc(settings.pool, sizeof(CommApp), true));
    apps.push_back(app);
    app->options = *options;
    app->settings = &settings;
    app->darse = darse;
    app->hobrint = hobrint;
    app->nodes = kept.node_count;
    app->links = static_cast<int64_t>(kept.from.size());
    const double* weights = kept.weights.empty() ? nullptr : kept.weights.data();
    if (file_mode) {
      int32_t largest = 0;
      EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
      EXPECT_EQ(write(kept, &largest), kStatusOk);
      EXPECT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
      app->top_level = 1;
      app->file_mode = 1;
      app->links_doubled = 1;
      app->link_page_file = &file;
      app->max_degree = largest;
      app->links *= 2;
    } else {
      app->from = const_cast<int32_t*>(kept.from.data());
      app->to = const_cast<int32_t*>(kept.to.data());
      app->weights = const_cast<double*>(weights);
    }
    app->has_weights = weights != nullptr ? 1 : 0;
    EXPECT_EQ(initApp(app), kStatusOk);
    EXPECT_EQ(populateNodeData(app, app->links, app->from, app->to, app->weights), kStatusOk);
    CommunityRecords_Singletons(app);
    return app;
  }

  // Puts the nodes into the given communities and rebuilds the community
  // records and Q (the modularity at the run state's resolution) to match.
  static void assign(CommApp* app, const std::vector<int32_t>& communities) {
    CommCommunityRecord* records = app->community_records;
    for (int32_t c = 0; c < app->nodes; ++c) records[c] = CommCommunityRecord{};
    for (int32_t i = 0; i < app->nodes; ++i) {
      const int32_t own = communities[static_cast<size_t>(i)];
      app->node_records[i].community = own;
      records[own].members += CommApp_MemberCount(app, i);
      records[own].total_degree += app->node_records[i].weighted_degree;
      records[own].internal_weight += CommApp_SelfWeight(app, i);
    }
    for (int32_t i = 0; i < app->nodes; ++i) {
      const CommNodeRecord& node = app->node_records[i];
      for (int32_t k = 0; k < node.item_count; ++k) {
        const int32_t item = node.items[k];
        const int64_t link = item > 0 ? item - 1 : -static_cast<int64_t>(item) - 1;
        if (communities[static_cast<size_t>(NodeItems_Neighbour(item, app->from, app->to))] == node.community)
          records[node.community].internal_weight += app->weights != nullptr ? app->weights[link] : 1.0;
      }
    }
    app->modularity = modularity(app);
  }

  // The modularity of the state's partition at its resolution, from its records.
  static double modularity(const CommApp* app) {
    const double g = app->options.resolutions[app->resolution_index];
    const double m = app->total_weight;
    double q = 0.0;
    for (int32_t c = 0; c < app->nodes; ++c) {
      const CommCommunityRecord& record = app->community_records[c];
      q += record.internal_weight / m - g * (record.total_degree / m) * (record.total_degree / m);
    }
    return q;
  }

  // Modularity at resolution 1 of the graph without its self-links, which
  // the solve leaves out of every degree.
  static double modularity_of(const testhost::EdgeList& edges, const std::vector<int32_t>& partition) {
    std::map<int32_t, double> inside, total;
    double sum = 0.0;
    for (size_t i = 0; i < edges.from.size(); ++i) {
      if (edges.from[i] == edges.to[i]) continue;
      const double w = edges.weights.empty() ? 1.0 : edges.weights[i];
      const int32_t a = partition[static_cast<size_t>(edges.from[i])];
      const int32_t b = partition[static_cast<size_t>(edges.to[i])];
      if (a == b) inside[a] += w;
      total[a] += w;
      total[b] += w;
      sum += w;
    }
    double q = 0.0;
    for (const auto& [community, t] : total) q += inside[community] / sum - t * t / (4.0 * sum * sum);
    return q;
  }

  static std::vector<int32_t> communities(const CommApp* app) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < app->nodes; ++i) out.push_back(app->node_records[i].community);
    return out;
  }

  // Two k-cliques on nodes 0..k-1 and k..2k-1 joined by the link 0-k.
  static testhost::EdgeList two_cliques(int32_t k) {
    Links links;
    for (int32_t side = 0; side < 2; ++side)
      for (int32_t a = 0; a < k; ++a)
        for (int32_t b = a + 1; b < k; ++b) links.push_back({side * k + a, side * k + b});
    links.push_back({0, k});
    return edge_list(2 * k, links);
  }

  std::deque<testhost::EdgeList> kept_edges;
  std::vector<CommApp*> apps;
};
