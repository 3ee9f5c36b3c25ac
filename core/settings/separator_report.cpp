#include "core/settings/separator_report.h"

#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "host/message_handler.h"

void Settings_ReportSeparator(const GraphExtSettings* settings) {
  if (settings == nullptr || settings->message_handler == nullptr || settings->line_width <= 0) return;
  HostMessageHandler* handler = settings->message_handler;
  handler->report(handler, kLevelNote, static_cast<int64_t>(kMessageSeparator),
                  WideStr_Length(settings->separator_line), settings->separator_line);
}
