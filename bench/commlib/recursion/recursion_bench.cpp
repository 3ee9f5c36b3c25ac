// The refinement of large communities on 1 and on 8 recursion workers, on
// gapbs's Kronecker graph of 2^16 nodes, degree 16, simple and undirected,
// with a size limit of 1000. Two measures, each the median of a few runs:
// the refinement alone (links, pool, sub-solves, component split) of a
// planted partition of 64 blocks of 1024 nodes labelled by block, and a whole
// run of the engine on the Kronecker graph (label propagation with the
// refinement at every level).
// Goal: 8 threads at least 4 times as fast as 1.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "commlib/components/conn_comp_recur.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/entry/engine_entry.h"
#include "commlib/recursion/lp_recur.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"

namespace {

// Two generated graphs are wrapped as link tables that borrow the vectors' storage, and both go
// through the engine with one shared options object whose thread count is rewritten before each
// run. For the refinement alone, a callback handed to gridCommMainWithSteps loads the planted
// labels, calls lpRecurT and then connCompRecur, and passes time and count back through Grown. The
// other measure calls gridCommMain on the Kronecker table, first with the size limit and then
// without it. A failed refinement ends the process, while a failed whole run only ends that
// measure.
constexpr int32_t kScale = 16;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 27491;
constexpr int32_t kSizeLimit = 1000;
constexpr int32_t kBlocks = 64;
constexpr int32_t kBlockNodes = 1024;
constexpr int32_t kInnerLinks = 8;
constexpr int kRepeats = 3;
constexpr double kGoal = 4.0;

using Clock = std::chrono::steady_clock;

// Takes a copy, so the caller's order of runs is kept. The list must not be empty; with an even
// count the upper middle value is returned, so {1, 2, 3, 4} gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A planted partition: kBlocks blocks of kBlockNodes nodes, each node drawing
// kInnerLinks links inside its block and one to any node; the blocks are
// the labelling the refinement takes apart.
RandomLinks planted_links(std::vector<int32_t>* labels) {
  RandomLinks links;
  uint64_t state = kSeed;
  // A linear congruential step whose unsigned wrap modulo 2^64 is intended. The shift by 33 keeps
  // the upper 31 bits, so the value fits a non-negative int32_t before and after the remainder;
  // below must be positive.
  auto draw = [&state](int32_t below) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(below));
  };
  const int32_t nodes = kBlocks * kBlockNodes;
  labels->assign(static_cast<size_t>(nodes), 0);
  for (int32_t v = 0; v < nodes; ++v) {
    // Blocks are runs of consecutive nodes: node 2050 lies in block 2050 / 1024 = 2 and draws its
    // inner links from 2048 to 3071.
    const int32_t block = v / kBlockNodes;
    (*labels)[static_cast<size_t>(v)] = block;
    for (int32_t k = 0; k < kInnerLinks; ++k) {
      const int32_t u = block * kBlockNodes + draw(kBlockNodes);
      // A draw of the node itself is dropped, not repeated, so a node may end with fewer than 8
      // inner links. Duplicates stay, and each link is stored in the drawn direction only.
      if (u == v) continue;
      links.from.push_back(v);
      links.to.push_back(u);
    }
    // Drawn from the whole graph, so it may still land in the node's own block.
    const int32_t u = draw(nodes);
    if (u == v) continue;
    links.from.push_back(v);
    links.to.push_back(u);
  }
  return links;
}

// Labels and sizes go into the timed step, with one size per block; seconds and communities come
// back from it and are overwritten by each run.
struct Grown {
  std::vector<int32_t> labels;
  std::vector<int32_t> sizes;
  double seconds = 0.0;
  int32_t communities = 0;
};

struct Refined {
  double seconds = 0.0;
  int32_t communities = 0;
};

// The refinement alone, timed inside a run whose level step it replaces.
Refined refine_alone(CommEngineInterface* record, GraphLinkTable* table, CommOptions* options, int32_t threads,
                     Grown* grown) {
  // The options are shared, so this value stays set until the next run replaces it.
  options->engine_threads = threads;
  int32_t status = 0;
  CommSolution* solution = initComm(options, &status);
  // The lambda captures nothing; the Grown it works on reaches it through the context pointer.
  const EngineSteps steps{[](CommApp* app, CommSolution*, void* context) {
                            auto* g = static_cast<Grown*>(context);
                            // Each run starts from the same planted labels because the engine's
                            // array gets a copy. That array must hold at least as many entries as
                            // g->labels.
                            std::copy(g->labels.begin(), g->labels.end(), app->labels);
                            app->community_count = static_cast<int32_t>(g->sizes.size());
                            // The clock starts after the labels are loaded, so the engine's set-up
                            // and this copy stay out of the time.
                            const auto start = Clock::now();
                            int32_t code = lpRecurT(app, app->labels, g->sizes.data());
                            if (code == 0) code = connCompRecur(app, app->engine_state.work_pool);
                            g->seconds = std::chrono::duration<double>(Clock::now() - start).count();
                            g->communities = app->community_count;
                            return code;
                          },
                          grown};
  const int32_t code = gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
  GraphComm_FreeResults(solution);
  if (code != 0) {
    std::fprintf(stderr, "refinement failed: 0x%08x\n", static_cast<unsigned>(code));
    std::exit(1);
  }
  return {grown->seconds, grown->communities};
}

// A whole run of the engine; its code, and the seconds.
int32_t whole_run(CommEngineInterface* record, GraphLinkTable* table, CommOptions* options, int32_t threads,
                  double* seconds, int32_t* communities) {
  options->engine_threads = threads;
  int32_t status = 0;
  CommSolution* solution = initComm(options, &status);
  const auto start = Clock::now();
  // Only this call is timed; creating and freeing the solution fall outside.
  const int32_t code = gridCommMain(record, kRoleSoloist, 0, table, options, nullptr, solution);
  *seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *communities = code == 0 && solution->levels > 0 ? solution->communities[solution->levels - 1] : -1;
  // The community count is read before this call, since it lives in the solution. It is -1 when
  // the run failed or gave no level.
  GraphComm_FreeResults(solution);
  return code;
}

}  // namespace

int main() {
  CommunityBenchHost bench("recursion bench");
  GraphExtSettings& settings = bench.settings;
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&settings, &status);
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (options == nullptr || record == nullptr) return 1;
  options->graph_type = 0;
  // Below the block size of 1024, so each of the 64 planted blocks is over the limit.
  options->size_limit = kSizeLimit;

  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  GraphLinkTable table{};
  table.settings = &settings;
  table.link_count = static_cast<int64_t>(links.from.size());
  table.node_count = int32_t{1} << kScale;
  // The table's fields are not const, hence the cast. The vectors keep ownership and must outlive
  // the table, which is therefore never destroyed here.
  table.from = const_cast<int32_t*>(links.from.data());
  table.to = const_cast<int32_t*>(links.to.data());
  std::printf("Kronecker graph, 2^%d nodes, degree %d: %zu links; size limit %d; median of %d runs\n", kScale,
              kDegree, links.from.size(), kSizeLimit, kRepeats);

  Grown grown;
  const RandomLinks planted = planted_links(&grown.labels);
  grown.sizes.assign(kBlocks, kBlockNodes);
  // The copy keeps the settings pointer; the counts and link arrays are replaced below.
  GraphLinkTable planted_table = table;
  planted_table.link_count = static_cast<int64_t>(planted.from.size());
  planted_table.node_count = kBlocks * kBlockNodes;
  planted_table.from = const_cast<int32_t*>(planted.from.data());
  planted_table.to = const_cast<int32_t*>(planted.to.data());
  std::vector<double> alone[2];
  int32_t alone_communities[2] = {};
  // Both thread counts run in every round, so a slow drift of the machine touches both.
  for (int r = 0; r < kRepeats; ++r) {
    for (int t = 0; t < 2; ++t) {
      const Refined refined = refine_alone(record, &planted_table, options, t == 0 ? 1 : 8, &grown);
      alone[t].push_back(refined.seconds);
      alone_communities[t] = refined.communities;
    }
  }
  const double alone_one = median(alone[0]);
  const double alone_eight = median(alone[1]);
  std::printf("  refinement of a planted partition, %d blocks of %d nodes, %zu links: 1 thread %.4f s (%d "
              "communities), 8 threads %.4f s (%d communities)\n",
              kBlocks, kBlockNodes, planted.from.size(), alone_one, alone_communities[0], alone_eight, alone_communities[1]);
  std::printf("  speed-up 1 / 8 threads: %.2f (goal: at least %g)\n", alone_one / alone_eight, kGoal);

  std::vector<double> whole[2];
  int32_t whole_communities[2] = {};
  for (int r = 0; r < kRepeats; ++r) {
    for (int t = 0; t < 2; ++t) {
      double seconds = 0.0;
      const int32_t code = whole_run(record, &table, options, t == 0 ? 1 : 8, &seconds, &whole_communities[t]);
      if (code != 0) {
        std::printf("  whole run with the size limit: code 0x%08x, not measured\n", static_cast<unsigned>(code));
        // The break leaves only the inner loop; setting r to kRepeats stops the outer one too.
        r = kRepeats;
        break;
      }
      whole[t].push_back(seconds);
    }
  }
  // The 1-thread run comes first in a round and any failure stops both loops, so a time for 8
  // threads implies one for 1 thread, and both medians have input.
  if (!whole[1].empty()) {
    std::printf("  whole run: 1 thread %.4f s (%d communities), 8 threads %.4f s (%d communities)\n", median(whole[0]),
                whole_communities[0], median(whole[1]), whole_communities[1]);
    std::printf("  speed-up 1 / 8 threads: %.2f (goal: at least %g)\n", median(whole[0]) / median(whole[1]), kGoal);
    // The same runs without the limit: what the refinement adds.
    options->size_limit = 0;
    std::vector<double> plain[2];
    for (int r = 0; r < kRepeats; ++r)
      for (int t = 0; t < 2; ++t) {
        double seconds = 0.0;
        int32_t communities = 0;
        if (whole_run(record, &table, options, t == 0 ? 1 : 8, &seconds, &communities) == 0)
          plain[t].push_back(seconds);
      }
    // Here a failed run is skipped without stopping the loops, so each list has to be checked.
    if (!plain[0].empty() && !plain[1].empty())
      std::printf("  without the limit: 1 thread %.4f s, 8 threads %.4f s\n", median(plain[0]), median(plain[1]));
  }
  commTerminate(&record->head);
  // The options go back to the pool they were created from while the bench host still exists.
  host_pool_free(settings.pool, options);
  HostKernel_Store(nullptr);
  return 0;
}
