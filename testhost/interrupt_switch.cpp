/*
 * Numbers each poll atomically and compares that number with a limit.
 */
#include "testhost/interrupt_switch.h"

#include "core/settings/ext_settings.h"

namespace testhost {

void InterruptSwitch::install(GraphExtSettings* settings) {
  settings->interrupt_check = check;
  settings->interrupt_user_data = this;
}

int32_t InterruptSwitch::check(void* user_data) {
  auto* self = static_cast<InterruptSwitch*>(user_data);
  const int64_t poll = self->polls_.fetch_add(1) + 1;
  const int64_t limit = self->stop_after_.load();
  // With a limit of 2, polls 1 and 2 answer 0 and poll 3 answers 1.
  return limit != kNever && poll > limit ? 1 : 0;
}

}  // namespace testhost
