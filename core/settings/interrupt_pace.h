// Polls of the interrupt check paced by the work done between them, so that a
// long search answers within a fraction of a second whatever the shape of its
// input, at the price of one call per some hundred thousand units of work.
#pragma once

#include <cstdint>

#include "core/settings/ext_settings.h"

// Units: nodes visited plus adjacency entries scanned, or their equivalent.
constexpr int64_t kInterruptWorkBudget = int64_t{1} << 18;

class InterruptPace {
 public:
  // Polls only when the settings carry both the check and its user data.
  explicit InterruptPace(const GraphExtSettings* settings)
      : settings_(settings),
        usable_(settings != nullptr && settings->interrupt_check != nullptr &&
                settings->interrupt_user_data != nullptr) {}

  // Counts the work; once the budget is spent, polls and starts counting anew.
  // True when the check asks the run to stop.
  bool stop_after(int64_t work) {
    if (!usable_) return false;
    spent_ += work;
    if (spent_ < kInterruptWorkBudget) return false;
    spent_ = 0;
    return GraphExtSettings_Interrupted(settings_);
  }

  // A poll made by other means starts the count anew.
  void polled() { spent_ = 0; }

 private:
  const GraphExtSettings* settings_;
  bool usable_;
  int64_t spent_ = 0;
};
