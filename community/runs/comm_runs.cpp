/*
 * Runs community detection on a link table, or on a graph that is first flattened into a temporary
 * table. The two timed entries go through start_run, which checks the input, starts the optional
 * stopwatch and sends the start message. Both then reach run_table, which checks the weights and
 * picks the engine or the local driver. A RunEnd carries the outcome back, so that the table entry
 * knows whether solution->status has already been decided. The end report follows only when code
 * and status are both 0.
 */
#include "community/runs/comm_runs.h"

#include <memory>

#include "community/comm_messages.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/runs/comm_weight_check.h"
#include "community/runs/engine_binding.h"
#include "community/runs/run_report.h"
#include "community/solve/comm_run_checks.h"
#include "community/solve/comm_run_local.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/settings/settings_report.h"
#include "core/threads/stopwatch.h"
#include "host/status.h"

namespace {

constexpr int32_t kAlgorithmEngine = 12;
constexpr int32_t kRunCannotStart = -1;
// The next two are values of solution->status, whereas kRunCannotStart is a returned code, so -1
// means different things in the two places.
constexpr int32_t kStatusEngineFailed = -1;
constexpr int32_t kStatusRunFailed = -2;

using StopwatchHolder = std::unique_ptr<Stopwatch, decltype(&Stopwatch_Free)>;

// The run's stopwatch, started, when the settings have a timer service.
int32_t start_stopwatch(GraphExtSettings* settings, StopwatchHolder* holder) {
  if (settings->timer_service == nullptr) return kStatusOk;
  int32_t code = kStatusOk;
  holder->reset(Stopwatch_Create(settings, &code));
  // A null stopwatch that comes with no code is reported as lack of memory, so that this failure
  // cannot be returned as 0.
  if (*holder == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
  return Stopwatch_Start(holder->get());
}

// What both runs do first: a run without its options, their settings or its
// input gives the missing code; then the stopwatch and the start messages.
// Either failure leaves status -2.
int32_t start_run(bool input_given, int32_t missing_code, CommOptions* options, CommSolution* solution,
                  StopwatchHolder* stopwatch) {
  // The solution is not tested here because both callers have already refused a null one; the
  // failure status is written through it.
  if (options == nullptr || options->settings == nullptr || !input_given) {
    solution->status = kStatusRunFailed;
    return missing_code;
  }
  const int32_t started = start_stopwatch(options->settings, stopwatch);
  if (started != kStatusOk) {
    solution->status = kStatusRunFailed;
    return started;
  }
  CommRun_ReportStart(options);
  return kStatusOk;
}

// How a run ended: its code, and the status the code leaves unless the run
// itself set one.
struct RunEnd {
  int32_t code;
  bool status_set;
};

// The engine's answers that do not fail the run: 7 and, on a table, -1.
RunEnd run_in_engine(GraphLinkTable* table, CommOptions* options, CommSolution* solution, bool on_table) {
  // The engine gets the caller's columns in place, so counts, columns and node ranges are checked
  // before the library is loaded.
  const int32_t checked = CommRun_CheckTable(table, options);
  if (checked != kStatusOk) return {checked, false};
  const CommEngineAnswer answer = CommEngine_Run(table, options, solution);
  // A library that did not load and an engine that answered -1 both carry code -1; they are told
  // apart here because only the second may end as a returned 0.
  if (!answer.loaded) return {kRunCannotStart, false};
  if (answer.code == kStatusInterrupted) {
    Settings_Report(options->settings, kLevelWarning, HostCode(kMessageCommInterrupted));
    solution->status = kStatusInterrupted;
    return {kStatusOk, true};
  }
  // On a table the engine's -1 becomes a status with code 0. For a graph it falls through as a
  // plain code, which GraphComm_Run turns into status -2.
  if (answer.code == kRunCannotStart && on_table) {
    solution->status = kStatusEngineFailed;
    return {kStatusOk, true};
  }
  return {answer.code, false};
}

// Weights, then the engine or the local driver.
RunEnd run_table(GraphLinkTable* table, CommOptions* options, CommSolution* solution, bool on_table) {
  // Setting status_set keeps GraphComm_RunLinks from replacing status 7 with -2. The graph path
  // drops the flag, so there GraphComm_Run does replace it.
  if (CommRun_CheckWeights(table, options->settings) != 0) {
    solution->status = kStatusInterrupted;
    return {kRunCannotStart, true};
  }
  if (options->algorithm == kAlgorithmEngine) return run_in_engine(table, options, solution, on_table);
  return {commRunLocal(table, options, solution), true};  // the driver sets its own statuses
}

}  // namespace

int32_t GraphComm_RunLinks(GraphLinkTable* table, CommOptions* options, CommSolution* solution) {
  if (solution == nullptr) return kStatusBadArgument;
  // Stays empty when the settings have no timer service; the end report then receives null.
  // Otherwise the holder frees the stopwatch on every return.
  StopwatchHolder stopwatch(nullptr, Stopwatch_Free);
  const int32_t started = start_run(table != nullptr, kStatusBadArgument, options, solution, &stopwatch);
  if (started != kStatusOk) return started;
  options->graph_type = table->graph_type;
  const RunEnd end = run_table(table, options, solution, true);
  if (end.code != kStatusOk && !end.status_set) solution->status = kStatusRunFailed;
  // Code 0 alone does not mean success: an interrupted run also returns 0, with status 7, and gets
  // no end report.
  if (end.code == kStatusOk && solution->status == kStatusOk) CommRun_ReportEnd(options, solution, stopwatch.get());
  return end.code;
}

int32_t GraphComm_Run(Graph* graph, CommOptions* options, CommSolution* solution) {
  if (solution == nullptr) return kRunCannotStart;
  StopwatchHolder stopwatch(nullptr, Stopwatch_Free);
  const int32_t started = start_run(graph != nullptr, kRunCannotStart, options, solution, &stopwatch);
  if (started != kStatusOk) return started;
  const int32_t code = GraphComm_RunGraph(graph, options, solution);
  if (code != kStatusOk)
    solution->status = kStatusRunFailed;
  else if (solution->status == kStatusOk)
    CommRun_ReportEnd(options, solution, stopwatch.get());
  return code;
}

int32_t GraphComm_RunGraph(Graph* graph, CommOptions* options, CommSolution* solution) {
  if (options == nullptr || options->settings == nullptr || graph == nullptr || solution == nullptr)
    return kStatusBadArgument;
  int32_t code = kStatusOk;
  // Locals are destroyed in reverse order, so the table below goes before the build options it was
  // made with.
  std::unique_ptr<GraphBuildOptions, decltype(&GraphBuildOptions_Free)> build(
      GraphBuildOptions_Create(options->settings, &code), GraphBuildOptions_Free);
  if (build == nullptr) return code;
  build->graph_type = Graph_GetType(graph);
  options->graph_type = build->graph_type;
  // Without the attribute, link_weight keeps the value it got when the build options were created.
  if (Graph_HasLinkAttr(graph, kLinkAttrWeight) != 0) build->link_weight = 1;
  std::unique_ptr<GraphLinkTable, decltype(&GraphLinkTable_Destroy)> table(
      GraphLinkTable_Create(graph, build.get(), &code), GraphLinkTable_Destroy);
  if (table == nullptr) return code;
  return run_table(table.get(), options, solution, false).code;
}
