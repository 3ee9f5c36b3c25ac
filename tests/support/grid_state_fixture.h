// Engine tests of the grid steps under mpirun. Every process runs the same
// one-machine road on the same directed table (the reference), then turns
// the state after the input into its own grid part: the general holds no
// node and no page, each captain a range of node numbers with the pages of
// its own nodes' out-links, as the grid input leaves them.
#pragma once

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

class GridStateTest : public MpiGridTest<EngineTest> {
 protected:


  // A directed table of both directions of every link, in the order a
  // single machine lists them: node by node, each node's links in edge order.
  GraphLinkTable* both_ways(const testhost::EdgeList& edges) {
    testhost::EdgeList directed;
    directed.node_count = edges.node_count;
    std::vector<std::vector<size_t>> at(static_cast<size_t>(edges.node_count));
    for (size_t j = 0; j < edges.from.size(); ++j) {
      at[static_cast<size_t>(edges.from[j])].push_back(j);
      if (edges.from[j] != edges.to[j]) at[static_cast<size_t>(edges.to[j])].push_back(j);
    }
    for (int32_t v = 0; v < edges.node_count; ++v) {
      for (size_t j : at[static_cast<size_t>(v)]) {
        directed.from.push_back(v);
        directed.to.push_back(edges.from[j] == v ? edges.to[j] : edges.from[j]);
        if (!edges.weights.empty()) directed.weights.push_back(edges.weights[j]);
      }
    }
    return table_of(directed, 1);
  }

  // The state of this process's grid part; 0 or the page build's code. The
  // split must outlive the use of the state (forget_split before it ends).
  int32_t become_grid_process(CommApp& app, const GridSplit& split) {
    CommEngineState& s = app.engine_state;
    app.role = general() ? kRoleGeneral : kRoleCaptain;
    app.general_rank = captains;
    app.own_rank = rank;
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
