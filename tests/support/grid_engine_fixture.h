// Engine tests under mpirun: every process makes its state as a run on one
// machine does (its own stand-in host, workers and pages) and then takes its
// grid role. A captain holds the links that leave its own nodes (node mod
// captains; directed input, node numbers of the whole graph); the general
// holds no nodes.
#pragma once

#include <functional>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/mpi_grid_fixture.h"

class GridEngineTest : public MpiGridTest<EngineTest> {
 protected:
  // This captain's share of a symmetric link list: both directions of every
  // link, kept where the from node is the captain's (node % captains).
  testhost::EdgeList captain_share(const testhost::EdgeList& all) const {
    testhost::EdgeList own;
    own.node_count = all.node_count;
    for (size_t i = 0; i < all.from.size(); ++i) {
      const double w = all.weights.empty() ? 1.0 : all.weights[i];
      for (auto [u, v] : {std::pair{all.from[i], all.to[i]}, std::pair{all.to[i], all.from[i]}}) {
        if (u % captains != rank) continue;
        own.from.push_back(u);
        own.to.push_back(v);
        own.weights.push_back(w);
        if (u == v) break;
      }
    }
    return own;
  }

  // Runs `step` in this process's grid role: a captain inside a run over its
  // share, the general on a state with the labels only.
  int32_t in_grid_role(const testhost::EdgeList& all, const std::vector<int32_t>& labels, int32_t communities,
                       const std::function<int32_t(CommApp&)>& step) {
    auto as_grid = [&](CommApp& app, int32_t role) {
      app.role = role;
      app.general_rank = captains;
      app.own_rank = rank;
      app.community_count = communities;
      return step(app);
    };
    if (general()) {
      CommApp app{};
      app.options = *options;
      std::vector<int32_t> own_labels = labels;
      app.labels = own_labels.data();
      app.nodes = static_cast<int32_t>(labels.size());
      return as_grid(app, kRoleGeneral);
    }
    int32_t code = -1;
    const int32_t run = run_inspecting(table_of(captain_share(all), 1), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      for (int32_t g = 0; g < communities; ++g) app.community_sizes[g] = 0;
      for (int32_t label : labels) ++app.community_sizes[label];
      code = as_grid(app, kRoleCaptain);
      app.role = kRoleSoloist;
      return 0;
    });
    EXPECT_EQ(run, 0);
    return code;
  }
};
