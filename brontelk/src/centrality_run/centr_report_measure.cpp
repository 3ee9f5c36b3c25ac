/*
 * Closes a measure by reading the pool's use, sending memory and times as far as the print level
 * allows, and polling for an interruption. The poll's answer travels through the state's status
 * and not through the returned code, so callers must look at the status after a return of 0.
 */
#include "brontelk/src/centrality_run/centr_report_measure.h"

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/settings/ext_settings.h"
#include "core/settings/separator_report.h"
#include "core/settings/settings_report.h"
#include "host/status.h"
#include "host/wide_str.h"

namespace {
constexpr double kBytesPerMiB = 1048576.0;
}  // namespace

int32_t GraphCentr_ReportMeasure(const GraphExtSettings* settings, const GraphCentrOptions* options,
                                 GraphCentrState* state, double processorSeconds, double elapsedSeconds,
                                 const char16_t* name, int64_t* memory, int32_t byGroup) {
  if (settings == nullptr || settings->pool == nullptr || options == nullptr || state == nullptr ||
      memory == nullptr)
    return kStatusBadArgument;
  HostPool* pool = settings->pool;
  int64_t in_use = 0;
  int64_t peak = 0;
  // A pool without a usage reader counts as a bad argument. Any failure here returns before the
  // poll, so the status is not touched.
  const int32_t usage = pool->get_usage != nullptr ? pool->get_usage(pool, &in_use, &peak) : kStatusBadArgument;
  if (usage != kStatusOk) return usage;
  *memory += in_use;
  const int32_t print_level = options->print_level;
  // The total includes what the caller had in the counter: 1048576 bytes there plus 2097152 in use
  // are sent as 3.0.
  if (print_level >= 2)
    Settings_Report(settings, kLevelNote, HostCode{kMessageMeasureMemory},
                    static_cast<double>(static_cast<uint64_t>(*memory)) / kBytesPerMiB);
  // Asked at any print level, so a silent run can be stopped too.
  if (GraphExtSettings_Interrupted(options->settings)) state->status = kStatusInterrupted;
  if (byGroup != 0) {
    if (print_level > 0)
      centr_report_doubles(settings, kLevelNote, kMessageGroupPhaseTimes, elapsedSeconds, processorSeconds);
  } else if (print_level >= 2) {
    Settings_Report(settings, kLevelNote, HostCode{kMessageMeasureTimes}, WideStr_Length(name), name,
                    elapsedSeconds, processorSeconds);
    Settings_ReportSeparator(settings);
  }
  return kStatusOk;
}
