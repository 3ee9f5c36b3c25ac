// The stand-in host's trapped faults: a thread hands it a trap buffer
// (service 34), an armed trap point jumps there, and the thread fetches the
// fault's status (service 33).
#include <csetjmp>

#include "host/trap.h"
#include "testhost/fake_host.h"
#include "testhost/object_registry.h"

namespace testhost {

namespace {

constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);

thread_local HostTrapBuffer* t_trap_buffer = nullptr;
thread_local int32_t t_fault_status = 0;

}  // namespace

void FakeHost::trap_fault_at(int64_t k, int32_t status) {
  objects_->trap_status = status;
  objects_->trap_at = k > 0 ? objects_->trap_points.load() + k : 0;
}

int64_t FakeHost::trapped_faults() const { return objects_->trapped_faults.load(); }

void FakeHost::trap_if_due() {
  if (t_trap_buffer == nullptr) return;
  const int64_t point = ++objects_->trap_points;
  if (objects_->trap_at.load() == 0 || point != objects_->trap_at.load()) return;
  ++objects_->trapped_faults;
  t_fault_status = objects_->trap_status.load();
  std::longjmp(t_trap_buffer->recovery, 1);
}

bool FakeHost::answer_trap_service(int64_t code, void* out, int64_t flags, int32_t* answer) {
  if (code != kHostServiceTrapStatus && code != kHostServiceTrapBuffer) return false;
  if (flags != kHostServiceTrapFlags) {
    *answer = kHostBadArgument;
    return true;
  }
  if (code == kHostServiceTrapBuffer) {
    t_trap_buffer = static_cast<HostTrapBuffer*>(out);
  } else {
    if (out == nullptr) {
      *answer = kHostBadArgument;
      return true;
    }
    *static_cast<int32_t*>(out) = t_fault_status;
    t_fault_status = 0;
  }
  *answer = 0;
  return true;
}

}  // namespace testhost
