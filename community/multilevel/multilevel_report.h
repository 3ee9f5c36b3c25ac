// Messages and debug texts of the multi-level steps. A nested solve (the
// oversize reduction's) sends neither, but for the failure texts.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"
#include "core/settings/ext_settings.h"
#include "core/settings/settings_report.h"
#include "host/wide_str.h"

// A coded message sent at print level above 1.
template <typename... Args>
void Multilevel_Note(const CommApp* app, int32_t level, uint32_t code, Args... args) {
  if (app->options.print_level > 1 && app->nested == 0) Settings_Report(app->settings, level, HostCode(code), args...);
}

// A coded message sent at every print level.
template <typename... Args>
void Multilevel_Warn(const CommApp* app, int32_t level, uint32_t code, Args... args) {
  if (app->nested == 0) Settings_Report(app->settings, level, HostCode(code), args...);
}

// A debug text at level 0: at debug level above 0, or always when `always`.
template <typename... Args>
void Multilevel_Text(const CommApp* app, bool always, const char16_t* format, Args... args) {
  if (!always && (app->options.debug_level <= 0 || app->nested != 0)) return;
  HostMessageHandler* handler = app->settings != nullptr ? app->settings->message_handler : nullptr;
  if (handler != nullptr) host_print_text(handler, 0, format, WideStr_Length(format), args...);
}

template <typename... Args>
void Multilevel_Debug(const CommApp* app, const char16_t* format, Args... args) {
  Multilevel_Text(app, false, format, args...);
}

// Printed on failure whatever the debug level and the nested flag.
inline void Multilevel_FailureText(const CommApp* app, const char16_t* text) { Multilevel_Text(app, true, text); }
