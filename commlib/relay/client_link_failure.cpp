/*
 * Tells the general's own caller why a grid run ends when its link to the client fails. The two
 * public functions differ only in the sentence they choose; the shared helper puts the code into
 * it, widens the text and hands it to the record's message handler, or does nothing when there is
 * no record or handler.
 */
#include "commlib/relay/client_link_failure.h"

#include <cstdio>

#include "host/host_report.h"

namespace {

void print_to_caller(CommEngineInterface* record, const char* format, int32_t code) {
  HostMessageHandler* handler = record != nullptr ? record->message_handler : nullptr;
  if (handler == nullptr) return;
  char line[200];
  const int length = std::snprintf(line, sizeof line, format, static_cast<unsigned>(code));
  char16_t wide[sizeof line] = {};
  // The text is plain ASCII, so widening unit by unit is enough. snprintf returns the length the
  // whole text needs, which can exceed the buffer, so the second bound stops at 199 units and
  // leaves the last one 0 as terminator.
  for (int i = 0; i < length && i + 1 < static_cast<int>(sizeof line); ++i) wide[i] = static_cast<char16_t>(line[i]);
  host_print_text(handler, 0, u"%s", 2, static_cast<const char16_t*>(wide));
}

}  // namespace

void printClientGone(CommEngineInterface* record, int32_t code) {
  print_to_caller(record,
                  "the general's link to the client failed with code 0x%08x: the client is gone, "
                  "so the grid run ends on every process",
                  code);
}

void printNoClientRecord(CommEngineInterface* record, int32_t code) {
  print_to_caller(record,
                  "the general's link to the client failed with code 0x%08x before the run's options and job "
                  "arrived: the client is gone or silent, so the grid run ends on every process",
                  code);
}
