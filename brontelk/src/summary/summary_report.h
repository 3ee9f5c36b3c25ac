// Message codes of the graph summary and the small helpers that send them
// through a settings record's message handler.
#pragma once

#include <cstdint>

#include "core/settings/settings_report.h"
#include "host/wide_str.h"

constexpr HostCode kMessageSummaryHeader{0x82fff2a9u};       // [2]
constexpr HostCode kMessageSummaryNotDirected{0x82fff0d7u};  // [4] (length, analysis)
constexpr HostCode kMessageBlockStart{0x82fff2abu};          // [2] (length, name)
constexpr HostCode kMessageBlockStartThreaded{0x82fff2acu};  // [2] (length, name, threads)
constexpr HostCode kMessageBlockMemory{0x82fff2afu};         // [2] (MiB)
constexpr HostCode kMessageBlockTime{0x82fff2adu};           // [2] (length, name, elapsed, processor)
constexpr HostCode kMessageGroupRunTime{0x82fff2b4u};        // [2] (elapsed, processor)
constexpr HostCode kMessageSummaryInterrupted{0x82fff0dau};  // [3]
constexpr HostCode kMessageSummaryTime{0x82fff2aeu};         // [2] (elapsed, processor)

// Sends the report with its arguments; nothing without settings or a handler.
template <typename... Args>
void SummaryReport_Send(const GraphExtSettings* settings, int32_t level, HostCode code, Args... args) {
  Settings_Report(settings, level, code, args...);
}

// A report whose first argument is a text: its length in UTF-16 units, then the text.
template <typename... Args>
void SummaryReport_SendText(const GraphExtSettings* settings, int32_t level, HostCode code, const char16_t* text,
                            Args... args) {
  SummaryReport_Send(settings, level, code, static_cast<int64_t>(WideStr_Length(text)), text, args...);
}
