/*
 * Closes a block by adding the pool's current usage to the caller's running total, polling for an
 * interrupt and reporting the times taken.
 */
#include "brontelk/src/summary/summary_block_end.h"

#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary/summary_report.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/settings/separator_report.h"
#include "host/status.h"

namespace {
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
}  // namespace

int32_t GraphSummary_EndBlock(const GraphExtSettings* settings, const GraphSummaryOptions* options,
                              GraphSummaryResults* results, double cpu, double real, const char16_t* name,
                              uint64_t* memory, int32_t skip_poll, int32_t final) {
  if (settings == nullptr || options == nullptr || results == nullptr || memory == nullptr)
    return kStatusBadArgument;
  int64_t in_use = 0, peak = 0;
  const int32_t usage = settings->pool->get_usage(settings->pool, &in_use, &peak);
  // Leaves before the total, the status or a report is touched.
  if (usage != 0) return usage;
  *memory += static_cast<uint64_t>(in_use);
  const int32_t print_level = options->print_level;
  // Shows the running total, not this block's share: 3 MiB in use on top of an earlier 2 MiB
  // prints as 5.
  if (print_level >= 2)
    SummaryReport_Send(settings, kLevelNote, kMessageBlockMemory, static_cast<double>(*memory) / kBytesPerMiB);
  // Only the status records the interrupt: the time line still follows and the return value stays
  // 0, so a caller must look at results->status too.
  if (skip_poll == 0 && GraphExtSettings_Interrupted(options->settings)) results->status = kStatusInterrupted;
  if (final != 0) {
    if (print_level > 0) SummaryReport_Send(settings, kLevelNote, kMessageGroupRunTime, real, cpu);
  } else if (print_level >= 2) {
    SummaryReport_SendText(settings, kLevelNote, kMessageBlockTime, name != nullptr ? name : u"", real, cpu);
    Settings_ReportSeparator(settings);
  }
  return kStatusOk;
}
