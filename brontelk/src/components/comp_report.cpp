/*
 * Sends the method line at the start of a component search and the closing lines at its end.
 * CompReport_Finish goes through memory, count, time and separators in a fixed order, and
 * print_level decides which of them are sent.
 */
#include "brontelk/src/components/comp_report.h"

#include "core/settings/separator_report.h"
#include "core/threads/stopwatch.h"
#include "host/wide_str.h"
#include "host/status.h"
#include "host/pool.h"

namespace {

constexpr double kBytesPerMegabyte = 1048576.0;

}  // namespace

void CompReport_Method(const GraphExtSettings* settings, bool separator, const char16_t* kind,
                       const char16_t* method) {
  if (separator) Settings_ReportSeparator(settings);
  CompReport_Send(settings, kLevelNote, kMessageCompMethod, WideStr_Length(kind), kind, WideStr_Length(method),
                  method);
}

int32_t CompReport_Finish(const CompReportEnd& end, void (*send_count)(const void* data), const void* data) {
  const GraphExtSettings* settings = end.settings;
  if (end.print_level > 1) {
    HostPool* pool = settings->pool;
    int64_t in_use = 0;
    int64_t peak = 0;
    // A pool without get_usage counts as a failed query, so at print level 2 or more it ends the
    // report before the count line and the times.
    const int32_t usage = pool->get_usage != nullptr ? pool->get_usage(pool, &in_use, &peak) : kStatusBadArgument;
    if (usage != kStatusOk) return usage;
    CompReport_Send(settings, kLevelNote, kMessageCompMemory, WideStr_Length(end.kind), end.kind,
                    static_cast<double>(in_use) / kBytesPerMegabyte);
  }
  if (end.print_level > 0 && send_count != nullptr) send_count(data);
  if (end.stopwatch != nullptr) {
    *end.cpu_seconds = Stopwatch_CpuSeconds(end.stopwatch);
    *end.real_seconds = Stopwatch_RealSeconds(end.stopwatch);
    if (end.print_level > 0) {
      CompReport_Send(settings, kLevelNote, kMessageCompTime, WideStr_Length(end.kind), end.kind, *end.real_seconds,
                      *end.cpu_seconds);
    }
  }
  // In this report quiet holds back just the separators, one at print level 1 and two above it.
  if (end.print_level > 0 && end.quiet == 0) {
    Settings_ReportSeparator(settings);
    if (end.print_level > 1) Settings_ReportSeparator(settings);
  }
  return kStatusOk;
}
