#include "brontelk/src/centrality/centr_messages.h"

#include "core/settings/ext_settings.h"
#include "host/message_handler.h"
#include "host/wide_str.h"

namespace {

HostMessageHandler* handler_of(const GraphExtSettings* settings) {
  return settings == nullptr ? nullptr : settings->message_handler;
}

}  // namespace

void centr_report(const GraphExtSettings* settings, int32_t level, int32_t code) {
  if (HostMessageHandler* handler = handler_of(settings)) handler->report(handler, level, code);
}

void centr_report_text(const GraphExtSettings* settings, int32_t level, int32_t code, const char16_t* text) {
  if (HostMessageHandler* handler = handler_of(settings))
    handler->report(handler, level, code, WideStr_Length(text), text);
}
