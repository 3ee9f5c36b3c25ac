/*
 * Reports a failed assertion when there is a handler, then asks the host to abort with or without
 * a report.
 */
#include "core/settings/assert_abort.h"

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/host_report.h"

namespace {
constexpr char16_t kAssertionFormat[] = u"ASSERTION FILE: %s, LINE: %d";
// Ties the text to the length 28 passed in Assert_Fail; a new text length must be changed in both
// places.
static_assert(sizeof(kAssertionFormat) / sizeof(char16_t) - 1 == 28);
}  // namespace

int32_t Assert_Abort() { return host_abort(); }

int32_t Assert_Fail(const GraphExtSettings* settings, const char16_t* file, int64_t line) {
  if (settings != nullptr && settings->message_handler != nullptr) {
    host_print_text(settings->message_handler, kLevelError, kAssertionFormat, int64_t{28}, file, line);
  }
  return Assert_Abort();
}
