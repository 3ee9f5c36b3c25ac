/*
 * Reports a community run through its settings: a start note, then the level lines and times once
 * the run has succeeded. A print level of 0 or below silences the notes but not the storing of the
 * times, and a level above 1 adds separators.
 */
#include "community/runs/run_report.h"

#include <cmath>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/settings/separator_report.h"
#include "core/settings/settings_report.h"
#include "core/threads/stopwatch.h"

namespace {

constexpr HostCode kMessageRunStart{0x82fff328u};
constexpr HostCode kMessageRunTimes{0x82fff329u};
constexpr HostCode kMessageLevelOneCommunity{0x82fff32au};
constexpr HostCode kMessageLevel{0x82fff32bu};
constexpr double kShownAsZero = 1e-6;

void report_levels(const GraphExtSettings* settings, const CommSolution* solution) {
  // Without one of these arrays the level lines are left out, but the caller still sends the
  // times.
  if (solution->resolutions == nullptr || solution->communities == nullptr || solution->modularity == nullptr) return;
  for (int32_t level = 0; level < solution->levels; ++level) {
    const int32_t communities = solution->communities[level];
    const double q = solution->modularity[level];
    // Both messages take the same three values. Only the shown modularity is rounded: -3e-9 prints
    // as 0.0 while the solution keeps -3e-9.
    Settings_Report(settings, kLevelNote, communities == 1 ? kMessageLevelOneCommunity : kMessageLevel,
                    solution->resolutions[level], int64_t{communities}, std::fabs(q) < kShownAsZero ? 0.0 : q);
  }
}

}  // namespace

void CommRun_ReportStart(const CommOptions* options) {
  if (options->print_level <= 0) return;
  Settings_Report(options->settings, kLevelNote, kMessageRunStart);
  if (options->print_level > 1) Settings_ReportSeparator(options->settings);
}

void CommRun_ReportEnd(const CommOptions* options, CommSolution* solution, Stopwatch* stopwatch) {
  // Comes before the print-level test so that a silent run still gets its times. Without a
  // stopwatch the two fields keep what they held, and the times note shows that.
  if (stopwatch != nullptr) {
    solution->cpu_seconds = Stopwatch_CpuSeconds(stopwatch);
    solution->elapsed_seconds = Stopwatch_RealSeconds(stopwatch);
  }
  const int32_t print_level = options->print_level;
  if (print_level <= 0) return;
  const GraphExtSettings* settings = options->settings;
  if (print_level > 1) Settings_ReportSeparator(settings);
  report_levels(settings, solution);
  Settings_Report(settings, kLevelNote, kMessageRunTimes, solution->elapsed_seconds, solution->cpu_seconds);
  Settings_ReportSeparator(settings);
  if (print_level > 1) Settings_ReportSeparator(settings);
}
