// Message codes of the graph summary and the small helpers that send them
// through a settings record's message handler.
#pragma once

#include <cstdint>

#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "host/message_handler.h"

constexpr uint32_t kMessageSummaryHeader = 0x82fff2a9u;       // [2]
constexpr uint32_t kMessageSummaryNotDirected = 0x82fff0d7u;  // [4] (length, analysis)
constexpr uint32_t kMessageBlockStart = 0x82fff2abu;          // [2] (length, name)
constexpr uint32_t kMessageBlockStartThreaded = 0x82fff2acu;  // [2] (length, name, threads)
constexpr uint32_t kMessageBlockMemory = 0x82fff2afu;         // [2] (MiB)
constexpr uint32_t kMessageBlockTime = 0x82fff2adu;           // [2] (length, name, elapsed, processor)
constexpr uint32_t kMessageGroupRunTime = 0x82fff2b4u;        // [2] (elapsed, processor)
constexpr uint32_t kMessageSummaryInterrupted = 0x82fff0dau;  // [3]
constexpr uint32_t kMessageSummaryTime = 0x82fff2aeu;         // [2] (elapsed, processor)

// Sends the report with its arguments; nothing without settings or a handler.
template <typename... Args>
void SummaryReport_Send(const GraphExtSettings* settings, int32_t level, uint32_t code, Args... args) {
  HostMessageHandler* handler = settings != nullptr ? settings->message_handler : nullptr;
  if (handler != nullptr) handler->report(handler, level, static_cast<int64_t>(code), args...);
}

// A report whose first argument is a text: its length in UTF-16 units, then the text.
template <typename... Args>
void SummaryReport_SendText(const GraphExtSettings* settings, int32_t level, uint32_t code, const char16_t* text,
                            Args... args) {
  SummaryReport_Send(settings, level, code, static_cast<int64_t>(WideStr_Length(text)), text, args...);
}
