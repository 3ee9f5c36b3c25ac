/*
 * Fills a kernel table with static functions that turn the kernel pointer back into its FakeHost
 * and serve pools, extensions and options from containers guarded by mutex_. The system service
 * slot receives no kernel pointer, so it answers for the host held in g_active. Failure switches
 * and call counters are mostly atomics, because pools reach them while holding their own lock.
 * Where both locks are needed, the host's is taken before the pool's.
 */
#include "testhost/fake_host.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "host/timer.h"
#include "testhost/engine_library.h"
#include "testhost/fake_timer.h"
#include "testhost/object_registry.h"

namespace testhost {

namespace {
std::atomic<FakeHost*> g_active{nullptr};
constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);
}  // namespace

FakeHost::FakeHost() : HostKernel{} {
  create_pool = create_pool_slot;
  load_extension = load_extension_slot;
  option_exists = option_exists_slot;
  get_option = get_option_slot;
  system_service = system_service_slot;
  format_text = format_text_slot;
  // hardware_concurrency may answer 0 when the count is unknown, and the option then holds 0.
  set_option(u"host.cpucorecount", static_cast<int64_t>(std::thread::hardware_concurrency()));
  install_thread_services();
  register_extension(kHostTimerName, [this](HostOwner*) { return FakeTimer::load(this); });
  engine_library_ = std::make_unique<EngineLibraryLoader>(kernel(), dranfeld_path());
  offer_engine_library();
  // The newest host takes over the system services; destroying it does not bring an earlier one
  // back.
  g_active.store(this);
}

FakeHost::~FakeHost() {
  // Thread services go first, while the pools, options and extensions that a running thread may
  // still use exist.
  release_thread_services();
  FakeHost* self = this;
  // This clears the pointer only if it still names this host, so destroying an older host leaves a
  // newer one active. The exchange overwrites its first argument on failure, hence the local copy.
  g_active.compare_exchange_strong(self, nullptr);
}

FakeHost* FakeHost::active() { return g_active.load(); }

HostPool* FakeHost::create_test_pool(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The vector holds owning pointers, so a pool's address stays valid when later pools make the
  // vector grow.
  pools_.push_back(std::make_unique<FakePool>(this, name));
  return pools_.back().get();
}

int64_t FakeHost::live_pools() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(pools_.size());
}

int64_t FakeHost::live_blocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t blocks = 0;
  for (const auto& pool : pools_) blocks += pool->live_blocks();
  return blocks;
}

std::vector<std::string> FakeHost::live_pool_names() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& pool : pools_) names.push_back(pool->name());
  return names;
}

// The relative k becomes an absolute count: after 10 allocations, k = 2 stores 12, so the 12th
// request fails and the 13th succeeds again.
void FakeHost::fail_allocation_at(int64_t k) { fail_allocation_at_ = k > 0 ? allocations_ + k : 0; }

// Pools call this with their own lock held, while live_blocks takes mutex_ first and the pool's
// lock second. Taking mutex_ here could therefore deadlock. The atomic increment gives each caller
// its own number, so only one can match the target.
bool FakeHost::injected_allocation_failure() {
  const int64_t n = ++allocations_;
  return fail_allocation_at_ != 0 && n == fail_allocation_at_;
}

int32_t FakeHost::destroy_pool(FakePool* pool) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = pools_.begin(); it != pools_.end(); ++it) {
    if (it->get() == pool) {
      // Erasing the entry deletes the pool and releases the blocks still live in it.
      pools_.erase(it);
      return 0;
    }
  }
  ++bad_frees_;
  return kHostBadArgument;
}

// This too is called under a pool's lock, so it must stay free of mutex_.
void FakeHost::record_bad_free(const std::string&) { ++bad_frees_; }

void FakeHost::set_fake_clock(double first, double second) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_first_ = first;
  clock_second_ = second;
  // The clock service tests this flag without the lock but reads both values under it, so it gets
  // a pair from one call and not a mix of two.
  fake_clock_ = true;
}

void FakeHost::use_real_clock() { fake_clock_ = false; }

void FakeHost::set_option(const std::u16string& key, int64_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_[key] = value;
}

void FakeHost::remove_option(const std::u16string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.erase(key);
}

void FakeHost::register_extension(const std::u16string& name, ExtensionFactory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  extensions_[name] = std::move(factory);
}

void FakeHost::offer_engine_library() {
  // The loader is looked up when the factory runs, not when it is registered, so the host must
  // outlive the load.
  register_extension(u"dranfeld", [this](HostOwner* owner) { return engine_library_->load(owner); });
}

void FakeHost::fail_extension(const std::u16string& name, bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failing_extensions_[name] = fail;
}

int64_t FakeHost::extension_loads(const std::u16string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = extension_loads_.find(name);
  return it == extension_loads_.end() ? 0 : it->second;
}

void FakeHost::fail_pool_creation_at(int64_t k) { fail_pool_creation_at_ = k > 0 ? pool_creations_ + k : 0; }

HostPool* FakeHost::create_pool_slot(HostKernel* kernel, HostPoolOptions*, HostOwner*, const char* name) {
  FakeHost* self = of(kernel);
  // Refused creations are counted as well. Counting starts at 1, so a target of 0 never matches.
  const int64_t creation = ++self->pool_creations_;
  if (self->fail_pool_creation_ || creation == self->fail_pool_creation_at_) return nullptr;
  return self->create_test_pool(name != nullptr ? name : "");
}

HostExtension* FakeHost::load_extension_slot(HostKernel* kernel, const char16_t* name, int64_t length,
                                             HostOwner* owner) {
  FakeHost* self = of(kernel);
  if (name == nullptr || length < 0) return nullptr;
  const std::u16string key(name, static_cast<size_t>(length));
  ExtensionFactory factory;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Loads that fail or name an unknown extension are counted too; only a null name or a negative
    // length is not.
    ++self->extension_loads_[key];
    if (self->failing_extensions_[key]) return nullptr;
    auto it = self->extensions_.find(key);
    if (it == self->extensions_.end()) return nullptr;
    // The factory is copied out and run after the lock is released. One that creates a pool or
    // sets an option takes mutex_ again, which would deadlock on this non-recursive mutex, and the
    // copy survives a new registration of the same name.
    factory = it->second;
  }
  return factory(owner);
}

uint8_t FakeHost::option_exists_slot(HostKernel* kernel, const char16_t* key, int64_t length) {
  FakeHost* self = of(kernel);
  if (key == nullptr || length < 0) return 0;
  std::lock_guard<std::mutex> lock(self->mutex_);
  return self->options_.count(std::u16string(key, static_cast<size_t>(length))) != 0 ? 1 : 0;
}

int32_t FakeHost::get_option_slot(HostKernel* kernel, const char16_t* key, int64_t length, int64_t type,
                                  void* value, int64_t* size) {
  FakeHost* self = of(kernel);
  if (key == nullptr || length < 0 || type != kHostOptionTypeInt64 || value == nullptr) return kHostBadArgument;
  std::lock_guard<std::mutex> lock(self->mutex_);
  auto it = self->options_.find(std::u16string(key, static_cast<size_t>(length)));
  if (it == self->options_.end()) return kHostBadArgument;
  // A byte copy asks no alignment of the caller's buffer, which must have room for 8 bytes.
  // Nothing is written on failure.
  std::memcpy(value, &it->second, sizeof(int64_t));
  if (size != nullptr) *size = sizeof(int64_t);
  return 0;
}

int32_t FakeHost::system_service_slot(int64_t code, void* out, int64_t flags) {
  FakeHost* self = active();
  if (self == nullptr) return kHostBadArgument;
  if (code == kHostServiceClock && flags == kHostServiceClockFlags && out != nullptr) {
    // The caller provides room for two doubles. The real clock puts seconds since the epoch in the
    // first and zero in the second.
    auto* reading = static_cast<double*>(out);
    if (self->fake_clock_) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      reading[0] = self->clock_first_;
      reading[1] = self->clock_second_;
    } else {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      reading[0] = std::chrono::duration<double>(now).count();
      reading[1] = 0.0;
    }
    return 0;
  }
  if (int32_t answer = 0; answer_trap_service(code, out, flags, &answer)) return answer;
  if (code == kHostServiceMemory && flags == kHostServiceMemoryFlags && out != nullptr) {
    HostMemoryStatistics statistics{};
    // Holding mutex_ keeps pools from being destroyed during the sum; live_bytes then takes each
    // pool's own lock. Two pools with 100 and 28 bytes give 128.
    std::lock_guard<std::mutex> lock(self->mutex_);
    for (const auto& pool : self->pools_) statistics.bytes_in_use += pool->live_bytes();
    *static_cast<HostMemoryStatistics*>(out) = statistics;
    return 0;
  }
  if (code == kHostServiceAbort && flags == kHostServiceAbortFlags) {
    // The abort is only counted: control returns to the caller and the process goes on.
    ++self->aborts_;
    return 0;
  }
  return kHostBadArgument;
}

}  // namespace testhost
