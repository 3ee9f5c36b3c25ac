// What the single-threaded and the threaded betweenness and closeness runs
// share: their arguments, the checks made before anything is written, the
// source list, the clearing of the results, the job name of the progress
// rows and the normalisations that end a completed run.
#pragma once

#include <cstdint>

#include "brontelk/src/betweenness/search_graph.h"
#include "brontelk/src/betweenness/source_search.h"
#include "core/threads/worker_progress.h"

struct Graph;
struct GraphCentrBrandesWork;
struct GraphCentrOptions;
struct GraphExtSettings;
struct Stopwatch;

// The arguments of one call as the caller gives them.
struct BetweenCloseCall {
  const Graph* graph;
  const GraphCentrOptions* options;
  GraphCentrBrandesWork* work;
  BetweenCloseTargets results;
  double* largest_distance;
  int32_t weighted;
  int32_t source_count;
  const int32_t* sources;  // null: every node in order
};

// The arguments in the order both entry points take them.
BetweenCloseCall BetweenClose_Gather(const Graph* graph, const GraphCentrOptions* options,
                                     GraphCentrBrandesWork* work, double* node_betweenness, double* link_betweenness,
                                     double* closeness, double* in_sum, double* out_sum, double* largest_distance,
                                     int32_t* unreached_as_target, int32_t* unreached_as_source, int32_t weighted,
                                     int32_t source_count, const int32_t* sources);

// Where the assertions of the runs report from, as the host's logs have always shown them.
constexpr char16_t kSerialAssertSource[] = u"brontelk/src/grcentr";
constexpr char16_t kThreadedAssertSource[] = u"brontelk/src/grtcentr";

// One call's run-scoped blocks, given back on every exit: the source list
// when the run made it, the stopwatch, and the adjacency in the search graph.
class BetweenCloseRun {
 public:
  explicit BetweenCloseRun(const BetweenCloseCall& call);
  ~BetweenCloseRun();
  BetweenCloseRun(const BetweenCloseRun&) = delete;
  BetweenCloseRun& operator=(const BetweenCloseRun&) = delete;

  // The checks that come before any write: every listed source within 0 to
  // n - 1 and listed once (a repeat would be searched and normalised twice),
  // a closeness array with both unreached-count arrays (and on directed
  // graphs both sums) and a variant from 0 to 3, link betweenness only on a
  // graph whose links carry serials (0x803fc003, or 0x803fc002 when the
  // check's marks cannot be had); then the stopwatch, when the settings have
  // a timer service (its code). 0 when the run may go on.
  int32_t begin();
  // The listed sources, or a list of every node made here; 0 or 0x803fc002.
  int32_t take_sources();
  // Clears every result array given.
  void clear_results() const;
  // Builds the adjacency that the searches share; 0 or its code.
  int32_t build_search_graph();
  // The two progress-table headers at print level 2 and more.
  void send_headers() const;
  // After every source was searched: closeness under option 211, then
  // betweenness under option 212. 0 or the closeness normalisation's code.
  int32_t normalize() const;

  const BetweenCloseCall& call() const { return call_; }
  GraphExtSettings* settings() const { return settings_; }
  SearchMode mode() const;
  Stopwatch* stopwatch() const { return stopwatch_; }
  const int32_t* sources() const { return sources_; }
  int32_t source_count() const { return source_count_; }
  const SearchGraph& search_graph() const { return search_graph_; }
  // The job name field of the progress rows.
  const char16_t* job_name() const { return job_name_; }

 private:
  int32_t check_arguments() const;
  int32_t start_stopwatch();

  BetweenCloseCall call_;
  GraphExtSettings* settings_;  // the graph's: messages, memory, timer
  Stopwatch* stopwatch_ = nullptr;
  const int32_t* sources_ = nullptr;
  int32_t* made_sources_ = nullptr;
  int32_t source_count_ = 0;
  SearchGraph search_graph_;
  char16_t job_name_[kProgressNameUnits];
};
