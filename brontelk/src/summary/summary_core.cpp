/*
 * Summarises one graph by running a fixed sequence of blocks over it and storing their figures in
 * the results. The options and weights are checked first, and a failed check skips all the blocks.
 * run_block then times each requested block and closes it, while Core adds up the stopwatch
 * segments that the restarts would otherwise lose. A returned code stands for a failed step, the
 * results' status for the outcome of the analysis. Whichever way the blocks end, finish adds the
 * call's time to the results and sends the closing lines.
 */
#include "brontelk/src/summary/summary_core.h"

#include <initializer_list>

#include "brontelk/src/path_stats/path_stats.h"
#include "brontelk/src/path_stats/path_stats_search.h"
#include "brontelk/src/path_stats/path_stats_tally.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary/summary_approx_diameter.h"
#include "brontelk/src/summary/summary_block_end.h"
#include "brontelk/src/summary/summary_blocks.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary/summary_report.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_weight_check.h"
#include "host/host_sync.h"
#include "core/settings/separator_report.h"
#include "core/threads/stopwatch.h"
#include "host/status.h"

namespace {

constexpr int32_t kStatusRunError = -2;
constexpr int32_t kStatusNotApplicable = -3;
constexpr int32_t kStatusWeightTooLarge = -8;
constexpr int32_t kStatusWeightMissing = -9;
constexpr double kWeightLimit = 1.3407807929943e154;
constexpr HostCode kMessageWeightTooLarge{0x82fff0fau};
constexpr HostCode kMessageWeightMissing{0x82fff102u};
constexpr HostCode kMessageNegativeWeight{0x82fff0f8u};

bool asks_weighted(int32_t selector) { return selector == 1 || selector == 3; }

// One call: the graph's settings for messages, the stopwatch's segments
// added up so the whole call's time survives the restarts of every block.
struct Core {
  Graph* graph;
  GraphSummaryResults* results;
  const GraphSummaryOptions* options;
  const GraphExtSettings* settings;
  Stopwatch* stopwatch;
  bool skip_poll = false;
  // Sums of the segments closed so far in this call; finish moves them into the results.
  double call_cpu = 0.0;
  double call_real = 0.0;

  // Reads the running segment into the call's totals; gives its figures.
  void read_segment(double* cpu, double* real) {
    *cpu = Stopwatch_CpuSeconds(stopwatch);
    *real = stopwatch->real_elapsed;
    // A segment may be read this way only once, or it counts twice. With 0.1 s of checks and
    // blocks of 1.0 s and 2.0 s, the two restarts add 0.1 and 1.0 and finish adds 2.0, giving 3.1
    // s.
    call_cpu += *cpu;
    call_real += *real;
  }

  int32_t restart() {
    // Without a stopwatch the run goes on untimed; that is no error.
    if (stopwatch == nullptr) return kStatusOk;
    double cpu = 0.0, real = 0.0;
    read_segment(&cpu, &real);
    return Stopwatch_Start(stopwatch);
  }
};

// Option and weight checks; a failure sets the status, sends its message and gives false.
bool check(const Core& core) {
  const GraphSummaryOptions* options = core.options;
  GraphSummaryResults* results = core.results;
  // In a run by group the table has passed the same tests, but they are made again here for each
  // subgraph.
  const bool directed = Graph_GetType(core.graph) != 0;
  if (directed && (options->components == 2 || options->components == 3)) {
    SummaryReport_SendText(core.settings, kLevelError, kMessageSummaryNotDirected, u"biconnected components");
    results->status = kStatusNotApplicable;
    return false;
  }
  if (directed && options->approx_diameter != 0) {
    SummaryReport_SendText(core.settings, kLevelError, kMessageSummaryNotDirected, u"approximate diameter");
    results->status = kStatusNotApplicable;
    return false;
  }
  // Weights are looked at only when a weighted measure is asked for, so other runs neither pay for
  // the scan nor fail on a bad weight.
  if (!asks_weighted(options->path_statistics) && !asks_weighted(options->approx_diameter)) return true;
  const int32_t weights = Graph_CheckWeights(core.graph, kWeightLimit);
  if (weights == kWeightCheckTooLarge) {
    SummaryReport_Send(core.settings, kLevelError, kMessageWeightTooLarge, kWeightLimit);
    results->status = kStatusWeightTooLarge;
  } else if (weights == kWeightCheckMissing) {
    SummaryReport_Send(core.settings, kLevelError, kMessageWeightMissing);
    results->status = kStatusWeightMissing;
  } else if (Graph_HasNegativeWeight(core.graph) != 0) {
    // Reached only when no weight is too large or missing, so a graph with several faults reports
    // those first.
    SummaryReport_Send(core.settings, kLevelError, kMessageNegativeWeight);
    results->status = kStatusRunError;
  } else {
    return true;
  }
  return false;
}

int32_t run_shortest_paths(Core& core, uint64_t* memory) {
  int32_t rc = kStatusOk;
  GraphShortPathState* state = GraphShortPath_CreateState(core.graph, nullptr, &rc);
  // A null state without an error code is turned into a failure, so that the search is never
  // started on it.
  if (rc == kStatusOk && state == nullptr) rc = kStatusOutOfMemory;
  if (rc == kStatusOk) rc = GraphSummary_ShortPathStats(core.graph, state, core.results, core.options, memory);
  GraphShortPath_FreeState(state);
  return rc;
}

// A traversal failure other than memory is the run error -2 with code 0.
int32_t run_approx_diameter(Core& core) {
  int32_t rc = kStatusOk;
  GraphShortPathState* state = GraphShortPath_CreateState(core.graph, nullptr, &rc);
  if (rc == kStatusOk && state == nullptr) rc = kStatusOutOfMemory;
  const int32_t selector = core.options->approx_diameter;
  GraphExtSettings* settings = Graph_GetSettings(core.graph);
  // The state, adjacencies and searcher are built once and serve both weightings.
  PathAdjacencies adjacencies;
  if (rc == kStatusOk) rc = adjacencies.build(core.graph, settings->pool, selector);
  // Zeroed at the start because the close below runs even when the opening was never reached.
  PathSearcher searcher{};
  if (rc == kStatusOk) rc = PathSearcher_Open(&searcher, core.graph, settings, state, &adjacencies);
  // Weighted goes first, each kind only if the selector asks for it; a failure or interruption in
  // the first leaves out the second.
  for (PathWeighting w : {PathWeighting::weighted, PathWeighting::unweighted}) {
    if (rc != kStatusOk) break;
    if (PathWeighting_Asked(selector, w))
      rc = Summary_ApproxDiameter(core.graph, &searcher, core.results, core.options, w, core.skip_poll);
  }
  // The searcher was opened on the state, so it is closed before the state is freed.
  PathSearcher_Close(&searcher);
  GraphShortPath_FreeState(state);
  // An interruption becomes a status with code 0, so run_block still reaches its block end. Out of
  // memory is the one failure passed on as a code.
  if (rc == kStatusInterrupted) {
    core.results->status = kStatusInterrupted;
    return kStatusOk;
  }
  if (rc != kStatusOk && rc != kStatusOutOfMemory) {
    core.results->status = kStatusRunError;
    return kStatusOk;
  }
  return rc;
}

// The running order comes from the list in GraphSummary_CompGraph, not from these values. A new
// block needs a case in block_name, block_runs and block_work; without one in block_runs it would
// be skipped silently.
enum class Block { basic, node, components, biconnected, shortest_path, approx_diameter };

const char16_t* block_name(Block block) {
  switch (block) {
    case Block::basic: return u"basic";
    case Block::node: return u"node";
    case Block::components: return u"connected components";
    case Block::biconnected: return u"biconnected components";
    case Block::shortest_path: return u"shortest path";
    case Block::approx_diameter: return u"approximate diameter";
  }
  return u"";
}

bool block_runs(const Core& core, Block block) {
  const GraphSummaryOptions* o = core.options;
  switch (block) {
    case Block::basic: return true;
    case Block::node: return o->per_node_results != 0;
    // The components option combines two blocks: 1 asks for the connected, 2 for the biconnected
    // and 3 for both.
    case Block::components: return o->components == 1 || o->components == 3;
    case Block::biconnected:
      return (o->components == 2 || o->components == 3) && Graph_GetType(core.graph) == 0;
    case Block::shortest_path: return o->path_statistics != 0;
    case Block::approx_diameter: return o->approx_diameter != 0;
  }
  return false;
}

int32_t block_work(Core& core, Block block, uint64_t* memory) {
  switch (block) {
    case Block::basic: SummaryBlock_Basic(core.graph, core.results, core.options); return kStatusOk;
    case Block::node: return SummaryBlock_NodeSums(core.graph, core.results);
    case Block::components: return SummaryBlock_Components(core.graph, core.results, core.options);
    case Block::biconnected: return SummaryBlock_Biconnected(core.graph, core.results, core.options);
    case Block::shortest_path: return run_shortest_paths(core, memory);
    case Block::approx_diameter: return run_approx_diameter(core);
  }
  return kStatusOk;
}

void announce(const Core& core, Block block) {
  const GraphSummaryOptions* o = core.options;
  if (o->print_level <= 1) return;
  const char16_t* name = block_name(block);
  // The threaded wording needs more nodes than the threshold, not as many: with a threshold of
  // 1000, a graph of 1000 nodes gets the plain message and one of 1001 the threaded one.
  if (block == Block::shortest_path && o->threads > 1 && Graph_NodeCount(core.graph) > o->thread_threshold) {
    SummaryReport_SendText(core.settings, kLevelNote, kMessageBlockStartThreaded, name,
                           static_cast<int64_t>(o->threads));
  } else {
    SummaryReport_SendText(core.settings, kLevelNote, kMessageBlockStart, name);
  }
}

// Runs one block with its start and end; gives the code that ends the call.
int32_t run_block(Core& core, Block block) {
  announce(core, block);
  uint64_t memory = 0;
  const double cpu_before = core.results->cpu_seconds;
  const double real_before = core.results->elapsed_seconds;
  // Banks the time since the last start in the call's totals, then lets the stopwatch begin again
  // for this block alone.
  int32_t rc = core.restart();
  if (rc != kStatusOk) return rc;
  rc = block_work(core, block, &memory);
  // Memory failures of the approximate diameter end the call before its block end.
  if (rc != kStatusOk) return rc;
  double cpu = 0.0, real = 0.0;
  // Read directly and not through read_segment, because the next restart or finish will add this
  // same segment to the totals.
  if (core.stopwatch != nullptr) {
    cpu = Stopwatch_CpuSeconds(core.stopwatch);
    real = core.stopwatch->real_elapsed;
  }
  return GraphSummary_EndBlock(core.settings, core.options, core.results, cpu + cpu_before, real + real_before,
                               block_name(block), &memory, core.skip_poll ? 1 : 0, 0);
}

void finish(Core& core) {
  const GraphSummaryOptions* o = core.options;
  GraphSummaryResults* results = core.results;
  if (results->status == kStatusInterrupted)
    SummaryReport_Send(core.settings, kLevelWarning, kMessageSummaryInterrupted);
  // Adds the last open segment, then the whole call, to what the results already hold. Calls that
  // reuse one record, as the large groups of a run by group do, therefore accumulate their times
  // in it.
  if (core.stopwatch != nullptr) {
    double cpu = 0.0, real = 0.0;
    core.read_segment(&cpu, &real);
    results->cpu_seconds += core.call_cpu;
    results->elapsed_seconds += core.call_real;
  }
  if (o->print_level <= 0) return;
  SummaryReport_Send(core.settings, kLevelNote, kMessageSummaryTime, results->elapsed_seconds, results->cpu_seconds);
  Settings_ReportSeparator(core.settings);
  // A nested run leaves the second separator to the run around it.
  if (o->nested_run == 0 && o->print_level > 1) Settings_ReportSeparator(core.settings);
}

}  // namespace

int32_t GraphSummary_CompGraph(Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options) {
  // The graph is tested for null before its settings are asked for. This is the only return that
  // skips finish.
  if (results == nullptr || graph == nullptr || options == nullptr || Graph_GetSettings(graph) == nullptr)
    return kStatusBadArgument;
  Core core{graph, results, options, Graph_GetSettings(graph), results->stopwatch};
  if (options->print_level > 0 && options->nested_run == 0) {
    SummaryReport_Send(core.settings, kLevelNote, kMessageSummaryHeader);
    if (options->print_level > 1) Settings_ReportSeparator(core.settings);
  }
  int32_t rc = core.stopwatch != nullptr ? Stopwatch_Start(core.stopwatch) : kStatusOk;
  if (rc == kStatusOk) {
    // Comes after the stopwatch's start, so the time spent checking the weights counts for the
    // call.
    const bool checked = check(core);
    core.skip_poll = host_on_flagged_calling_thread();
    for (Block block : {Block::basic, Block::node, Block::components, Block::biconnected, Block::shortest_path,
                        Block::approx_diameter}) {
      if (!checked) break;  // a failed check skips every block
      if (!block_runs(core, block)) continue;
      rc = run_block(core, block);
      // Of the statuses only an interruption stops the sequence; with any other the remaining
      // blocks still run.
      if (rc != kStatusOk || results->status == kStatusInterrupted) break;
    }
  }
  finish(core);
  return rc;
}
