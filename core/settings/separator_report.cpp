/*
 * Counts the separator text before reporting it as a length and pointer pair, with null settings
 * refused before their line width is read.
 */
#include "core/settings/separator_report.h"

#include "core/settings/settings_report.h"
#include "host/wide_str.h"

void Settings_ReportSeparator(const GraphExtSettings* settings) {
  if (settings == nullptr || settings->line_width <= 0) return;
  Settings_Report(settings, kLevelNote, kMessageSeparator, WideStr_Length(settings->separator_line),
                  static_cast<const char16_t*>(settings->separator_line));
}
