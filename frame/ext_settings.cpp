/*
 * Keeps the separator line in step with the line width and answers whether the host wants a run
 * stopped.
 */
#include "frame/ext_settings.h"

#include <algorithm>

#include "core/wide_str.h"

namespace {
constexpr int kSeparatorFillUnits = 1024;
constexpr int kSeparatorMaxWidth = 1022;
constexpr int kSeparatorMargin = 6;
}  // namespace

void GraphExtSettings_SetLineSize(GraphExtSettings* settings, int32_t width) {
  settings->line_width = width;
  WideStr_Fill(settings->separator_line, u' ', kSeparatorFillUnits);
  if (width <= 0) return;  // spaces only, and deliberately no terminator
  // A width of 80 gives 74 dashes. 2000 is capped at 1022 and gives 1016, which leaves room for
  // the terminator in the 1024 units. Widths 1 to 6 give an empty line.
  const int dashes = std::min<int>(width, kSeparatorMaxWidth) - kSeparatorMargin;
  if (dashes <= 0) {
    settings->separator_line[0] = 0;
    return;
  }
  WideStr_Fill(settings->separator_line, u'-', dashes);
  settings->separator_line[dashes] = 0;
}

bool GraphExtSettings_Interrupted(const GraphExtSettings* settings) {
  // A check without user data counts as no check, so a host that needs none must still pass a
  // non-null pointer.
  if (settings == nullptr || settings->interrupt_check == nullptr || settings->interrupt_user_data == nullptr)
    return false;
  return settings->interrupt_check(settings->interrupt_user_data) != 0;
}
