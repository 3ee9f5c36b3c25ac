/*
 * Runs the client's side of a job: it checks the arguments, sends the options and then the job,
 * and reads messages until the end marker. Each message opens with an int32 kind that picks the
 * reader for the rest, and that reader must consume its message exactly, since the next kind is
 * read straight after it. The first non-zero code ends the loop, and the solution's status is then
 * set to -2 if the run broke off.
 */
#include "commlib/client/client_run.h"

#include <algorithm>

#include "commlib/base/engine_messages.h"
#include "commlib/base/job_wire.h"
#include "commlib/client/client_level.h"
#include "commlib/relay/relay.h"
#include "commlib/results/grid_level_store.h"
#include "community/state/comm_app.h"
#include "host/status.h"

namespace {

constexpr int32_t kLinkText = 0;
constexpr int32_t kLinkNote = 1;

int32_t relay_text(CommEngineInterface* record, ClientLink& link) {
  int32_t units = 0;
  int32_t rc = link.receive_int32(&units);
  if (rc != 0) return rc;
  if (units < 0) return kStatusBadArgument;
  // One unit more than is ever filled, and zeroed, so the text ends in a zero at full length too.
  char16_t line[kClientTextUnits + 1] = {};
  const int32_t kept = std::min(units, kClientTextUnits);
  if ((rc = link.receive(line, int64_t{2} * kept, kHostItemText)) != 0) return rc;
  // The surplus has to leave the channel, or its first units would be taken for the next message's
  // kind.
  if ((rc = link.drain(int64_t{2} * (units - kept), kHostItemText)) != 0) return rc;
  printText(record, kRoleClient, line);
  return kStatusOk;
}

int32_t relay_note(CommEngineInterface* record, ClientLink& link, const CommOptions* options) {
  int32_t level = 0;
  int32_t code = 0;
  int32_t rc = link.receive_int32(&level);
  if (rc != 0 || (rc = link.receive_int32(&code)) != 0) return rc;
  // A separator carries no count or values, so nothing more may be read for it.
  if (static_cast<uint32_t>(code) == kMessageEngineSeparator) {
    postSeparatorLineAt(record, kRoleClient, level, options->engine_line_width);
    return kStatusOk;
  }
  int32_t count = 0;
  if ((rc = link.receive_int32(&count)) != 0) return rc;
  if (count < 0) return kStatusBadArgument;
  double values[kClientValues];
  const int32_t kept = std::min(count, kClientValues);
  if ((rc = link.receive(values, int64_t{8} * kept, kHostItemDouble)) != 0) return rc;
  if ((rc = link.drain(int64_t{8} * (count - kept), kHostItemDouble)) != 0) return rc;
  // More than five values: read and dropped.
  postCodedNote(record, kRoleClient, level, count, HostCode{code}, values);
  return kStatusOk;
}

// The loop up to the end marker: 0 once it came, or the code that ended it first.
int32_t receive_until_end(CommEngineInterface* record, ClientLink& link, const CommOptions* options,
                          CommSolution* solution, void** table_out, ClientLevels* levels) {
  for (;;) {
    int32_t kind = 0;
    int32_t rc = link.receive_int32(&kind);
    if (rc != 0) return rc;
    if (kind == kLinkEnd) return kStatusOk;
    if (kind == kLinkText) {
      rc = relay_text(record, link);
    } else if (kind == kLinkNote) {
      rc = relay_note(record, link, options);
    } else if (kind == kLinkLevel) {
      rc = receiveClientLevel(link, options, solution, table_out, levels);
    }
    if (rc != 0) return rc;
  }
}

}  // namespace

int32_t commClientRun(CommEngineInterface* record, HostClientChannel* channel, const CommOptions* options,
                      const JobDescriptor* job, CommSolution* solution, void** table_out) {
  if (channel == nullptr || options == nullptr || job == nullptr || solution == nullptr) return kStatusBadArgument;
  // Checked before anything is sent, so a count out of range costs no exchange; the null check
  // above leaves the status untouched.
  if (options->resolution_count < 1 || options->resolution_count > kCommMaxResolutions) {
    solution->status = -2;
    return kStatusBadArgument;
  }
  ClientLink link(channel);
  // Zeroed here because packing writes only the 32 job words.
  uint8_t wire[kJobWireBytes] = {};
  // A failed send is not noticed: the receives that follow see the link's state.
  link.send(options, kOptionsWireBytes);
  packJobDescriptor(job, wire);
  link.send(wire, kJobWireBytes);

  ClientLevels levels;
  const int32_t code = receive_until_end(record, link, options, solution, table_out, &levels);
  // A run that did not reach the end marker failed, whatever its levels said;
  // one that ended before its last level never reports 0 either.
  if (code != kStatusOk || (!levels.last_received && !levels.failed)) solution->status = -2;
  // Can be 0 with a status of -2, as when the end marker comes before any level.
  return code;
}
