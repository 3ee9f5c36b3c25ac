// Receiver of coded messages and formatted debug text.
//
// Report arguments follow the message code's catalogue shape: integers as
// int64, doubles, and UTF-16 texts as their length in units followed by the
// text pointer.
#pragma once

#include "host/host_types.h"

struct HostMessageHandler;
struct HostJournal;

// Message levels.
constexpr int32_t kLevelNote = 2;
constexpr int32_t kLevelWarning = 3;
constexpr int32_t kLevelError = 4;
constexpr int32_t kLevelTableHeader = 100;
constexpr int32_t kLevelTableRow = 101;

using HostReportFn = int32_t (*)(HostMessageHandler* handler, int64_t level, int64_t code, ...);
using HostPrintTextFn = int32_t (*)(HostMessageHandler* handler, int64_t level, const char16_t* format,
                                    int64_t format_length, ...);
using HostFlushJournalFn = int32_t (*)(HostMessageHandler* handler, HostJournal* journal, void* worker);
using HostGetContextFn = int64_t (*)(HostMessageHandler* handler);

struct HostMessageHandler {
  HostReportFn report;               // 0
  HostPrintTextFn print_text;        // 1
  HostFlushJournalFn flush_journal;  // 2
  HostGetContextFn get_context;      // 3
};
static_assert(offsetof(HostMessageHandler, report) == host_slot_offset(0));
static_assert(offsetof(HostMessageHandler, print_text) == host_slot_offset(1));
static_assert(offsetof(HostMessageHandler, flush_journal) == host_slot_offset(2));
static_assert(offsetof(HostMessageHandler, get_context) == host_slot_offset(3));
