// The stand-in host's threads: each runs its entry at once on an OS thread.
#pragma once

#include <atomic>
#include <csetjmp>
#include <string>
#include <thread>

#include "host/thread.h"

struct HostJournal;

namespace testhost {

class FakeHost;

class FakeThread : public HostThread {
 public:
  FakeThread(FakeHost* host, std::string name);
  FakeThread(const FakeThread&) = delete;
  FakeThread& operator=(const FakeThread&) = delete;
  static FakeThread* of(HostThread* thread) { return static_cast<FakeThread*>(thread); }

  // Runs the entry on a new OS thread, once a value is posted on the start
  // event when one is given; then marks the thread ended and posts the
  // entry's result (or the code of an exit) on the exit event, both with
  // release ordering. An exit ends the thread at once, as a host's does:
  // nothing of the entry runs after it, no destructor of its frames either.
  // Throws when no OS thread can be made.
  void start(const HostThreadStart& start, HostJournal* journal);
  // Waits for the OS thread, if any.
  void join();
  const std::string& name() const { return name_; }
  int64_t end_work_calls() const { return end_work_calls_.load(); }
  // The thread object of the OS thread calling, when the host made that thread.
  static FakeThread* running_here();
  FakeHost* host() const { return host_; }
  int64_t start_flags() const { return start_flags_; }

 private:
  static int32_t release_slot(HostThread* thread);
  static int32_t wait_multiple_slot(HostThread* thread, int64_t count, void** objects, int64_t* signalled,
                                    uint8_t wait_all, int32_t timeout_ms);
  static int32_t wait_slot(HostThread* thread, HostWaitSpec* spec);
  static int32_t end_work_slot(HostThread* thread, int64_t a, int64_t b);
  static void exit_slot(HostThread* thread, int64_t code);
  int32_t answer_wait(int64_t count, void** objects, int64_t* signalled, bool wait_all, int64_t timeout_ms);
  void run(HostThreadStart start, HostJournal* journal);
  // The entry's result, or the code of an exit from within it.
  int64_t run_entry(const HostThreadStart& start);

  FakeHost* host_;
  std::string name_;
  std::thread os_thread_;
  std::atomic<int64_t> end_work_calls_{0};
  int64_t start_flags_ = 0;
  std::jmp_buf exit_point_;
  int64_t exit_code_ = 0;
};

// A start event not posted within this time: the thread ends without running its entry.
constexpr int kStandInStartGateSeconds = 30;

}  // namespace testhost
