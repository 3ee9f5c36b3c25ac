// A private listener's socket and folder removed when SIGINT, SIGTERM or
// SIGHUP ends the process, as the listener's destructor removes them when
// it ends by itself; the process then ends by that signal all the same. A
// signal the process started with ignored (nohup, a script's background
// job) stays ignored. One listener at a time per process.
#pragma once

#include <signal.h>

#include <iterator>

namespace testhost {

class PrivateListener;

class RemovedOnSignals {
 public:
  explicit RemovedOnSignals(const PrivateListener& listener);
  ~RemovedOnSignals();  // the signals' handling before it, back
  RemovedOnSignals(const RemovedOnSignals&) = delete;
  RemovedOnSignals& operator=(const RemovedOnSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction before_[std::size(kSignals)] = {};
  bool installed_[std::size(kSignals)] = {};
};

}  // namespace testhost
