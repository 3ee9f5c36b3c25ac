/*
 * Sends a message code to Settings_Report bare, with one text or with two doubles; the code goes
 * wrapped in HostCode, and a text is passed as its length followed by its pointer.
 */
#include "brontelk/src/centrality/centr_messages.h"

#include "core/settings/settings_report.h"
#include "host/wide_str.h"

void centr_report(const GraphExtSettings* settings, int32_t level, int32_t code) {
  Settings_Report(settings, level, HostCode{code});
}

void centr_report_text(const GraphExtSettings* settings, int32_t level, int32_t code, const char16_t* text) {
  Settings_Report(settings, level, HostCode{code}, WideStr_Length(text), text);
}

void centr_report_doubles(const GraphExtSettings* settings, int32_t level, int32_t code, double first,
                          double second) {
  Settings_Report(settings, level, HostCode{code}, first, second);
}
