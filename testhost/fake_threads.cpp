/*
 * Runs host threads as OS threads and answers the host's creation, wait and exit calls, with
 * switches that make a chosen call fail. A creation slot first checks for an injected failure,
 * then makes the object, enters it in the registry and counts it as live. A started thread waits
 * for its start event if it has one, runs its entry, marks itself ended and posts the result.
 * Counters and switches share one ObjectState per host, which must be installed before the slots
 * are used and outlive the running threads, since they count in it until they end.
 */
#include "testhost/fake_threads.h"

#include <system_error>

#include "testhost/fake_sync.h"
#include "testhost/object_registry.h"

namespace testhost {

namespace {

constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);

// Set by run() on threads the host starts and null on others. Exit and calling_thread() rely on it
// to know who is calling.
thread_local FakeThread* t_running_here = nullptr;

}  // namespace

// Only fills the slots; no OS thread exists until start(). That lets the same class stand for the
// default thread and for threads the host did not make.
FakeThread::FakeThread(FakeHost* host, std::string name) : HostThread{}, host_(host), name_(std::move(name)) {
  release = release_slot;
  wait_multiple = wait_multiple_slot;
  wait = wait_slot;
  end_work = end_work_slot;
  exit = exit_slot;
}

FakeThread* FakeThread::running_here() { return t_running_here; }

void FakeThread::start(const HostThreadStart& start, HostJournal* journal) {
  start_flags_ = start.flags;
  // std::thread copies the start block, so the caller's block need not outlive this call.
  os_thread_ = std::thread(&FakeThread::run, this, start, journal);
}

void FakeThread::join() {
  // An object that was never started, or was already joined, is not joinable and passes straight
  // through.
  if (os_thread_.joinable() && os_thread_.get_id() != std::this_thread::get_id()) os_thread_.join();
}

void FakeThread::run(HostThreadStart start, HostJournal* journal) {
  t_running_here = this;
  bool started = true;
  if (start.start_event != nullptr) {
    void* gate = start.start_event;
    int64_t set = 0;
    // Waits up to 30 * 1000 = 30000 ms. It calls wait_for_events directly, so the wait switches
    // and the wait_calls counter do not touch the start gate.
    started = wait_for_events(1, &gate, &set, true, int64_t{kStandInStartGateSeconds} * 1000) == 0;
    // Any non-zero answer lands here, so a start event that is not live is counted like a passed
    // time-out. The thread then skips its entry but still ends normally with result 0.
    if (!started) ++host_->objects().start_gate_timeouts;
  }
  if (journal != nullptr) FakeJournal::of(journal)->append(name_ + " started\n");
  const int64_t result = started && start.entry != nullptr ? run_entry(start) : 0;
  // Lowered before the two marks below, so a thread that has seen this one end no longer finds it
  // in the count.
  --host_->objects().running_threads;
  // Whoever sees either mark also sees everything the entry wrote.
  __atomic_store_n(&ended, 1, __ATOMIC_RELEASE);
  if (start.exit_event != nullptr) FakeEvent::of(start.exit_event)->post_value(result);
}

// Kept apart from run() so that the frame holding the jump point stays active for as long as the
// entry runs. An exit comes back through setjmp with 1 and returns the code, and run() then does
// the same closing steps as after a normal return.
int64_t FakeThread::run_entry(const HostThreadStart& start) {
  if (setjmp(exit_point_) != 0) return exit_code_;
  return start.entry(start.argument);
}

int32_t FakeThread::release_slot(HostThread* thread) {
  FakeHost* host = nullptr;
  // The host comes from the registry, and the object is not touched until the take has succeeded.
  if (!registry_take(thread, ObjectKind::thread, &host)) {
    // The calling-thread and default objects belong to the host and are not released.
    if (registry_has(thread, ObjectKind::calling_thread)) return 0;
    if (FakeHost* active = FakeHost::active()) active->record_bad_free("host thread");
    return kHostBadArgument;
  }
  FakeThread* self = of(thread);
  // run() uses the object's members up to its last step, so the join must come before the delete.
  self->join();
  --host->objects().live[kind_index(ObjectKind::thread)];
  delete self;
  return 0;
}

// The host's answers to a wait, as its switches set them.
int32_t FakeThread::answer_wait(int64_t count, void** objects, int64_t* signalled, bool wait_all,
                                int64_t timeout_ms) {
  ObjectState& state = host_->objects();
  ++state.wait_calls;
  // An injected failure answers before any waiting, whatever the events' state; 0 means that none
  // is set.
  if (const int32_t failure = state.wait_failure.load(); failure != 0) return failure;
  const int32_t rc = wait_for_events(count, objects, signalled, wait_all, timeout_ms);
  // Only the time-out answer is exchanged. With the switch at 7, a wait that returns 258 answers
  // 7, while 0 and 0x803fc003 pass unchanged.
  return rc == kStandInWaitTimedOut ? state.wait_timeout_answer.load() : rc;
}

int32_t FakeThread::wait_multiple_slot(HostThread* thread, int64_t count, void** objects, int64_t* signalled,
                                       uint8_t wait_all, int32_t timeout_ms) {
  return of(thread)->answer_wait(count, objects, signalled, wait_all != 0, timeout_ms);
}

int32_t FakeThread::wait_slot(HostThread* thread, HostWaitSpec* spec) {
  if (spec == nullptr) return kHostBadArgument;
  return of(thread)->answer_wait(spec->count, reinterpret_cast<void**>(spec->events), spec->index_out,
                                 spec->wait_all != 0, spec->timeout_ms);
}

int32_t FakeThread::end_work_slot(HostThread* thread, int64_t, int64_t) {
  FakeThread* self = of(thread);
  ++self->end_work_calls_;
  ++self->host_->objects().end_work_calls;
  return 0;
}

void FakeThread::exit_slot(HostThread* thread, int64_t code) {
  // Only the thread itself may end itself; anything else is refused by carrying on.
  if (thread == nullptr || t_running_here != thread) {
    if (FakeHost* active = FakeHost::active()) active->record_bad_free("exit of a thread other than the caller");
    return;
  }
  FakeThread* self = of(thread);
  // The code travels in a member because longjmp passes only the 1 that tells an exit from the
  // first setjmp return.
  self->exit_code_ = code;
  ++self->host_->objects().thread_exits;
  std::longjmp(self->exit_point_, 1);
}

// The host's side: creation slots, switches and counters.

bool FakeHost::injected_creation_failure(ObjectKind kind) {
  // Counts attempts, failed ones included, and fails just the one whose number equals the target.
  // A target of 0 matches none.
  const int64_t n = ++objects_->creations[kind_index(kind)];
  const int64_t target = objects_->fail_at[kind_index(kind)].load();
  return target != 0 && n == target;
}

// Counts k from now: after 3 attempts, k = 2 sets the target to 5, so the next attempt succeeds,
// the one after it fails and later ones succeed again. A k of 0 or less clears the target.
void FakeHost::fail_creation_at(ObjectKind kind, int64_t k) {
  objects_->fail_at[kind_index(kind)] = k > 0 ? objects_->creations[kind_index(kind)].load() + k : 0;
}

int64_t FakeHost::creations(ObjectKind kind) const { return objects_->creations[kind_index(kind)].load(); }

int64_t FakeHost::live_objects(ObjectKind kind) const { return objects_->live[kind_index(kind)].load(); }

int64_t FakeHost::running_threads() const { return objects_->running_threads.load(); }

int64_t FakeHost::end_work_calls() const { return objects_->end_work_calls.load(); }

int64_t FakeHost::thread_exits() const { return objects_->thread_exits.load(); }

int64_t FakeHost::start_gate_timeouts() const { return objects_->start_gate_timeouts.load(); }

std::vector<std::string> FakeHost::thread_names() const {
  // The names are copied under the mutex because create_thread_slot may append to them from
  // another thread.
  std::lock_guard<std::mutex> lock(objects_->mutex);
  return objects_->thread_names;
}

// Gives a thread started by this host its own object. Any other thread gets one made on its first
// call and kept under its thread id, so later calls return the same pointer.
FakeThread* FakeHost::calling_thread() {
  if (FakeThread* here = FakeThread::running_here(); here != nullptr && here->host() == this) return here;
  std::lock_guard<std::mutex> lock(objects_->mutex);
  auto& slot = objects_->calling_threads[std::this_thread::get_id()];
  if (!slot) {
    slot = std::make_unique<FakeThread>(this, "calling thread");
    // Registered as calling_thread, so that a release answers 0 without deleting what the state
    // owns.
    registry_add(slot.get(), this, ObjectKind::calling_thread);
  }
  return slot.get();
}

void FakeHost::set_calling_thread_flag(int32_t flag) { calling_thread()->calling_thread = flag; }

void FakeHost::set_current_thread_available(bool available) { objects_->current_available = available; }

void FakeHost::set_wait_timeout_answer(int32_t answer) { objects_->wait_timeout_answer = answer; }

void FakeHost::fail_waits_at_once(int32_t code) { objects_->wait_failure = code; }

int64_t FakeHost::wait_calls() const { return objects_->wait_calls.load(); }

void FakeHost::set_default_thread_available(bool available) {
  // Only the published pointer changes; the state keeps the object, so it can be made available
  // again.
  default_thread = available ? objects_->default_thread.get() : nullptr;
}

HostEvent* FakeHost::create_event_slot(HostKernel* kernel, HostEventAttributes*, int64_t, const char*) {
  FakeHost* self = of(kernel);
  // Checked before anything is allocated or counted, so a failed creation has nothing to undo.
  if (self->injected_creation_failure(ObjectKind::event)) return nullptr;
  auto* event = new FakeEvent;
  registry_add(event, self, ObjectKind::event);
  ++self->objects_->live[kind_index(ObjectKind::event)];
  return event;
}

HostLock* FakeHost::create_lock_slot(HostKernel* kernel, HostLockAttributes*, int64_t, const char*) {
  FakeHost* self = of(kernel);
  if (self->injected_creation_failure(ObjectKind::lock)) return nullptr;
  auto* lock = new FakeLock;
  registry_add(lock, self, ObjectKind::lock);
  ++self->objects_->live[kind_index(ObjectKind::lock)];
  return lock;
}

HostJournal* FakeHost::create_journal_slot(HostKernel* kernel, HostJournalAttributes* attributes, int64_t,
                                           const char*) {
  FakeHost* self = of(kernel);
  if (self->injected_creation_failure(ObjectKind::journal)) return nullptr;
  int32_t capacity = 0;
  // A positive text_capacity wins over capacity; without attributes the capacity is 0.
  if (attributes != nullptr) capacity = attributes->text_capacity > 0 ? attributes->text_capacity : attributes->capacity;
  auto* journal = new FakeJournal(capacity);
  registry_add(journal, self, ObjectKind::journal);
  ++self->objects_->live[kind_index(ObjectKind::journal)];
  return journal;
}

HostThread* FakeHost::create_thread_slot(HostKernel* kernel, HostThreadStart* start, HostJournal* journal,
                                         const char* name) {
  FakeHost* self = of(kernel);
  // A null start block is refused first and does not count as an attempt.
  if (start == nullptr || self->injected_creation_failure(ObjectKind::thread)) return nullptr;
  auto* thread = new FakeThread(self, name != nullptr ? name : "");
  registry_add(thread, self, ObjectKind::thread);
  ++self->objects_->live[kind_index(ObjectKind::thread)];
  // Raised before the start, because the new thread lowers it itself and could finish before this
  // function goes on.
  ++self->objects_->running_threads;
  {
    std::lock_guard<std::mutex> lock(self->objects_->mutex);
    self->objects_->thread_names.push_back(thread->name());
  }
  try {
    thread->start(*start, journal);
  } catch (const std::system_error&) {
    // No OS thread was made, so run() will not lower the counts and they are taken back here. The
    // attempt and the listed name stay.
    registry_take(thread, ObjectKind::thread, nullptr);
    --self->objects_->live[kind_index(ObjectKind::thread)];
    --self->objects_->running_threads;
    delete thread;
    return nullptr;
  }
  return thread;
}

HostThread* FakeHost::current_thread_slot(HostKernel* kernel) {
  FakeHost* self = of(kernel);
  if (!self->objects_->current_available) return nullptr;
  return self->calling_thread();
}

void FakeHost::install_thread_services() {
  // Must come first, as the state owns the default thread made below.
  objects_ = std::make_unique<ObjectState>();
  create_event = create_event_slot;
  create_lock = create_lock_slot;
  create_journal = create_journal_slot;
  create_thread = create_thread_slot;
  current_thread = current_thread_slot;
  objects_->default_thread = std::make_unique<FakeThread>(this, "default thread");
  registry_add(objects_->default_thread.get(), this, ObjectKind::calling_thread);
  default_thread = objects_->default_thread.get();
}

void FakeHost::release_thread_services() {
  // Threads first: they may still use the events and journals below.
  auto objects = registry_take_all(this);
  // All joins finish before the first delete, since one thread may still use an event that stands
  // earlier in the list. A thread that does not end blocks here.
  for (auto& [object, kind] : objects)
    if (kind == ObjectKind::thread) static_cast<FakeThread*>(object)->join();
  for (auto& [object, kind] : objects) {
    switch (kind) {
      case ObjectKind::thread:
        delete static_cast<FakeThread*>(object);
        break;
      case ObjectKind::event:
        delete static_cast<FakeEvent*>(object);
        break;
      case ObjectKind::lock:
        delete static_cast<FakeLock*>(object);
        break;
      case ObjectKind::journal:
        delete static_cast<FakeJournal*>(object);
        break;
      case ObjectKind::timer:
        delete_timer(object);
        break;
      case ObjectKind::calling_thread:
        break;  // owned by the state below
    }
  }
  default_thread = nullptr;
  // Last, because threads count in this state until they end. It also frees the default and
  // calling-thread objects.
  objects_.reset();
}

}  // namespace testhost
