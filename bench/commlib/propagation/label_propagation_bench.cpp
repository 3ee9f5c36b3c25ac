// Community algorithm 12, the engine's parallel label propagation with its
// component split, modularity and small-community merge, run whole through
// the engine's driver on 1, 2, 4 and 8 worker threads, against igraph's
// igraph_community_label_propagation on the same graph in the same process.
// Per thread count: the whole run's time (median over rounds, each round
// beside one igraph run so that a drift of the machine's load touches both),
// the speed-up over 1 thread, whether the labels are those of 1 thread, one
// run in a child forked for it (its pages as fresh as those of a process
// that runs once, as the example host does), and each phase's share of the
// rounds' wall time with its processor seconds, the driver's alone (the
// serial part) and its page faults.
// Goals: 8 threads at least 4x faster than 1 on graphs of 10^6 links and
// more; on the Kronecker graph of scale 16 no slower than igraph.
//
//   engine_label_propagation_bench [--threads 1,2,4,8] [--rounds N] [--no-igraph] [GRAPH...]
//   GRAPH: kronecker:SCALE:DEGREE:RESOLUTION or planted:NODES:LINKS:BLOCK:RESOLUTION
//   (default: kronecker:16:16:1 kronecker:18:16:1 planted:200000:1600000:200:0.02)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/forked_run.h"
#include "bench/support/machine_load.h"
#include "bench/support/planted_partition_links.h"
#include "commlib/base/engine_phases.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/driver/level_loop.h"
#include "commlib/entry/engine_entry.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"
#include "core/settings/options_free.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr uint64_t kSeed = 20261216;
constexpr double kInnerShare = 0.8;  // planted partition: links inside a block

const char* const kPhaseNames[kEnginePhases] = {
    "set-up",     "input",         "pages",       "level start", "label update", "gather labels",
    "count",      "hand over",     "components",  "modularity",  "second phase graph", "merge",
    "refinement", "level output",  "clean-up"};

struct GraphSpec {
  std::string text;
  std::string title;
  RandomLinks links;
  int32_t nodes = 0;
  double resolution = 1.0;
};

struct Settings {
  std::vector<int32_t> threads{1, 2, 4, 8};
  int rounds = 3;
  bool igraph = true;
  std::vector<std::string> graphs;
};

double wall_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double processor_now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
// The calling thread's: the driver's, while the workers wait or work.
double driver_now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
// Pages touched for the first time: on some virtual machines each costs tens of microseconds.
int64_t page_faults_now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Wall seconds, processor seconds (all threads and the driver's alone) and
// page faults per phase, summed over the runs it saw.
struct PhaseClock {
  double wall[kEnginePhases] = {};
  double processor[kEnginePhases] = {};
  double driver[kEnginePhases] = {};
  int64_t faults[kEnginePhases] = {};
  double wall_mark = 0.0;
  double processor_mark = 0.0;
  double driver_mark = 0.0;
  int64_t faults_mark = 0;

  void start() {
    wall_mark = wall_now();
    processor_mark = processor_now();
    driver_mark = driver_now();
    faults_mark = page_faults_now();
  }
  static double sum(const double* values) {
    double total = 0.0;
    for (int32_t p = 0; p < kEnginePhases; ++p) total += values[p];
    return total;
  }
  static void phase_done(void* context, int32_t phase) {
    auto* self = static_cast<PhaseClock*>(context);
    const double wall = wall_now();
    const double processor = processor_now();
    const double driver = driver_now();
    const int64_t faults = page_faults_now();
    if (phase >= 0 && phase < kEnginePhases) {
      self->wall[phase] += wall - self->wall_mark;
      self->processor[phase] += processor - self->processor_mark;
      self->driver[phase] += driver - self->driver_mark;
      self->faults[phase] += faults - self->faults_mark;
    }
    self->wall_mark = wall;
    self->processor_mark = processor;
    self->driver_mark = driver;
    self->faults_mark = faults;
  }
};

struct EngineRun {
  CommEngineInterface* record;
  GraphLinkTable* table;
  CommOptions* options;
  CommSolution* solution = nullptr;
  PhaseClock clock;

  void operator()() {
    GraphComm_FreeResults(solution);
    int32_t status = 0;
    solution = initComm(options, &status);
    const EngineSteps steps{runLevels, &clock, PhaseClock::phase_done};
    clock.start();
    const int32_t code = gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
    if (code != 0 || solution->status != 0) {
      std::fprintf(stderr, "engine run failed: 0x%08x, status %d\n", static_cast<unsigned>(code), solution->status);
      std::exit(1);
    }
  }
  std::vector<int32_t> labels() const {
    return std::vector<int32_t>(solution->community_numbers[0], solution->community_numbers[0] + solution->nodes);
  }
};

bool parse_list(const char* text, std::vector<int32_t>* values) {
  values->clear();
  for (const char* p = text; *p != 0;) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p || value < 1 || value > 255) return false;
    values->push_back(static_cast<int32_t>(value));
    p = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != 0) return false;
  }
  return !values->empty();
}

bool parse_settings(int argc, char** argv, Settings* settings) {
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--threads") == 0 && a + 1 < argc) {
      if (!parse_list(argv[++a], &settings->threads)) return false;
    } else if (std::strcmp(argv[a], "--rounds") == 0 && a + 1 < argc) {
      settings->rounds = std::max(1, std::atoi(argv[++a]));
    } else if (std::strcmp(argv[a], "--no-igraph") == 0) {
      settings->igraph = false;
    } else if (argv[a][0] != '-') {
      settings->graphs.emplace_back(argv[a]);
    } else {
      return false;
    }
  }
  if (settings->graphs.empty())
    settings->graphs = {"kronecker:16:16:1", "kronecker:18:16:1", "planted:200000:1600000:200:0.02"};
  return true;
}

bool make_graph(const std::string& text, GraphSpec* graph) {
  graph->text = text;
  long long a = 0, b = 0, c = 0;
  double resolution = 0.0;
  char title[160];
  if (std::sscanf(text.c_str(), "kronecker:%lld:%lld:%lf", &a, &b, &resolution) == 3 && a >= 1 && a <= 26 &&
      b >= 1 && resolution > 0.0) {
    graph->links = make_kronecker_links(static_cast<int32_t>(a), static_cast<int32_t>(b), false, kSeed, 0);
    graph->nodes = int32_t{1} << a;
    std::snprintf(title, sizeof(title), "Kronecker graph, 2^%lld nodes, degree %lld", a, b);
  } else if (std::sscanf(text.c_str(), "planted:%lld:%lld:%lld:%lf", &a, &b, &c, &resolution) == 4 && a >= 2 &&
             a <= INT32_MAX && b >= 0 && c >= 2 && c <= a && resolution > 0.0) {
    graph->links = make_planted_partition_links(static_cast<int32_t>(a), b, static_cast<int32_t>(c), kInnerShare,
                                                kSeed);
    graph->nodes = static_cast<int32_t>(a);
    std::snprintf(title, sizeof(title), "planted partition, %lld nodes in blocks of %lld, %.0f%% of links inside", a,
                  c, 100.0 * kInnerShare);
  } else {
    return false;
  }
  graph->resolution = resolution;
  graph->title = title;
  return !graph->links.from.empty();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One run in a process of its own: its pages as fresh as the example host's.
struct FreshRun {
  double seconds;
  PhaseClock phases;
};

struct ThreadFigures {
  int32_t threads = 0;
  double seconds = 0.0;    // median whole run
  FreshRun fresh{};
  double reference = 0.0;  // median igraph, beside it
  double ratio = 0.0;      // median of ours / igraph per round
  bool same_labels = true;
  int32_t communities = 0;
  double modularity = 0.0;
  PhaseClock phases;       // summed over the rounds
};

// Per phase and thread count: the share of the runs' wall time, their
// processor seconds (all threads, then the driver's alone: serial time) and
// the pages they touched first (in thousands), each summed over the rounds.
void print_phases(const std::vector<ThreadFigures>& figures) {
  std::printf("  %-20s", "phase");
  for (const ThreadFigures& f : figures) std::printf("  %3d thr: wall   cpu s  drv s kflt", f.threads);
  std::printf("\n");
  for (int32_t p = 0; p < kEnginePhases; ++p) {
    bool seen = false;
    for (const ThreadFigures& f : figures) seen = seen || f.phases.wall[p] > 0.0;
    if (!seen) continue;
    std::printf("  %-20s", kPhaseNames[p]);
    for (const ThreadFigures& f : figures) {
      double total = 0.0;
      for (double w : f.phases.wall) total += w;
      std::printf("  %12.1f%% %7.3f %6.3f %4.1f", total > 0 ? 100.0 * f.phases.wall[p] / total : 0.0,
                  f.phases.processor[p], f.phases.driver[p], 1e-3 * static_cast<double>(f.phases.faults[p]));
    }
    std::printf("\n");
  }
  // The driver's share of the processor time is the run's serial part: with
  // it and perfect sharing of the rest, 8 threads could at best reach this.
  for (const ThreadFigures& f : figures) {
    const double serial = PhaseClock::sum(f.phases.driver) / PhaseClock::sum(f.phases.processor);
    std::printf("  %d thread%s: driver %.1f%% of %.3f processor s", f.threads, f.threads > 1 ? "s" : "",
                100.0 * serial, PhaseClock::sum(f.phases.processor));
    if (f.threads == 1) std::printf(", bound on 8 threads %.2fx", 1.0 / (serial + (1.0 - serial) / 8.0));
    std::printf("\n");
  }
}

int bench_graph(CommunityBenchHost& bench, CommEngineInterface* record, const Settings& settings,
                const GraphSpec& graph) {
  GraphLinkTable* table = bench.link_table_of(graph.links, graph.nodes);
  int32_t status = 0;
  CommOptions* options = GraphComm_CreateOptions(&bench.settings, &status);
  if (table == nullptr || options == nullptr) return 1;
  options->algorithm = 12;
  options->graph_type = 0;
  options->resolutions[0] = graph.resolution;
  std::printf("%s: %zu links, simple and undirected, resolution %g; %d rounds; %s\n", graph.title.c_str(),
              graph.links.from.size(), graph.resolution, settings.rounds, machine_load().c_str());
  EngineRun ours{record, table, options, nullptr, {}};
#ifdef QV_BENCH_WITH_IGRAPH
  igraph_t igraph_graph;
  if (settings.igraph) igraph_from_links(&igraph_graph, graph.links, graph.nodes);
  igraph_vector_int_t membership;
  igraph_check(igraph_vector_int_init(&membership, 0));
  auto run_igraph = [&] {
    igraph_check(
        igraph_community_label_propagation(&igraph_graph, &membership, IGRAPH_ALL, nullptr, nullptr, nullptr));
  };
#endif
  std::vector<int32_t> one_thread_labels;
  std::vector<ThreadFigures> figures;
  for (int32_t threads : settings.threads) {
    options->engine_threads = threads;
    ThreadFigures f;
    f.threads = threads;
    ours.clock = PhaseClock{};
    std::vector<double> own, reference, ratios;
    for (int r = 0; r < settings.rounds; ++r) {
      const double start = wall_now();
      ours();
      own.push_back(wall_now() - start);
#ifdef QV_BENCH_WITH_IGRAPH
      if (settings.igraph) {
        const double igraph_start = wall_now();
        run_igraph();
        reference.push_back(wall_now() - igraph_start);
        ratios.push_back(own.back() / reference.back());
      }
#endif
      const std::vector<int32_t> labels = ours.labels();
      if (one_thread_labels.empty()) one_thread_labels = labels;
      f.same_labels = f.same_labels && labels == one_thread_labels;
    }
    f.seconds = median(own);
    if (!reference.empty()) {
      f.reference = median(reference);
      f.ratio = median(ratios);
    }
    f.communities = ours.solution->communities[0];
    f.modularity = ours.solution->modularity[0];
    f.phases = ours.clock;
    f.fresh = run_in_forked_child<FreshRun>([&] {
      ours.clock = PhaseClock{};
      const double start = wall_now();
      ours();
      return FreshRun{wall_now() - start, ours.clock};
    });
    figures.push_back(f);
    const double base = figures.front().seconds;
    std::printf("  ours, %d thread%s: %.4f s, %.2fx the first thread count's speed, %d communities, Q %.6f, %s",
                threads, threads > 1 ? "s" : "", f.seconds, base / f.seconds, f.communities, f.modularity,
                f.same_labels ? "same labels" : "LABELS DIFFER");
    if (f.reference > 0.0)
      std::printf("; igraph %.4f s, ours / igraph %.3f", f.reference, f.ratio);
    std::printf("\n");
    const double fresh_serial = PhaseClock::sum(f.fresh.phases.driver) / PhaseClock::sum(f.fresh.phases.processor);
    int64_t fresh_faults = 0;
    for (int64_t faults : f.fresh.phases.faults) fresh_faults += faults;
    std::printf("    in a fresh process: %.4f s, %.2fx the first thread count's, driver %.1f%% of %.3f processor s, "
                "%.1f k page faults\n",
                f.fresh.seconds, figures.front().fresh.seconds / f.fresh.seconds, 100.0 * fresh_serial,
                PhaseClock::sum(f.fresh.phases.processor), 1e-3 * static_cast<double>(fresh_faults));
  }
  print_phases(figures);
#ifdef QV_BENCH_WITH_IGRAPH
  if (settings.igraph) {
    igraph_real_t q = 0.0;
    igraph_check(igraph_modularity(&igraph_graph, &membership, nullptr, 1.0, IGRAPH_UNDIRECTED, &q));
    std::printf("  igraph_community_label_propagation: %lld communities, Q %.6f\n",
                static_cast<long long>(igraph_vector_int_max(&membership) + 1), q);
  }
  igraph_vector_int_destroy(&membership);
  if (settings.igraph) igraph_destroy(&igraph_graph);
#endif
  GraphComm_FreeResults(ours.solution);
  Options_Free(options);
  GraphLinkTable_Destroy(table);
  bool same = true;
  for (const ThreadFigures& f : figures) same = same && f.same_labels;
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes: the runs are long
  Settings settings;
  if (!parse_settings(argc, argv, &settings)) {
    std::fprintf(stderr,
                 "usage: %s [--threads 1,2,4,8] [--rounds N] [--no-igraph] "
                 "[kronecker:SCALE:DEGREE:RESOLUTION | planted:NODES:LINKS:BLOCK:RESOLUTION ...]\n",
                 argv[0]);
    return 2;
  }
  CommunityBenchHost bench("label propagation bench");
  std::printf("stand-in pools hand out blocks unfilled, as a production host's do\n");
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (record == nullptr) return 1;
  int result = 0;
  for (const std::string& text : settings.graphs) {
    GraphSpec graph;
    if (!make_graph(text, &graph)) {
      std::fprintf(stderr, "not a graph: %s\n", text.c_str());
      return 2;
    }
    result |= bench_graph(bench, record, settings, graph);
  }
  std::printf("goals: 8 threads at least 4x faster than 1 on 10^6 links and more; "
              "on Kronecker scale 16 no slower than igraph\n");
  commTerminate(&record->head);
  return result;
}
