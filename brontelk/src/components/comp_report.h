// The messages the component searches share: the method line, the memory
// and time lines and the closing separators, sent in the same order by the
// connected, strongly connected and biconnected searches.
#pragma once

#include <cstdint>

#include "host/host_report.h"

struct GraphExtSettings;
struct Stopwatch;

constexpr HostCode kMessageCompMethod{0x82fff224u};   // [2] kind, method
constexpr HostCode kMessageCompTime{0x82fff227u};     // [2] kind, real seconds, cpu seconds
constexpr HostCode kMessageCompMemory{0x82fff228u};   // [2] kind, megabytes in use

// Sends a report at the level with the arguments of the code's shape; nothing without a handler.
template <typename... Args>
void CompReport_Send(const GraphExtSettings* settings, int32_t level, HostCode code, Args... args);

// The separator (when asked for) and the method line.
void CompReport_Method(const GraphExtSettings* settings, bool separator, const char16_t* kind,
                       const char16_t* method);

// What the searches hand to the closing report.
struct CompReportEnd {
  const GraphExtSettings* settings;
  int32_t print_level;
  int32_t quiet;
  const char16_t* kind;  // "connected" or "biconnected"
  Stopwatch* stopwatch;  // or null: no times
  double* cpu_seconds;
  double* real_seconds;
};

// The report that ends a run: at print level 1 or more the memory line
// (above 1), the count line (through send_count, when given), the time line
// and the closing separators; times are stored at every print level. The
// status of a failing pool usage query, which ends the report at once (no
// times stored); else 0.
int32_t CompReport_Finish(const CompReportEnd& end, void (*send_count)(const void* data), const void* data);

// ---------------------------------------------------------------------------

#include "core/settings/settings_report.h"

template <typename... Args>
void CompReport_Send(const GraphExtSettings* settings, int32_t level, HostCode code, Args... args) {
  Settings_Report(settings, level, code, args...);
}
