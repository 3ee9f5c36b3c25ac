/*
 * Passes the messages of the reach runs on to Settings_Report, with no argument, an integer or a
 * double, and turns the answer of a node weight check into a message and a result status.
 */
#include "brontelk/src/reach/reach_messages.h"

#include "core/graph/graph_weight_check.h"
#include "core/settings/settings_report.h"

void Reach_Send(const GraphExtSettings* settings, int32_t level, HostCode code) {
  Settings_Report(settings, level, code);
}

void Reach_SendInt(const GraphExtSettings* settings, int32_t level, HostCode code, int64_t value) {
  Settings_Report(settings, level, code, value);
}

void Reach_SendDouble(const GraphExtSettings* settings, int32_t level, HostCode code, double value) {
  Settings_Report(settings, level, code, value);
}

// Any answer other than the two tested here gives 0 and sends nothing, so callers go on only when
// the result is 0.
int32_t Reach_NodeWeightStatus(const GraphExtSettings* settings, int32_t check) {
  if (check == kWeightCheckTooLarge) {
    Reach_SendDouble(settings, kLevelError, kMessageNodeWeightTooLarge, kWeightLimit);
    return kResultValueTooLarge;
  }
  if (check == kWeightCheckMissing) {
    Reach_Send(settings, kLevelError, kMessageNodeWeightMissing);
    return kResultValueMissing;
  }
  return 0;
}
