// The input's debug lines: each carries the seconds since the previous mark,
// and a mark is taken at every such point whether or not the line is sent.
#pragma once

#include "commlib/base/engine_interface.h"
#include "commlib/relay/relay.h"
#include "community/state/comm_app.h"
#include "core/util/clock.h"

class PhaseLines {
 public:
  PhaseLines(CommEngineInterface* record, const CommApp* app)
      : record_(record), app_(app), mark_(Clock_Seconds(nullptr)) {}
  void line(const char16_t* format) {
    const double now = Clock_Seconds(nullptr);
    // Captains hold nodes but send no debug lines.
    if (app_->options.debug_level > 0 && app_->role != kRoleCaptain)
      printLine(record_, app_->role, app_->journal, format, now - mark_);
    mark_ = now;
  }

 private:
  CommEngineInterface* record_;
  const CommApp* app_;
  double mark_;
};
