// Reports through the message handler of a settings record.
#pragma once

#include "core/settings/ext_settings.h"
#include "host/host_report.h"

// Sends the code at the level with the arguments of its catalogue shape;
// nothing without settings or a message handler.
template <typename... Args>
void Settings_Report(const GraphExtSettings* settings, int32_t level, HostCode code, Args... args) {
  HostMessageHandler* handler = settings != nullptr ? settings->message_handler : nullptr;
  if (handler != nullptr) host_report(handler, level, code, args...);
}
