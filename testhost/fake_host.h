// The stand-in host runtime: a kernel table backed by in-process services,
// with switches that tests use to inject failures and fake the clock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/kernel.h"
#include "testhost/fake_pool.h"

namespace testhost {

// Makes the extension a loader hands out for one name; null means "not available".
using ExtensionFactory = std::function<HostExtension*(HostOwner* owner)>;

// Host objects counted and made to fail by kind; calling-thread objects (the
// current-thread and default thread objects) are the host's own and never counted.
enum class ObjectKind { thread, event, lock, journal, timer, calling_thread };
struct ObjectState;
class FakeThread;
class EngineLibraryLoader;

class FakeHost : public HostKernel {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  HostKernel* kernel() { return this; }
  static FakeHost* of(HostKernel* kernel) { return static_cast<FakeHost*>(kernel); }
  // The host the system services answer for (the most recently made one).
  static FakeHost* active();

  // Pools.
  HostPool* create_test_pool(const std::string& name);
  int64_t live_pools() const;
  int64_t live_blocks() const;
  int64_t bad_frees() const { return bad_frees_; }
  std::vector<std::string> live_pool_names() const;
  // Fails the k-th allocation counted across every pool from now on (1 = the next); 0 disarms.
  void fail_allocation_at(int64_t k);
  int64_t allocations() const { return allocations_; }
  void fail_pool_creation(bool fail) { fail_pool_creation_ = fail; }
  // Fails the k-th pool creation from now on (1 = the next); 0 disarms.
  void fail_pool_creation_at(int64_t k);
  int64_t pool_creations() const { return pool_creations_; }
  // On: every pool answers a request for zero bytes with null, as a host may.
  void answer_zero_bytes_with_null(bool on) { zero_bytes_null_ = on; }
  bool zero_bytes_answer_null() const { return zero_bytes_null_; }
  // On (the default, strict): blocks not asked zeroed are filled with a
  // pattern that is not zero, so a read of unset memory shows. Off: they come
  // as the system gives them, untouched, as a production host's pools hand
  // them out (the example host and the benchmarks time runs so).
  void poison_fresh_blocks(bool on) { poison_ = on; }
  bool poisons_fresh_blocks() const { return poison_; }

  // Clock and abort.
  void set_fake_clock(double first, double second);
  void use_real_clock();
  int64_t aborts() const { return aborts_; }

  // Options read through the kernel ("host.cpucorecount" and the like).
  void set_option(const std::u16string& key, int64_t value);
  void remove_option(const std::u16string& key);

  // Extensions loaded by UTF-16 name. "dranfeld", the engine library of this
  // build, is registered by default and released through its record's slot 2.
  void register_extension(const std::u16string& name, ExtensionFactory factory);
  EngineLibraryLoader& engine_library() { return *engine_library_; }
  // "dranfeld" is the engine library of this build again.
  void offer_engine_library();
  void fail_extension(const std::u16string& name, bool fail);
  int64_t extension_loads(const std::u16string& name) const;

  // Threads, events, locks and journals (kernel slots 2, 3, 5, 10, 11 and the default thread).
  // Fails the k-th creation of that kind from now (1 = the next); 0 disarms.
  void fail_creation_at(ObjectKind kind, int64_t k);
  int64_t creations(ObjectKind kind) const;
  // Made and not yet destroyed or released.
  int64_t live_objects(ObjectKind kind) const;
  // Threads whose entry has not returned yet.
  int64_t running_threads() const;
  int64_t end_work_calls() const;
  // Threads ended through the thread exit slot.
  int64_t thread_exits() const;
  // Gated threads that ended because their start event was never posted.
  int64_t start_gate_timeouts() const;
  std::vector<std::string> thread_names() const;
  // The calling OS thread's host object, made on first use; kernel slot 11 answers it.
  FakeThread* calling_thread();
  void set_calling_thread_flag(int32_t flag);
  // false: kernel slot 11 answers null.
  void set_current_thread_available(bool available);
  // false: the kernel holds no default thread object.
  void set_default_thread_available(bool available);
  // What a wait on thread slots 14 and 25 answers when its time-out passes first (258 by default).
  void set_wait_timeout_answer(int32_t answer);
  // Non-zero: every wait returns that code at once, without waiting or writing its count.
  void fail_waits_at_once(int32_t code);
  int64_t wait_calls() const;

  // Trapped faults (system services 33 and 34). Allocations made on a thread
  // that has handed the host a trap buffer are trap points: the k-th of them
  // from now (1 = the next) traps a fault of the given status instead of
  // allocating; 0 disarms.
  void trap_fault_at(int64_t k, int32_t status);
  int64_t trapped_faults() const;
  // Called by the pools before an allocation; does not return when the fault is due.
  void trap_if_due();

  // The timer extension "mivlox", registered by default. A fake processor clock
  // makes its samples deterministic.
  void set_fake_cpu_time(int64_t seconds, int64_t microseconds);
  void use_real_cpu_time();
  // What the timer's sample slot answers after filling the sample (0 by default).
  void set_timer_sample_answer(int32_t answer);
  bool fake_cpu_time(int64_t* seconds, int64_t* microseconds) const;
  int64_t timer_releases() const;

  // Text formatting (kernel slot 15): non-zero makes every call answer that code.
  void fail_format_text(int32_t code) { format_failure_ = code; }
  int64_t format_text_calls() const { return format_calls_; }

  // Used by the host objects.
  ObjectState& objects() { return *objects_; }
  bool injected_creation_failure(ObjectKind kind);

  // Used by the pools.
  bool injected_allocation_failure();
  int32_t destroy_pool(FakePool* pool);
  void record_bad_free(const std::string& pool_name);

 private:
  static HostPool* create_pool_slot(HostKernel* kernel, HostPoolOptions* options, HostOwner* owner,
                                    const char* name);
  static HostExtension* load_extension_slot(HostKernel* kernel, const char16_t* name, int64_t length,
                                            HostOwner* owner);
  static uint8_t option_exists_slot(HostKernel* kernel, const char16_t* key, int64_t length);
  static int32_t get_option_slot(HostKernel* kernel, const char16_t* key, int64_t length, int64_t type,
                                 void* value, int64_t* size);
  static int32_t system_service_slot(int64_t code, void* out, int64_t flags);
  static int32_t format_text_slot(HostKernel* kernel, HostFormatContext context, const char16_t* format,
                                  int64_t format_length, char16_t* buffer, int64_t capacity, int64_t* length,
                                  int64_t zero, va_list args);
  // Services 33 and 34; false for any other code.
  static bool answer_trap_service(int64_t code, void* out, int64_t flags, int32_t* answer);
  static HostEvent* create_event_slot(HostKernel* kernel, HostEventAttributes* attributes, int64_t zero,
                                      const char* name);
  static HostLock* create_lock_slot(HostKernel* kernel, HostLockAttributes* attributes, int64_t zero,
                                    const char* name);
  static HostJournal* create_journal_slot(HostKernel* kernel, HostJournalAttributes* attributes, int64_t zero,
                                          const char* name);
  static HostThread* create_thread_slot(HostKernel* kernel, HostThreadStart* start, HostJournal* journal,
                                        const char* name);
  static HostThread* current_thread_slot(HostKernel* kernel);
  void install_thread_services();
  void release_thread_services();
  static void delete_timer(void* timer);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<FakePool>> pools_;
  std::atomic<int64_t> bad_frees_{0};
  std::atomic<int64_t> allocations_{0};
  std::atomic<int64_t> fail_allocation_at_{0};
  std::atomic<bool> fail_pool_creation_{false};
  std::atomic<int64_t> pool_creations_{0};
  std::atomic<int64_t> fail_pool_creation_at_{0};
  std::atomic<bool> zero_bytes_null_{false};
  std::atomic<bool> poison_{true};

  std::atomic<bool> fake_clock_{false};
  double clock_first_ = 0.0;
  double clock_second_ = 0.0;
  std::atomic<int64_t> aborts_{0};
  std::atomic<int32_t> format_failure_{0};
  std::atomic<int64_t> format_calls_{0};

  std::map<std::u16string, int64_t> options_;
  std::map<std::u16string, ExtensionFactory> extensions_;
  std::map<std::u16string, bool> failing_extensions_;
  std::map<std::u16string, int64_t> extension_loads_;

  std::unique_ptr<EngineLibraryLoader> engine_library_;

  // Last, so that its teardown (joining threads) comes before the pools go.
  std::unique_ptr<ObjectState> objects_;
};

}  // namespace testhost
