#include "brontelk/src/path_stats/path_stats_run.h"

#include "brontelk/src/summary_records/summary_options.h"
#include "core/settings/ext_settings.h"
#include "host/message_handler.h"

void PathStats_SendHeaders(const PathStatsRun& run) {
  HostMessageHandler* handler = run.settings->message_handler;
  if (run.options->print_level < kPathStatsProgressLevel || handler == nullptr) return;
  handler->report(handler, kLevelTableHeader, static_cast<int64_t>(kMessagePathStatsHeader1));
  handler->report(handler, kLevelTableHeader, static_cast<int64_t>(kMessagePathStatsHeader2));
}
