// A whole grid run with every output table and the size limit, on 1, 2 and
// 4 captains of 2 worker threads each (or as told): gapbs's Kronecker graph of 2^18 nodes,
// degree 16, every link in both directions, isolated nodes dropped, read as
// rows (labels the zero-padded node numbers, each captain a stretch of whole
// from nodes) by the grid launcher under mpirun, this program being the
// client. Options: the tables of links inside communities, node labels,
// community sizes, levels, overlap rows and links between communities, and
// a size limit of 1000 so that the refinement of large communities runs.
// Each figure is the client's span from sending the options to the end
// marker (rows are parsed before it starts), the median over rounds that
// take the captain counts in turn; each process's processor seconds show
// how the work divides when others load the machine. One more run per
// captain count without tables shows what keeping them costs.
// Goal: 4 captains at least 2x faster than 1.
//
// Usage (Release build, mpirun on the path):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCHMARKS=ON
//   cmake --build build-bench -j 4 --target grid_scaling_bench grid_launcher dranfeld
//   ./build-bench/bench/grid_scaling_bench [ROUNDS [CAPTAINS [BARE_ROUNDS [THREADS]]]]
// ROUNDS: with every table (default 3, 0 for none); CAPTAINS: a list such as
// 1,4 (default 1,2,4), each count timed against the first; BARE_ROUNDS:
// without tables (default 1), each count's best against the first's;
// THREADS: worker threads per process (default 2).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/first_touch_cost.h"
#include "bench/support/grid_client_run.h"
#include "bench/support/machine_load.h"
#include "bench/support/median_time.h"
#include "bench/support/row_directory.h"
#include "bench/support/symmetric_rows.h"
#include "commlib/entry/engine_entry.h"
#include "core/settings/options_free.h"

namespace {

constexpr int32_t kScale = 18;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 20261216;
constexpr int32_t kDefaultThreads = 2;
constexpr int32_t kSizeLimit = 1000;
constexpr int32_t kLabelDigits = 6;
constexpr int32_t kLabelWidth = 8;
constexpr int32_t kTimeoutSeconds = 600;

// "1,2,4" or another list of captain counts.
std::vector<int32_t> captain_counts(const char* list) {
  std::vector<int32_t> counts;
  for (const char* at = list; *at != 0;) {
    char* end = nullptr;
    const long count = std::strtol(at, &end, 10);
    if (end == at || count < 1 || count > 64) return {};
    counts.push_back(static_cast<int32_t>(count));
    at = *end == ',' ? end + 1 : end;
  }
  return counts;
}

void ask_tables(CommOptions* options, int32_t asked) {
  options->inner_link_table = asked;
  options->grid_table_257 = asked;
  options->grid_table_259 = asked;
  options->grid_table_260 = asked;
  options->overlap_rows = asked;
  options->community_links = asked;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
  const int rounds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 3;
  const std::vector<int32_t> counts = captain_counts(argc > 2 ? argv[2] : "1,2,4");
  if (counts.empty()) return 2;
  const int bare_rounds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 1;
  const int32_t threads = argc > 4 ? std::atoi(argv[4]) : kDefaultThreads;
  if (threads < 1 || threads > 64) return 2;
  CommunityBenchHost bench("grid scaling bench");
  const SymmetricLinks links = symmetric_links(make_kronecker_links(kScale, kDegree, false, kSeed, 0), 1 << kScale);
  RowDirectory rows;
  if (!rows.ok()) return 1;
  for (int32_t captains : counts) {
    const std::string directory = rows.path() + "/c" + std::to_string(captains);
    if (mkdir(directory.c_str(), 0700) != 0 || !write_captain_rows(links, captains, kLabelDigits, directory)) return 1;
  }
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&bench.settings, &status);
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (options == nullptr || record == nullptr) return 1;
  options->algorithm = 12;
  options->graph_type = 1;
  options->engine_threads = threads;
  options->size_limit = kSizeLimit;
  options->grid_words[kGridWordFromWidth] = kLabelWidth;
  options->grid_words[kGridWordToWidth] = kLabelWidth;
  std::printf("Kronecker graph, 2^%d nodes, degree %d: %d nodes with links, %zu rows (both directions); "
              "size limit %d, every table; %d threads per process; %d rounds; first touch of a page %.1f us\n",
              kScale, kDegree, links.nodes, links.from.size(), kSizeLimit, threads, rounds, first_touch_microseconds());

  const auto configuration = [&](int32_t captains) {
    return GridConfiguration{captains, threads, rows.path() + "/c" + std::to_string(captains), kLabelWidth,
                             kTimeoutSeconds};
  };
  std::vector<std::vector<double>> times(counts.size());
  std::vector<GridClientFigures> last(counts.size());
  ask_tables(options, 1);
  for (int r = 0; r < rounds; ++r) {
    for (size_t c = 0; c < counts.size(); ++c) {
      last[c] = run_grid_client(bench, record, options, configuration(counts[c]));
      if (!last[c].ok) return 1;
      times[c].push_back(last[c].seconds);
      std::printf("  round %d, %d captain(s): %.3f s, %s (%s)\n", r + 1, counts[c], last[c].seconds,
                  processor_summary(last[c]).c_str(), machine_load().c_str());
    }
  }
  const double first = rounds > 0 ? median_of(times[0]) : 0.0;
  for (size_t c = 0; c < counts.size() && rounds > 0; ++c) {
    std::printf("  %d captain(s) x %d threads: %.3f s (median), %d captain(s) / this %.2f\n", counts[c], threads,
                median_of(times[c]), counts[0], first / median_of(times[c]));
    print_process_timing_levels(last[c], "last round by rank");
  }
  std::printf("  goal: 4 captains at least 2x faster than 1\n");

  ask_tables(options, 0);
  std::vector<double> best(counts.size(), 0.0);
  for (int r = 0; r < bare_rounds; ++r) {
    for (size_t c = 0; c < counts.size(); ++c) {
      const GridClientFigures bare = run_grid_client(bench, record, options, configuration(counts[c]));
      if (!bare.ok) return 1;
      if (r == 0 || bare.seconds < best[c]) best[c] = bare.seconds;
      std::printf("  without tables, %d captain(s): %.3f s, %s (%s)\n", counts[c], bare.seconds,
                  processor_summary(bare).c_str(), machine_load().c_str());
    }
  }
  for (size_t c = 0; c < counts.size() && bare_rounds > 0; ++c) {
    std::printf("  without tables, %d captain(s) x %d threads: %.3f s (best), %d captain(s) / this %.2f\n", counts[c],
                threads, best[c], counts[0], best[0] / best[c]);
  }
  std::printf("  first touch of a page now %.1f us\n", first_touch_microseconds());
  commTerminate(&record->head);
  Options_Free(options);
  return 0;
}
