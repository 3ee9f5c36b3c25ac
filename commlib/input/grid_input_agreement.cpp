/*
 * Turns each process's local findings into one shared verdict by summing flags over the grid.
 * Since every process sees the same sum, all take the same branch and none enters a later
 * all-reduce alone. Checks run from the gravest to the mildest: failed reads, no rows, bad
 * weights, and last the self-links, which only warn.
 */
#include "commlib/input/grid_input_agreement.h"

#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/input/grid_input_messages.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

// One flag agreed over the grid: true when any process raised it.
struct FlagCheck {
  int32_t flag;
  uint32_t message;
  int32_t status;
};

}  // namespace

int32_t agreeOnRowLayout(CommEngineInterface* record, const CommApp* app, bool refused) {
  // Every refusal counts as 1, so the sum is the number of refusing processes: two of them give 2,
  // and all processes return the same code.
  int32_t refusals = refused ? 1 : 0;
  const int32_t code = grid_all_sum(&refusals, 1);
  if (code != kStatusOk) return code;
  if (refusals == 0) return kStatusOk;
  generalNote(record, app, kLevelError, static_cast<uint32_t>(kStatusBadArgument));
  return kInputRefusedWidths;
}

int32_t agreeOnGridRows(CommEngineInterface* record, const CommApp* app, int32_t status, const GridReadTally& tally,
                        int64_t* total_rows, int64_t* self_links) {
  // Failing processes are counted, not their codes summed: a sum of codes means nothing.
  int32_t failures = status != kStatusOk ? 1 : 0;
  int32_t code = grid_all_sum(&failures, 1);
  if (code != kStatusOk) return code;
  if (failures != 0) {
    grid_note_agreed_failure();
    generalNote(record, app, kLevelError, kMessageGridReadFailed);
    return status != kStatusOk ? status : -1;
  }
  *total_rows = tally.rows;
  code = grid_all_sum(total_rows);
  if (code != kStatusOk) return code;
  if (*total_rows == 0) {
    generalNote(record, app, kLevelError, kMessageGridNoRows);
    return 4;
  }
  // The missing flag is agreed first: it decides over small and large weights.
  const FlagCheck checks[] = {{tally.missing, kMessageGridWeightMissing, 2},
                              {tally.small, kMessageGridWeightSmall, 1},
                              {tally.large, kMessageGridWeightLarge, 3}};
  // The first raised flag ends the loop everywhere. If one captain misses a weight and another has
  // a small one, the first sum is 1, all return 2, and the small flag is not summed.
  for (const FlagCheck& check : checks) {
    // The sum is made in place, so it needs a copy it may overwrite.
    int32_t raised = check.flag;
    code = grid_all_sum(&raised, 1);
    if (code != kStatusOk) return code;
    if (raised == 0) continue;
    if (check.message == kMessageGridWeightLarge)
      generalNote(record, app, kLevelError, check.message, kGridWeightLimit);
    else
      generalNote(record, app, kLevelError, check.message);
    return check.status;
  }
  *self_links = 0;
  // The switch must be the same on every process, or some would wait in the sum below.
  if (JobDescriptor_SelfLinkSwitch(app->job) == 0) return kStatusOk;
  *self_links = tally.self_links;
  code = grid_all_sum(self_links);
  if (code != kStatusOk) return code;
  if (*self_links != 0) generalNote(record, app, kLevelWarning, kMessageGridSelfLinks, *self_links);
  return kStatusOk;
}
