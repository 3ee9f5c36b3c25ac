/*
 * Computes the selected measures one after another and boils their outcome down to one status.
 * GraphCentr_CalcMeasures prepares stopwatch, source list and progress step and packs them into a
 * MeasureRun; run_sequence walks a table of measures, and run_measure puts message, timing and
 * report around the function of each selected row. The functions hand the state's arrays to the
 * algorithms, so measures finished before a stop keep their results. The first nonzero code or an
 * interruption ends the walk, and map_code then settles what goes into the status and what is
 * returned.
 */
#include "brontelk/src/centrality_run/centr_measures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "brontelk/src/betweenness/between_close.h"
#include "brontelk/src/betweenness/between_close_threaded.h"
#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_run/centr_report_measure.h"
#include "brontelk/src/centrality_run/centr_sources.h"
#include "brontelk/src/neighbourhood/clustering.h"
#include "brontelk/src/neighbourhood/influence.h"
#include "brontelk/src/spectral/eigenvector.h"
#include "brontelk/src/spectral/hub_auth.h"
#include "brontelk/src/spectral/page_rank.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_degree.h"
#include "core/settings/ext_settings.h"
#include "core/settings/settings_report.h"
#include "core/threads/stopwatch.h"
#include "host/status.h"
#include "host/wide_str.h"

namespace {

// These four are values for the state's status, set by map_code; they are not returned as codes of
// the run.
constexpr int32_t kStatusNotRun = -1;
constexpr int32_t kStatusFailed = -2;
constexpr int32_t kStatusNoConvergence = -20;
constexpr int32_t kStatusNotUnique = -21;

using StopwatchHolder = std::unique_ptr<Stopwatch, decltype(&Stopwatch_Free)>;

// What every measure of one run reads.
struct MeasureRun {
  const Graph* graph;
  GraphExtSettings* settings;  // the graph's: messages, pool, timer
  GraphCentrState* state;
  const GraphCentrOptions* options;
  // Length of the source list, which the degree, clustering, influence and search functions pass
  // on; the spectral ones do not use it.
  int32_t count;
  const int32_t* sources;
  // One counter for the whole run, owned by GraphCentr_CalcMeasures and set to 0 before each
  // measure.
  int64_t* memory;
};

// Hands over both result slots in one call, whereas the searches take one weighting per call.
int32_t eigenvector(const MeasureRun& r) {
  const GraphCentrOptions& o = *r.options;
  return GraphCentr_Eigenvector(r.graph, o.print_level, o.iteration_limit, o.method, o.perturbation,
                                r.state->eigenvector[0], r.state->eigenvector[1]);
}

// One call serves both results, which is why the table has a single row that runs when either is
// selected.
int32_t hub_authority(const MeasureRun& r) {
  const GraphCentrOptions& o = *r.options;
  GraphCentrState& s = *r.state;
  return GraphCentr_HubAuth(r.graph, o.print_level, o.iteration_limit, o.method, o.perturbation, s.hub[0], s.hub[1],
                            s.authority[0], s.authority[1]);
}

// Takes the debug level where the two functions above take the print level, and a damping and a
// tolerance instead of an iteration limit and a perturbation.
int32_t page_rank(const MeasureRun& r) {
  const GraphCentrOptions& o = *r.options;
  return GraphCentr_PageRank(r.graph, o.method, o.debug_level, o.damping, o.page_rank_tolerance,
                             r.state->page_rank[0], r.state->page_rank[1]);
}

int32_t degree(const MeasureRun& r) {
  GraphCentrState& s = *r.state;
  // Decided by the presence of the in-degree array, not by the selector, and before the
  // out-degrees are written. map_code turns the message code into status -1 and a return of 0.
  if (Graph_GetType(r.graph) == kGraphUndirected && s.in_degree != nullptr) {
    centr_report(r.settings, kLevelError, kMessageInDegreeUndirected);
    return kMessageInDegreeUndirected;
  }
  if (s.out_degree != nullptr) Graph_OutDegrees(r.graph, s.out_degree, r.count, r.sources);
  if (s.in_degree != nullptr) Graph_InDegrees(r.graph, s.in_degree, r.count, r.sources);
  return kStatusOk;
}

int32_t clustering(const MeasureRun& r) {
  const GraphCentrBrandesWork* work = r.state->work;
  // The neighbour marks live in the state's workspace, so a state without one cannot serve this
  // measure; map_code makes that a failure with status -2.
  if (work == nullptr) return kStatusBadArgument;
  return GraphCentr_Clustering(r.graph, r.settings->pool, work->neighbour_mark, r.state->clustering, r.count,
                               r.sources);
}

// Fills first and second influence together, with both slots of each.
int32_t influence(const MeasureRun& r) {
  GraphCentrState& s = *r.state;
  return GraphCentr_Influence(r.graph, s.influence_first[0], s.influence_first[1], s.influence_second[0],
                              s.influence_second[1], r.count, r.sources);
}

// Betweenness with closeness, or closeness alone, of one weighting; on the
// state's thread set when more than one thread is asked for. The run leaves
// 7 in the state's status when it was interrupted.
int32_t searches(const MeasureRun& r, bool weighted, bool betweenness) {
  const GraphCentrOptions& o = *r.options;
  GraphCentrState& s = *r.state;
  // Slot and flag run opposite ways: a weighted search writes to slot 0 but passes 1 as its last
  // weighting argument, an unweighted one writes to slot 1 and passes 0.
  const int32_t w = weighted ? 0 : 1;
  // For closeness alone both betweenness pointers are null, even if the state holds such arrays.
  double* node = betweenness ? s.node_betweenness[w] : nullptr;
  double* link = betweenness ? s.link_betweenness[w] : nullptr;
  // Only the threaded form receives the memory counter; GraphCentr_ReportMeasure later adds the
  // pool's use to whatever it holds.
  if (o.threads > 1)
    return GraphCentr_BetweenCloseThreaded(r.graph, &o, s.work, s.threads, node, link, s.closeness[w],
                                           s.closeness_in_sum[w], s.closeness_out_sum[w], &s.largest_distance[w],
                                           s.unreached_as_target[w], s.unreached_as_source[w], weighted ? 1 : 0,
                                           r.count, r.sources, &s.status, r.memory);
  return GraphCentr_BetweenClose(r.graph, &o, s.work, node, link, s.closeness[w], s.closeness_in_sum[w],
                                 s.closeness_out_sum[w], &s.largest_distance[w], s.unreached_as_target[w],
                                 s.unreached_as_source[w], weighted ? 1 : 0, r.count, r.sources, &s.status);
}

int32_t weighted_between_close(const MeasureRun& r) { return searches(r, true, true); }
int32_t unweighted_between_close(const MeasureRun& r) { return searches(r, false, true); }
int32_t weighted_close(const MeasureRun& r) { return searches(r, true, false); }
int32_t unweighted_close(const MeasureRun& r) { return searches(r, false, false); }

// Selectors hold 0 for neither, 1 for weighted, 2 for unweighted and 3 for both.
bool weighted(int32_t selector) { return selector == 1 || selector == 3; }
bool unweighted(int32_t selector) { return selector == 2 || selector == 3; }

// One row of the sequence: whether it was selected, its name for the messages, and the function
// that computes it.
struct Measure {
  bool runs;
  const char16_t* name;
  int32_t (*compute)(const MeasureRun&);
  bool searches = false;  // betweenness or closeness: its own start message, its status checked
};

// The run's outcome from the code that ended it.
int32_t map_code(const MeasureRun& r, int32_t code) {
  GraphCentrState& s = *r.state;
  // The spectral measures answer an interruption seen inside them with 7.
  if (code == kStatusInterrupted) {
    // Moves the interruption from the code to the status, where the searches and the interrupt
    // poll already put it, so one path below handles them.
    s.status = kStatusInterrupted;
    code = kStatusOk;
  }
  // Runs before the switch, so the interrupted flag stays set even if a failure code then replaces
  // the status.
  if (s.status == kStatusInterrupted) {
    centr_report(r.settings, kLevelWarning, kMessageCentrInterrupted);
    s.interrupted = 1;
  }
  // Outcomes that the graph or the iteration explains are told by the status and return 0. Only an
  // unexpected code is returned, together with status -2.
  switch (code) {
    case kStatusOk:
      return kStatusOk;
    case kMessageInDegreeUndirected:
    case kMessageEigenDirected:
      s.status = kStatusNotRun;
      return kStatusOk;
    case kMessageNoConvergence:
      s.status = kStatusNoConvergence;
      return kStatusOk;
    case kMessageEigenNotUnique:
      s.status = kStatusNotUnique;
      return kStatusOk;
    default:
      s.status = kStatusFailed;
      return code;
  }
}

// Computes one measure between its start message and its report; 0 to go on.
int32_t run_measure(const MeasureRun& r, const Measure& m, Stopwatch* stopwatch) {
  if (r.options->print_level >= 2 && m.searches)
    Settings_Report(r.settings, kLevelNote, HostCode{kMessageThreadedMeasureStart}, WideStr_Length(m.name), m.name,
                    int64_t{r.options->threads});
  else if (r.options->print_level >= 2)
    centr_report_text(r.settings, kLevelNote, kMessageMeasureStart, m.name);
  *r.memory = 0;
  // Restarted for each measure, so the times reported are those of the single measure and not of
  // the run so far.
  if (stopwatch != nullptr) {
    const int32_t started = Stopwatch_Start(stopwatch);
    if (started != kStatusOk) return started;
  }
  const int32_t computed = m.compute(r);
  // Read right after the computation, which keeps the report's own work out of the times.
  const double cpu = Stopwatch_CpuSeconds(stopwatch);
  const double elapsed = Stopwatch_RealSeconds(stopwatch);
  // A search can return 0 and still have left a status such as 7. It then gets no report, and
  // run_sequence sees the status and stops.
  if (computed != kStatusOk || (m.searches && r.state->status != kStatusOk)) return computed;
  return GraphCentr_ReportMeasure(r.settings, r.options, r.state, cpu, elapsed, m.name, r.memory, 0);
}

int32_t run_sequence(const MeasureRun& r, Stopwatch* stopwatch) {
  const GraphCentrOptions& o = *r.options;
  // Example: node betweenness 1 with closeness 3 runs the weighted between/close row and then the
  // unweighted close row. The weighted close row stays off, because the first search already
  // covers it.
  const Measure measures[] = {
      {o.eigenvector != 0, u"eigenvector", eigenvector},
      {o.hub != 0 || o.authority != 0, u"hub/authority", hub_authority},
      {o.page_rank != 0, u"page rank", page_rank},
      {o.degree != 0, u"degree", degree},
      {o.clustering != 0, u"clustering coefficient", clustering},
      {o.influence != 0, u"influence", influence},
      // Closeness rides along with betweenness of its weighting, or runs alone.
      {weighted(o.node_betweenness), u"weighted between/close", weighted_between_close, true},
      {unweighted(o.node_betweenness), u"unweighted between/close", unweighted_between_close, true},
      {weighted(o.closeness) && !weighted(o.node_betweenness), u"weighted close", weighted_close, true},
      {unweighted(o.closeness) && !unweighted(o.node_betweenness), u"unweighted close", unweighted_close, true},
  };
  for (const Measure& m : measures) {
    if (!m.runs) continue;
    const int32_t code = run_measure(r, m, stopwatch);
    // An interruption usually comes with code 0, hence the second test; map_code later sends its
    // warning.
    if (code != kStatusOk || r.state->status == kStatusInterrupted) return code;
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphCentr_CalcMeasures(const Graph* graph, void* /*passThrough*/, GraphCentrState* state,
                                GraphCentrOptions* options, int32_t sourceCount, const int32_t* sources) {
  if (graph == nullptr || state == nullptr || options == nullptr || options->settings == nullptr)
    return kStatusBadArgument;
  // Messages, pool and timer come from the graph's settings, while the interrupt poll in
  // GraphCentr_ReportMeasure asks those of the options. Both therefore have to exist.
  GraphExtSettings* settings = Graph_GetSettings(graph);
  if (settings == nullptr) return kStatusBadArgument;
  int64_t memory = 0;
  // Serves only to let map_code record a failure that happens before the source list is taken.
  const MeasureRun run{graph, settings, state, options, sourceCount, sources, &memory};
  StopwatchHolder stopwatch(nullptr, Stopwatch_Free);
  if (settings->timer_service != nullptr) {
    int32_t status = kStatusOk;
    stopwatch.reset(Stopwatch_Create(settings, &status));
    if (status == kStatusOk) status = Stopwatch_Start(stopwatch.get());
    if (status != kStatusOk) return map_code(run, status);
  }
  // Must outlive the sequence, since the run below keeps a pointer to its list.
  CentrSources listed(settings->pool, sourceCount, sources);
  const int32_t taken = listed.take(Graph_NodeCount(graph));
  if (taken != kStatusOk) return map_code(run, taken);
  // A negative step asks for about ten progress steps: 95 sources give ceil(9.5) = 10, and 7 give
  // 1. The floor of 1 covers an empty list, as centr_run_checks refuses a step of 0 for searches.
  // The result is written into the caller's options, so a later run with them finds a positive
  // step and keeps it.
  if (options->progress_step < 0)
    options->progress_step = std::max(1, static_cast<int32_t>(std::ceil(listed.count() / 10.0)));
  const MeasureRun listed_run{graph, settings, state, options, listed.count(), listed.list(), &memory};
  return map_code(listed_run, run_sequence(listed_run, stopwatch.get()));
}
