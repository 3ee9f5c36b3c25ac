#include "commlib/relay/relay.h"

#include <algorithm>
#include <cstdarg>

#include "commlib/base/engine_messages.h"
#include "community/state/comm_app.h"

namespace {

// The caller's handler; the general has none of its own: its messages travel
// to the client once the grid binding relays them.
HostMessageHandler* local_handler(CommEngineInterface* record, int32_t role) {
  if (role == kRoleGeneral || record == nullptr) return nullptr;
  return record->message_handler;
}

}  // namespace

void postCodedNote(CommEngineInterface* record, int32_t role, int32_t level, int32_t count, HostCode code,
                   const double* values) {
  HostMessageHandler* handler = local_handler(record, role);
  if (handler == nullptr || count < 0 || count > kRelayMaxValues) return;
  const double* v = values;
  switch (count) {
    case 0:
      host_report(handler, level, code);
      break;
    case 1:
      host_report(handler, level, code, v[0]);
      break;
    case 2:
      host_report(handler, level, code, v[0], v[1]);
      break;
    case 3:
      host_report(handler, level, code, v[0], v[1], v[2]);
      break;
    case 4:
      host_report(handler, level, code, v[0], v[1], v[2], v[3]);
      break;
    default:
      host_report(handler, level, code, v[0], v[1], v[2], v[3], v[4]);
      break;
  }
}

void printLineArgs(CommEngineInterface* record, int32_t role, HostJournal* journal, const char16_t* format, ...) {
  HostMessageHandler* handler = local_handler(record, role);
  if (handler == nullptr || journal == nullptr || format == nullptr) return;
  char16_t line[kRelayLineUnits] = {};
  int64_t length = 0;
  va_list args;
  va_start(args, format);
  const int32_t rc = journal->format(journal, format, 0, line, kRelayLineUnits, &length, args);
  va_end(args);
  if (rc != 0) return;
  host_print_text(handler, 0, u"%s", 2, static_cast<const char16_t*>(line));
}

void postSeparatorLine(CommEngineInterface* record, int32_t role, int32_t width) {
  HostMessageHandler* handler = local_handler(record, role);
  if (handler == nullptr) return;
  char16_t line[kRelayLineUnits + 1];
  const int32_t dashes = std::clamp(width, 0, kRelayLineUnits);
  std::fill(line, line + dashes, u'-');
  line[dashes] = 0;
  host_report(handler, kLevelNote, HostCode{kMessageEngineSeparator}, int64_t{dashes},
              static_cast<const char16_t*>(line));
}
