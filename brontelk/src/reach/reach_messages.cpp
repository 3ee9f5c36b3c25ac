#include "brontelk/src/reach/reach_messages.h"

#include "core/graph/graph_weight_check.h"
#include "core/settings/ext_settings.h"
#include "host/message_handler.h"

namespace {
HostMessageHandler* handler_of(const GraphExtSettings* settings) {
  return settings != nullptr ? settings->message_handler : nullptr;
}
}  // namespace

void Reach_Send(const GraphExtSettings* settings, int32_t level, uint32_t code) {
  if (HostMessageHandler* handler = handler_of(settings)) handler->report(handler, level, static_cast<int64_t>(code));
}

void Reach_SendInt(const GraphExtSettings* settings, int32_t level, uint32_t code, int64_t value) {
  if (HostMessageHandler* handler = handler_of(settings))
    handler->report(handler, level, static_cast<int64_t>(code), value);
}

void Reach_SendDouble(const GraphExtSettings* settings, int32_t level, uint32_t code, double value) {
  if (HostMessageHandler* handler = handler_of(settings))
    handler->report(handler, level, static_cast<int64_t>(code), value);
}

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
