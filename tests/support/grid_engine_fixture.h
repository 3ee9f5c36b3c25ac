// Engine tests of the grid steps under mpirun: every process makes its state
// as a run on one machine does (its own stand-in host, workers and pages) and
// then takes its grid role, in one of two ways:
// - in_grid_role: a captain runs on its share of the links, those that leave
//   its own nodes (node mod captains; node numbers of the whole graph); the
//   general holds the labels only.
// - become_grid_process: every process runs the same one-machine road on the
//   same directed table, then keeps its grid part as the grid input leaves
//   it: each captain a range of node numbers with the pages of its own
//   nodes' out-links, the general no node and no page.
// Either reads the weights as given, as a grid does rows of mean weight 1.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "commlib/workers/worker_threads.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/mpi_grid_fixture.h"

// Per rank (captains, then the general) the nodes held and the first of them.
struct GridSplit {
  std::vector<int32_t> counts;
  std::vector<int32_t> offsets;
};

// Ranges in number order; with first_empty (and two captains or more) captain 0 holds nothing.
inline GridSplit split_nodes(int32_t n, int32_t captains, bool first_empty) {
  GridSplit split{std::vector<int32_t>(captains + 1, 0), std::vector<int32_t>(captains + 1, 0)};
  const int32_t first_holder = first_empty && captains > 1 ? 1 : 0;
  const int32_t holders = captains - first_holder;
  int32_t next = 0;
  for (int32_t r = 0; r <= captains; ++r) {
    split.offsets[r] = next;
    if (r >= first_holder && r < captains) split.counts[r] = n / holders + (r - first_holder < n % holders ? 1 : 0);
    next += split.counts[r];
  }
  return split;
}

class GridEngineTest : public MpiGridTest<EngineTest> {
 protected:
  // Both directions of every link, link by link (a self-link once); the
  // weights stay absent when the links have none.
  static testhost::EdgeList both_directions(const testhost::EdgeList& edges) {
    testhost::EdgeList directed;
    directed.node_count = edges.node_count;
    for (size_t i = 0; i < edges.from.size(); ++i) {
      for (auto [u, v] : {std::pair{edges.from[i], edges.to[i]}, std::pair{edges.to[i], edges.from[i]}}) {
        directed.from.push_back(u);
        directed.to.push_back(v);
        if (!edges.weights.empty()) directed.weights.push_back(edges.weights[i]);
        if (u == v) break;
      }
    }
    return directed;
  }

  // This captain's share of a symmetric link list, every link weighted (1 when the list has no weights).
  testhost::EdgeList captain_share(const testhost::EdgeList& all) const {
    const testhost::EdgeList directed = both_directions(all);
    testhost::EdgeList own;
    own.node_count = all.node_count;
    for (size_t i = 0; i < directed.from.size(); ++i) {
      if (directed.from[i] % captains != rank) continue;
      own.from.push_back(directed.from[i]);
      own.to.push_back(directed.to[i]);
      own.weights.push_back(directed.weights.empty() ? 1.0 : directed.weights[i]);
    }
    return own;
  }

  // A directed table of both directions of every link, in the order a
  // single machine lists them: node by node, each node's links in link order.
  GraphLinkTable* both_ways_table(const testhost::EdgeList& edges) {
    const testhost::EdgeList directed = both_directions(edges);
    std::vector<size_t> order(directed.from.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return directed.from[a] < directed.from[b]; });
    testhost::EdgeList sorted;
    sorted.node_count = edges.node_count;
    for (size_t i : order) {
      sorted.from.push_back(directed.from[i]);
      sorted.to.push_back(directed.to[i]);
      if (!directed.weights.empty()) sorted.weights.push_back(directed.weights[i]);
    }
    return table_of(sorted, 1);
  }

  // This process's place in the grid. One machine read the links in their
  // own unit; the grid reads rows whose mean weight is 1 as given: the pages
  // and node weights go back to the table's unit.
  void take_grid_role(CommApp& app) const {
    app.role = general() ? kRoleGeneral : kRoleCaptain;
    app.general_rank = captains;
    app.own_rank = rank;
    CommEngineState& s = app.engine_state;
    const double unit = s.link_weight_unit;
    for (int32_t k = 0; s.page_lists != nullptr && k < app.thread_count; ++k)
      forEachNodeRecord(s.page_lists[k], [unit](const AdjacencyRecord& r) {
        for (int32_t e = 0; e < r.count; ++e) const_cast<double*>(r.weights)[e] *= unit;
      });
    for (int32_t v = 0; s.node_weight != nullptr && v < app.nodes; ++v) s.node_weight[v] *= unit;
    app.total_weight *= unit;
    s.link_weight_unit = 1.0;
    s.mean_link_weight = 1.0;
  }

  // Runs `step` in this process's grid role: a captain inside a run over its
  // share, the general on a state with the labels only.
  int32_t in_grid_role(const testhost::EdgeList& all, const std::vector<int32_t>& labels, int32_t communities,
                       const std::function<int32_t(CommApp&)>& step) {
    auto as_grid = [&](CommApp& app) {
      take_grid_role(app);
      app.community_count = communities;
      return step(app);
    };
    if (general()) {
      CommApp app{};
      app.options = *options;
      std::vector<int32_t> own_labels = labels;
      app.labels = own_labels.data();
      app.nodes = static_cast<int32_t>(labels.size());
      return as_grid(app);
    }
    int32_t code = -1;
    const int32_t run = run_inspecting(table_of(captain_share(all), 1), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      for (int32_t g = 0; g < communities; ++g) app.community_sizes[g] = 0;
      for (int32_t label : labels) ++app.community_sizes[label];
      code = as_grid(app);
      app.role = kRoleSoloist;
      return 0;
    });
    EXPECT_EQ(run, 0);
    return code;
  }

  // The state of this process's grid part; 0 or the page build's code. The
  // split must outlive the use of the state (forget_split before it ends).
  int32_t become_grid_process(CommApp& app, const GridSplit& split) {
    CommEngineState& s = app.engine_state;
    take_grid_role(app);
    s.rank_node_counts = const_cast<int32_t*>(split.counts.data());
    s.rank_node_offsets = const_cast<int32_t*>(split.offsets.data());
    s.new_id_count = 0;
    s.first_node_id = split.offsets[static_cast<size_t>(rank)];
    s.local_nodes = split.counts[static_cast<size_t>(rank)];
    for (int32_t k = 0; k < app.thread_count; ++k) {
      AdjacencyPageList& list = s.page_lists[k];
      if (list.pool != nullptr) host_pool_destroy(list.pool);
      list = AdjacencyPageList{};
      s.thread_first_node[k] = 0;
      s.thread_last_node[k] = -1;
    }
    if (general()) return 0;
    // Each own node's list: its out-links in link order.
    const int32_t first = s.first_node_id;
    const int32_t local = s.local_nodes;
    std::vector<int32_t> count(static_cast<size_t>(local), 0);
    std::vector<int64_t> start(static_cast<size_t>(local), 0);
    std::vector<int32_t> ids;
    for (int64_t j = 0; j < s.input_links; ++j)
      if (s.link_from[j] >= first && s.link_from[j] < first + local) ++count[static_cast<size_t>(s.link_from[j] - first)];
    for (int32_t i = 1; i < local; ++i) start[static_cast<size_t>(i)] = start[static_cast<size_t>(i - 1)] + count[static_cast<size_t>(i - 1)];
    ids.resize(static_cast<size_t>(s.input_links));
    std::vector<int64_t> fill = start;
    for (int64_t j = 0; j < s.input_links; ++j)
      if (s.link_from[j] >= first && s.link_from[j] < first + local)
        ids[static_cast<size_t>(fill[static_cast<size_t>(s.link_from[j] - first)]++)] = static_cast<int32_t>(j);
    // Nodes dealt to the workers in even runs; the last workers may hold none.
    const int32_t per_thread = (local + app.thread_count - 1) / app.thread_count;
    for (int32_t k = 0; k < app.thread_count && k * per_thread < local; ++k) {
      s.thread_first_node[k] = k * per_thread;
      s.thread_last_node[k] = std::min(local, (k + 1) * per_thread) - 1;
    }
    s.neigh_count = count.data();
    s.neigh_list_start = start.data();
    s.neigh_link_ids = ids.data();
    const int32_t code = runThreadCommand(&app, kCommandCreateMemPage);
    s.neigh_count = nullptr;
    s.neigh_list_start = nullptr;
    s.neigh_link_ids = nullptr;
    return code;
  }
  // The run's clean-up must not see the test's arrays.
  static void forget_split(CommApp& app) {
    app.engine_state.rank_node_counts = nullptr;
    app.engine_state.rank_node_offsets = nullptr;
  }
};
