/*
 * Decides when a loop over sources should check for an interrupt. The first source is timed
 * between stop_before(0, ...) and finished(0), and its duration sets how many sources lie between
 * scheduled polls. Between those, the work done is passed to a second pace that may poll by
 * itself.
 */
#include "core/threads/source_poll_pace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/settings/ext_settings.h"
#include "core/threads/stopwatch.h"

namespace {

constexpr double kPollSeconds = 1.5;
constexpr int64_t kSpacingWhenInstant = 20000;

// A first source of 0.4 seconds gives ceil(1.5 / 0.4) = 4, and one of 2 seconds gives 1. The
// result is capped before the cast, since a tiny duration could exceed the integer range.
int64_t spacing_for(double first_source_seconds) {
  if (first_source_seconds <= 0.0) return kSpacingWhenInstant;
  const double spacing = std::ceil(kPollSeconds / first_source_seconds);
  return static_cast<int64_t>(std::min(spacing, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

SourcePollPace::SourcePollPace(const GraphExtSettings* settings, Stopwatch* stopwatch, int64_t work_per_source)
    : settings_(settings),
      stopwatch_(stopwatch),
      usable_(settings != nullptr && settings->interrupt_check != nullptr && settings->interrupt_user_data != nullptr),
      work_per_source_(work_per_source),
      pace_(settings) {}

bool SourcePollPace::stop_before(int64_t first, int64_t count) {
  bool stop = false;
  if (usable_ && first % spacing_ == 0) {
    stop = GraphExtSettings_Interrupted(settings_);
    // Tells the other pace about this poll, so that both follow the same last check.
    pace_.polled();
  } else if (first > 0) {
    stop = pace_.stop_after(work_per_source_ * count);
  }
  // Read after the poll, so its time is not counted as part of the first source.
  if (first == 0 && stopwatch_ != nullptr) first_start_ = Stopwatch_RealSeconds(stopwatch_);
  return stop;
}

void SourcePollPace::finished(int64_t first) {
  if (first == 0 && stopwatch_ != nullptr) spacing_ = spacing_for(Stopwatch_RealSeconds(stopwatch_) - first_start_);
}

// With a spacing of 4, source 5 gives 8 and source 8 gives 12. Only exact multiples poll on
// schedule, so a batch running past this source would miss it.
int64_t SourcePollPace::next_scheduled_after(int64_t first) const {
  if (!usable_) return std::numeric_limits<int64_t>::max();
  return (first / spacing_ + 1) * spacing_;
}
