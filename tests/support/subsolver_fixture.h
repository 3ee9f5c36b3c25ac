// Sub-solver tests: options as the refinement sets them for its sub-solves,
// a solution with a level pool, the host's tree extension, and solves of
// edge lists whose nodes stand at chosen global indexes.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "commlib/recursion/lp_recur.h"
#include "commlib/subsolver/solve_sub_community.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/solution_memory.h"
#include "core/settings/options_free.h"
#include "host/ferqon.h"
#include "tests/support/community_host_fixture.h"

class SubSolverTest : public CommunityHostTest {
 protected:
  void SetUp() override {
    CommunityHostTest::SetUp();
    int32_t status = -1;
    options = GraphComm_CreateOptions(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    setSubRunOptions(options);
    solution = initComm(options, &status);
    ASSERT_EQ(status, kStatusOk);
    ferqon = host_load_extension(kFerqonName, nullptr);
    ASSERT_NE(ferqon, nullptr);
  }
  void TearDown() override {
    host_release_extension(ferqon);
    GraphComm_FreeResults(solution);
    Options_Free(options);
    CommunityHostTest::TearDown();
  }

  // Solves the edge list with the size limit; node i stands at global index
  // `offset` + i of `numbers` (-2 where no node stands). The counter starts at `first`.
  int32_t solve(const testhost::EdgeList& edges, int32_t limit, std::vector<int32_t>* numbers, int32_t* counter,
                int32_t offset = 0) {
    options->size_limit = limit;
    std::vector<int32_t> global(static_cast<size_t>(edges.node_count));
    for (int32_t i = 0; i < edges.node_count; ++i) global[static_cast<size_t>(i)] = offset + i;
    numbers->assign(static_cast<size_t>(offset + edges.node_count), -2);
    if (solution->level_pool == nullptr) createSolutionMemory(solution);
    const SubProblem problem{edges.from.data(), edges.to.data(), edges.weights.empty() ? nullptr : edges.weights.data(),
                             global.data(), edges.node_count, static_cast<int64_t>(edges.from.size())};
    return solveSubCommunity(&settings, ferqon, problem, solution, options, SubResult{counter, numbers->data()});
  }

  // The pieces as sets of local nodes (global index - offset), keyed by their numbers.
  static std::map<int32_t, std::set<int32_t>> pieces(const std::vector<int32_t>& numbers, int32_t offset = 0) {
    std::map<int32_t, std::set<int32_t>> out;
    for (size_t i = static_cast<size_t>(offset); i < numbers.size(); ++i)
      out[numbers[i]].insert(static_cast<int32_t>(i) - offset);
    return out;
  }

  // Modularity at resolution 1 of a partition of an unweighted undirected edge list.
  static double modularity(const testhost::EdgeList& edges, const std::vector<int32_t>& part) {
    std::map<int32_t, double> inside;
    std::map<int32_t, double> degree;
    const double m = static_cast<double>(edges.from.size());
    for (size_t l = 0; l < edges.from.size(); ++l) {
      const int32_t a = part[static_cast<size_t>(edges.from[l])];
      const int32_t b = part[static_cast<size_t>(edges.to[l])];
      if (a == b) inside[a] += 1.0;
      degree[a] += 1.0;
      degree[b] += 1.0;
    }
    double q = 0.0;
    for (const auto& [c, d] : degree) q += inside[c] / m - (d / (2.0 * m)) * (d / (2.0 * m));
    return q;
  }

  CommOptions* options = nullptr;
  CommSolution* solution = nullptr;
  HostExtension* ferqon = nullptr;
};
