/*
 * Sends each message down one of two paths chosen by role: the general writes it field by field on
 * the client link, the other roles report it to the handler of the entry record. On the link the
 * order of the sends is the format, so a message is either refused before its first field or sent
 * through to its last. Text goes as kind, unit count and units; a coded message as kind, level,
 * code, value count and values, while the separator stops after the code.
 */
#include "commlib/relay/relay.h"

#include <algorithm>
#include <cstdarg>

#include "commlib/base/engine_messages.h"
#include "commlib/base/grid_binding.h"
#include "community/state/comm_app.h"

namespace {

// Kinds of the general's messages on the client link.
constexpr int32_t kLinkText = 0;
constexpr int32_t kLinkNote = 1;

// The caller's handler; the general has none of its own: its messages travel
// to the client over the grid binding.
HostMessageHandler* local_handler(CommEngineInterface* record, int32_t role) {
  if (role == kRoleGeneral || record == nullptr) return nullptr;
  return record->message_handler;
}

void send_note_head(CommEngineInterface* record, int32_t level, HostCode code) {
  grid_client_send_int32(record, kLinkNote);
  grid_client_send_int32(record, level);
  grid_client_send_int32(record, code.status());
}

}  // namespace

void postCodedNote(CommEngineInterface* record, int32_t role, int32_t level, int32_t count, HostCode code,
                   const double* values) {
  if (role == kRoleGeneral) {
    // Refused before the head goes out: a head without its count and values would leave the client
    // reading later fields out of step.
    if (count < 0) return;
    send_note_head(record, level, code);
    grid_client_send_int32(record, count);
    // The values travel as raw doubles, so a count of 3 sends 24 bytes; a count of 0 ends the
    // message here.
    if (count > 0) grid_client_send(record, values, int64_t{8} * count);
    return;
  }
  HostMessageHandler* handler = local_handler(record, role);
  if (handler == nullptr || count < 0 || count > kRelayMaxValues) return;
  const double* v = values;
  // host_report takes its values as separate arguments, so the array is spread by count. The check
  // above leaves 0 to 5, which makes the default case exactly five values.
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
  // local_handler gives the general null by design, so a missing handler ends the call only in the
  // other roles.
  if ((handler == nullptr && role != kRoleGeneral) || journal == nullptr || format == nullptr) return;
  char16_t line[kRelayLineUnits] = {};
  int64_t length = 0;
  va_list args;
  va_start(args, format);
  const int32_t rc = journal->format(journal, format, 0, line, kRelayLineUnits, &length, args);
  va_end(args);
  // Formatting is finished before anything is sent, so a failure here leaves no partial message on
  // the link.
  if (rc != 0) return;
  if (role == kRoleGeneral) {
    // Keeps the send inside the buffer: a reported length of 1500 becomes 1024 units, or 2048
    // bytes. The count tells the client where the text ends.
    const int32_t units = static_cast<int32_t>(std::clamp<int64_t>(length, 0, kRelayLineUnits));
    grid_client_send_int32(record, kLinkText);
    grid_client_send_int32(record, units);
    grid_client_send(record, line, int64_t{2} * units);
    return;
  }
  printText(record, role, line);
}

void printText(CommEngineInterface* record, int32_t role, const char16_t* line) {
  HostMessageHandler* handler = local_handler(record, role);
  // Passing the line as an argument keeps a percent sign in it from being read as a format.
  if (handler != nullptr) host_print_text(handler, 0, u"%s", 2, line);
}

void postSeparatorLine(CommEngineInterface* record, int32_t role, int32_t width) {
  // The client builds the line from its own options.
  if (role == kRoleGeneral) return send_note_head(record, kLevelNote, HostCode{kMessageEngineSeparator});
  postSeparatorLineAt(record, role, kLevelNote, width);
}

void postSeparatorLineAt(CommEngineInterface* record, int32_t role, int32_t level, int32_t width) {
  HostMessageHandler* handler = local_handler(record, role);
  if (handler == nullptr) return;
  char16_t line[kRelayLineUnits + 1];
  // A width of -5 gives an empty line and 2000 gives 1024 dashes; the buffer has one unit more for
  // the terminator.
  const int32_t dashes = std::clamp(width, 0, kRelayLineUnits);
  std::fill(line, line + dashes, u'-');
  line[dashes] = 0;
  host_report(handler, level, HostCode{kMessageEngineSeparator}, int64_t{dashes},
              static_cast<const char16_t*>(line));
}
