/*
 * Maintains the line width, separator line, message handler and interrupt check of a settings
 * record. The Store functions refuse a null record before writing; GraphExtSettings_SetLineSize
 * has no such test, so its caller must have a record. The two interrupt queries differ only in
 * whether null user data counts as having no check.
 */
#include "core/settings/ext_settings.h"

#include <algorithm>

#include "host/wide_str.h"
#include "host/status.h"

namespace {
constexpr int kSeparatorFillUnits = 1024;
constexpr int kSeparatorMaxWidth = 1022;
constexpr int kSeparatorMargin = 6;
}  // namespace

void GraphExtSettings_SetLineSize(GraphExtSettings* settings, int32_t width) {
  settings->line_width = width;
  WideStr_Fill(settings->separator_line, u' ', kSeparatorFillUnits);
  if (width <= 0) return;  // spaces only, and deliberately no terminator
  // A width of 80 gives 74 dashes; widths of 1022 and above give 1016, which leaves room for the
  // terminator.
  const int dashes = std::min<int>(width, kSeparatorMaxWidth) - kSeparatorMargin;
  // Widths 1 to 6 leave no dashes, so the line becomes an empty string.
  if (dashes <= 0) {
    settings->separator_line[0] = 0;
    return;
  }
  WideStr_Fill(settings->separator_line, u'-', dashes);
  settings->separator_line[dashes] = 0;
}

bool GraphExtSettings_Interrupted(const GraphExtSettings* settings) {
  if (settings == nullptr || settings->interrupt_check == nullptr || settings->interrupt_user_data == nullptr)
    return false;
  return settings->interrupt_check(settings->interrupt_user_data) != 0;
}

bool GraphExtSettings_PollInterrupt(const GraphExtSettings* settings) {
  if (settings == nullptr || settings->interrupt_check == nullptr) return false;
  return settings->interrupt_check(settings->interrupt_user_data) != 0;
}

int32_t GraphExtSettings_StoreMessageHandler(GraphExtSettings* settings, HostMessageHandler* handler) {
  if (settings == nullptr) return kStatusBadArgument;
  settings->message_handler = handler;
  return 0;
}

int32_t GraphExtSettings_StoreLineSize(GraphExtSettings* settings, int32_t width) {
  if (settings == nullptr) return kStatusBadArgument;
  GraphExtSettings_SetLineSize(settings, width);
  return 0;
}

int32_t GraphExtSettings_StoreInterruptCheck(GraphExtSettings* settings, void* user_data, HostInterruptCheck check) {
  if (settings == nullptr) return kStatusBadArgument;
  settings->interrupt_user_data = user_data;
  settings->interrupt_check = check;
  return 0;
}
