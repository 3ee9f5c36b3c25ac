/*
 * Sends the two header rows of the progress table, or nothing below the progress print level, so
 * that the serial and threaded paths share one test.
 */
#include "brontelk/src/path_stats/path_stats_run.h"

#include "brontelk/src/summary_records/summary_options.h"
#include "core/settings/settings_report.h"
#include "core/threads/worker_progress.h"

void PathStats_SendHeaders(const PathStatsRun& run) {
  if (run.options->print_level < kPathStatsProgressLevel) return;
  Settings_Report(run.settings, kLevelTableHeader, kMessageSourceProgressHeader1);
  Settings_Report(run.settings, kLevelTableHeader, kMessageSourceProgressHeader2);
}
