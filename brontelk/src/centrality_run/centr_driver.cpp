/*
 * Carries one centrality run from its arguments to its closing time line. Arguments, Init flag and
 * source list are checked first; then the stopwatch starts, the sources are taken and a state is
 * made if the caller gave none. checked_measures then applies the option and weight checks and
 * starts the measures, and end_run writes the times. The outcome has two channels, the returned
 * code and the state's status, and a caller has to read both. With a null state only the code and
 * the messages remain, since the run's own state is freed on return.
 */
#include "brontelk/src/centrality_run/centr_driver.h"

#include <memory>

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_run/centr_measures.h"
#include "brontelk/src/centrality_run/centr_run_checks.h"
#include "brontelk/src/centrality_run/centr_sources.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/graph/init_flag_check.h"
#include "core/settings/ext_settings.h"
#include "core/settings/separator_report.h"
#include "core/threads/stopwatch.h"
#include "host/status.h"

namespace {

constexpr int32_t kStatusRefused = -2;

using StopwatchHolder = std::unique_ptr<Stopwatch, decltype(&Stopwatch_Free)>;
using StateHolder = std::unique_ptr<GraphCentrState, decltype(&GraphCentr_FreeState)>;

// The checks of the run and, when they pass, its measures; the run's code.
int32_t checked_measures(const Graph* graph, void* pass_through, const CentrSources& sources,
                         GraphCentrOptions* options, GraphCentrState* state) {
  const GraphExtSettings* settings = options->settings;
  // A state may be reused from run to run, as the group worker does, so the former status must not
  // leak into this one.
  state->status = kStatusOk;
  const int32_t refusal = centr_run_checks(graph, options);
  if (refusal != kStatusOk) {
    // The refusal goes into the status while the code stays 0, so a caller that looks at the code
    // alone would miss it.
    state->status = refusal;
    return kStatusOk;
  }
  if (options->print_level >= 2 && options->quiet == 0) Settings_ReportSeparator(settings);
  return GraphCentr_CalcMeasures(graph, pass_through, state, options, sources.count(), sources.list());
}

// The times and the time line that end every run that reached its state.
void end_run(const GraphCentrOptions* options, GraphCentrState* state, Stopwatch* stopwatch) {
  // There is no stopwatch without a timer service; the two times in the state then keep the values
  // they had.
  if (stopwatch != nullptr) {
    state->cpu_seconds = Stopwatch_CpuSeconds(stopwatch);
    state->elapsed_seconds = Stopwatch_RealSeconds(stopwatch);
  }
  const GraphExtSettings* settings = options->settings;
  if (options->print_level <= 0) return;
  centr_report_doubles(settings, kLevelNote, kMessageCentrRunTimes, state->elapsed_seconds, state->cpu_seconds);
  Settings_ReportSeparator(settings);
  // At print level 2 and above, unless quiet, this adds a second separator after the time line.
  if (options->quiet == 0 && options->print_level >= 2) Settings_ReportSeparator(settings);
}

}  // namespace

int32_t GraphCentr_CalcCentrality(const Graph* graph, void* passThrough, int32_t sourceCount,
                                  const int32_t* sources, GraphCentrOptions* options, GraphCentrState* state) {
  if (options == nullptr || options->settings == nullptr) return kStatusBadArgument;
  GraphExtSettings* settings = options->settings;
  // Tested after the settings, because the message is sent through them.
  if (graph == nullptr) {
    centr_report_text(settings, kLevelError, kMessageCentrNoGraph, u"centrality");
    return kMessageCentrNoGraph;
  }
  const int32_t init = Graph_RequireInit(graph, settings, GraphCentr_Init, u"GraphCentr_Init",
                                         u"GraphCentr_CalcCentrality");
  if (init != kStatusOk) return init;
  const int32_t n = Graph_NodeCount(graph);
  const int32_t listed = centr_check_sources(settings->pool, n, sourceCount, sources);
  if (listed != kStatusOk) {
    // The state is marked here, unlike in the other early returns, so the group worker and similar
    // callers find the refusal in either channel.
    if (state != nullptr) state->status = kStatusRefused;
    return listed;
  }

  // Started before the state is made, so the run's times include that work and the later checks.
  StopwatchHolder stopwatch(nullptr, Stopwatch_Free);
  if (settings->timer_service != nullptr) {
    int32_t status = kStatusOk;
    stopwatch.reset(Stopwatch_Create(settings, &status));
    if (status == kStatusOk) status = Stopwatch_Start(stopwatch.get());
    if (status != kStatusOk) return status;
  }
  if (options->print_level > 0 && options->quiet == 0) centr_report(settings, kLevelNote, kMessageCentrRunStart);
  CentrSources run_sources(settings->pool, sourceCount, sources);
  // The count and list handed to the measures are read from this object, so it must have taken the
  // list first. A failure here returns before end_run and prints no time line.
  if (run_sources.take(n) != kStatusOk) return kStatusOutOfMemory;

  // Owns only a state made below; one passed in stays the caller's.
  StateHolder own_state(nullptr, GraphCentr_FreeState);
  int32_t code = kStatusOk;
  if (state == nullptr) {
    own_state.reset(GraphCentr_CreateStateByCounts(n, Graph_LinkCount(graph), 1, options, &code));
    state = own_state.get();
    if (state == nullptr) return code;
  }
  // Skipped when creating the state left a code; end_run still follows, because a state exists.
  if (code == kStatusOk) code = checked_measures(graph, passThrough, run_sources, options, state);
  end_run(options, state, stopwatch.get());
  return code;
}
