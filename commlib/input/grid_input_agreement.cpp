#include "commlib/input/grid_input_agreement.h"

#include "commlib/base/grid_binding.h"
#include "commlib/input/grid_input_messages.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

int32_t all_sum_int32(int32_t* value) {
  HostGrid* g = GridBinding_Get();
  return g->all_reduce(g->in_place, value, 1, g->int32_type, g->sum_operation, g->comm);
}

int32_t all_sum_int64(int64_t* value) {
  HostGrid* g = GridBinding_Get();
  return g->all_reduce(g->in_place, value, 1, g->int64_type, g->sum_operation, g->comm);
}

int32_t sum_int64_at_general(bool general, int64_t* value) {
  HostGrid* g = GridBinding_Get();
  const int32_t root = host_grid_general(g);
  if (general) return g->reduce(g->in_place, value, 1, g->int64_type, g->sum_operation, root, g->comm);
  return g->reduce(value, nullptr, 1, g->int64_type, g->sum_operation, root, g->comm);
}

// One flag agreed over the grid: true when any process raised it.
struct FlagCheck {
  int32_t flag;
  uint32_t message;
  int32_t status;
};

}  // namespace

int32_t agreeOnRowLayout(CommEngineInterface* record, const CommApp* app, bool refused) {
  int32_t refusals = refused ? 1 : 0;
  const int32_t code = all_sum_int32(&refusals);
  if (code != kStatusOk) return code;
  if (refusals == 0) return kStatusOk;
  generalNote(record, app, kLevelError, static_cast<uint32_t>(kStatusBadArgument));
  return kInputRefusedWidths;
}

int32_t agreeOnGridRows(CommEngineInterface* record, const CommApp* app, int32_t status, const GridReadTally& tally,
                        int64_t* total_rows) {
  const int32_t role = app->role;
  // Failing processes are counted, not their codes summed: a sum of codes means nothing.
  int32_t failures = status != kStatusOk ? 1 : 0;
  int32_t code = all_sum_int32(&failures);
  if (code != kStatusOk) return code;
  if (failures != 0) {
    generalNote(record, app, kLevelError, kMessageGridReadFailed);
    return status != kStatusOk ? status : -1;
  }
  *total_rows = tally.rows;
  code = all_sum_int64(total_rows);
  if (code != kStatusOk) return code;
  if (*total_rows == 0) {
    generalNote(record, app, kLevelError, kMessageGridNoRows);
    return 4;
  }
  // The missing flag is agreed first: it decides over small and large weights.
  const FlagCheck checks[] = {{tally.missing, kMessageGridWeightMissing, 2},
                              {tally.small, kMessageGridWeightSmall, 1},
                              {tally.large, kMessageGridWeightLarge, 3}};
  for (const FlagCheck& check : checks) {
    int32_t raised = check.flag;
    code = all_sum_int32(&raised);
    if (code != kStatusOk) return code;
    if (raised == 0) continue;
    if (check.message == kMessageGridWeightLarge)
      generalNote(record, app, kLevelError, check.message, kGridWeightLimit);
    else
      generalNote(record, app, kLevelError, check.message);
    return check.status;
  }
  if (JobDescriptor_SelfLinkSwitch(app->job) != 0) {
    int64_t self_links = tally.self_links;
    code = sum_int64_at_general(role == kRoleGeneral, &self_links);
    if (code != kStatusOk) return code;
    if (self_links != 0) generalNote(record, app, kLevelWarning, kMessageGridSelfLinks, self_links);
  }
  return kStatusOk;
}
