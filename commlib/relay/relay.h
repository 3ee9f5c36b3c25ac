// Every message of the engine goes through these three operations. In every
// role but the general they go to the message handler in slot 10 of the
// entry record (none there: nothing is sent); the general sends them to the
// client of a grid run over the grid binding (kind 0 a text line, kind 1 a
// coded message), where the client rebuilds them.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "host/host_report.h"
#include "host/sync.h"

constexpr int32_t kRelayMaxValues = 5;
constexpr int32_t kRelayLineUnits = 1024;

// A coded message with `count` values (every value a double, as the code's
// catalogue entry reads it). More than five values: nothing is sent (the
// general sends them all; the client drops the message).
void postCodedNote(CommEngineInterface* record, int32_t role, int32_t level, int32_t count, HostCode code,
                   const double* values);

// The same with the values given in place.
template <typename... Values>
void postNote(CommEngineInterface* record, int32_t role, int32_t level, HostCode code, Values... values) {
  const double list[] = {0.0, static_cast<double>(values)...};
  postCodedNote(record, role, level, static_cast<int32_t>(sizeof...(values)), code, list + 1);
}

// A line formatted by the journal (%d reads int64, %lf a double), printed as
// the argument of "%s". Without a journal nothing is printed.
void printLineArgs(CommEngineInterface* record, int32_t role, HostJournal* journal, const char16_t* format, ...);

template <typename... Args>
void printLine(CommEngineInterface* record, int32_t role, HostJournal* journal, const char16_t* format,
               Args... args) {
  static_assert(host_arguments_sound<Args...>(), "line arguments travel as int64, double or pointers");
  printLineArgs(record, role, journal, format, args...);
}

// A finished line, printed as the argument of "%s" (every role but the general).
void printText(CommEngineInterface* record, int32_t role, const char16_t* line);

// Message 0x85ffe020 with a line of `width` dashes (none for 0 or below, at most 1024).
void postSeparatorLine(CommEngineInterface* record, int32_t role, int32_t width);
// The same at a level of the caller's choosing (the client relays the general's).
void postSeparatorLineAt(CommEngineInterface* record, int32_t role, int32_t level, int32_t width);
