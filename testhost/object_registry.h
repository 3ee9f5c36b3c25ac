// Book-keeping of the stand-in host's threads, events, locks, journals and
// timers: a process-wide registry that every destroy or release consults first
// (so a second destroy is caught instead of touching freed memory), and the
// per-host counters and switches behind FakeHost's thread and timer methods.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testhost/fake_host.h"
#include "testhost/fake_sync.h"

namespace testhost {

class FakeThread;

constexpr int kObjectKinds = 6;
constexpr int kind_index(ObjectKind kind) { return static_cast<int>(kind); }

// Adds an object the host made; owned objects are deleted by their destroy or release.
void registry_add(void* object, FakeHost* host, ObjectKind kind);
// Removes the object when it is registered with that kind; false otherwise.
bool registry_take(void* object, ObjectKind kind, FakeHost** host);
bool registry_has(void* object, ObjectKind kind);
// Removes and lists every object of a host, for its teardown.
std::vector<std::pair<void*, ObjectKind>> registry_take_all(FakeHost* host);

struct ObjectState {
  std::array<std::atomic<int64_t>, kObjectKinds> creations{};
  std::array<std::atomic<int64_t>, kObjectKinds> fail_at{};  // absolute creation number, 0: none
  std::array<std::atomic<int64_t>, kObjectKinds> live{};
  std::atomic<int64_t> running_threads{0};
  std::atomic<int64_t> end_work_calls{0};
  std::atomic<int64_t> thread_exits{0};
  std::atomic<int64_t> start_gate_timeouts{0};
  std::atomic<int64_t> trap_at{0};  // absolute trap-point allocation number, 0: none
  std::atomic<int64_t> trap_points{0};
  std::atomic<int32_t> trap_status{0};
  std::atomic<int64_t> trapped_faults{0};
  std::atomic<int64_t> timer_releases{0};
  std::atomic<bool> current_available{true};
  std::atomic<int32_t> timer_sample_answer{0};
  std::atomic<int32_t> wait_timeout_answer{kStandInWaitTimedOut};
  std::atomic<int32_t> wait_failure{0};  // non-zero: every wait fails at once with it
  std::atomic<int64_t> wait_calls{0};

  mutable std::mutex mutex;  // guards everything below
  std::vector<std::string> thread_names;
  std::map<std::thread::id, std::unique_ptr<FakeThread>> calling_threads;
  std::unique_ptr<FakeThread> default_thread;
  bool fake_cpu = false;
  int64_t cpu_seconds = 0;
  int64_t cpu_microseconds = 0;

  ObjectState();
  ~ObjectState();
};

}  // namespace testhost
