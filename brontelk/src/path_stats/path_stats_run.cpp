#include "brontelk/src/path_stats/path_stats_run.h"

#include "brontelk/src/summary_records/summary_options.h"
#include "core/settings/settings_report.h"

void PathStats_SendHeaders(const PathStatsRun& run) {
  if (run.options->print_level < kPathStatsProgressLevel) return;
  Settings_Report(run.settings, kLevelTableHeader, kMessagePathStatsHeader1);
  Settings_Report(run.settings, kLevelTableHeader, kMessagePathStatsHeader2);
}
