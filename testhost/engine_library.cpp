/*
 * Loads engine records from a library opened on first use and routes each record's release back to
 * the loader that made it. The release slot receives only the record, so a process-wide map from
 * record to loader, under its own mutex, supplies the rest.
 */
#include "testhost/engine_library.h"

#include <map>

#include "testhost/bound_library.h"
#include "testhost/fake_host.h"

namespace testhost {

namespace {

constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);

// Which loader a live record came from, for the release slot.
std::mutex& loaders_mutex() {
  // Allocated and never deleted, so the mutex and the map stay usable while static objects are
  // destroyed at exit.
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<HostExtension*, EngineLibraryLoader*>& loaders() {
  static auto* map = new std::map<HostExtension*, EngineLibraryLoader*>;
  return *map;
}

}  // namespace

EngineLibraryLoader::EngineLibraryLoader(HostKernel* kernel, std::string path) : kernel_(kernel), path_(std::move(path)) {}

// Live records are forgotten here, not terminated; a later release finds no entry and answers
// kHostBadArgument.
EngineLibraryLoader::~EngineLibraryLoader() {
  std::lock_guard<std::mutex> lock(loaders_mutex());
  for (HostExtension* record : records_) loaders().erase(record);
}

HostExtension* EngineLibraryLoader::load(HostOwner* owner) {
  // Held while the factory runs, so the factory must not call back into this loader: the mutex is
  // not recursive.
  std::lock_guard<std::mutex> lock(mutex_);
  ++loads_;
  if (!library_) library_ = std::make_unique<BoundLibrary>(path_);
  if (!library_->ok()) return nullptr;
  int64_t major = 0;
  int64_t minor = 0;
  library_->extver(kernel_, &major, &minor);
  CommEngineInterface* record = library_->create_engine(kernel_, owner);
  if (record == nullptr) return nullptr;
  auto* head = &record->head;
  head->release = release_slot;
  records_.insert(head);
  std::lock_guard<std::mutex> registry(loaders_mutex());
  loaders()[head] = this;
  return head;
}

int64_t EngineLibraryLoader::loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

int64_t EngineLibraryLoader::live() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(records_.size());
}

int32_t EngineLibraryLoader::release_slot(HostExtension* record) {
  EngineLibraryLoader* loader = nullptr;
  {
    // The registry lock ends with this block, before the loader's mutex is taken. load() takes the
    // two in the opposite order, so holding both here could deadlock.
    std::lock_guard<std::mutex> registry(loaders_mutex());
    auto it = loaders().find(record);
    if (it == loaders().end()) {
      if (FakeHost* active = FakeHost::active()) active->record_bad_free("release of an engine record");
      return kHostBadArgument;
    }
    loader = it->second;
    loaders().erase(it);
  }
  std::lock_guard<std::mutex> lock(loader->mutex_);
  loader->records_.erase(record);
  return record->terminate(record);
}

}  // namespace testhost
