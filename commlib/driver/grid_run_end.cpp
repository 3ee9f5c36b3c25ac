#include "commlib/driver/grid_run_end.h"

#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/relay/client_link_failure.h"
#include "commlib/results/grid_level_store.h"
#include "community/state/comm_app.h"
#include "host/status.h"

int32_t endGridRun(CommEngineInterface* record, int32_t role, int32_t code) {
  // A general whose client is gone has no one to finish the run for.
  if (code == kStatusOk && role == kRoleGeneral) code = grid_client_failure();
  if (code == kStatusOk) {
    int32_t arrived = 1;
    code = grid_all_sum(&arrived);
  }
  if (role != kRoleGeneral) return code;
  if (grid_client_failure() != kStatusOk) printClientGone(record, grid_client_failure());
  if (code != kStatusOk) {
    grid_client_send_int32(record, kLinkLevel);
    grid_client_send_int32(record, -2);
  }
  const int32_t sent = grid_client_send_int32(record, kLinkEnd);
  return code != kStatusOk ? code : sent;
}

void abortGridRun() {
  // The general arrives only after its last send to the client; a failed meeting still ends the job.
  if (grid_failure_agreed()) grid_barrier();
  grid_abort();
}
