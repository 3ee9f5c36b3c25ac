/*
 * Keeps one process-wide table from an object's address to its host and kind. Objects enter
 * through registry_add and leave through registry_take or, at a host's teardown,
 * registry_take_all. One mutex covers each find together with its erase, so of two racing destroys
 * of the same object only one gets true.
 */
#include "testhost/object_registry.h"

#include <unordered_map>

#include "testhost/fake_threads.h"

namespace testhost {

namespace {

struct Entry {
  FakeHost* host;
  ObjectKind kind;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<void*, Entry> objects;
};

// Never destroyed: threads may still consult it while the process exits.
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

}  // namespace

void registry_add(void* object, FakeHost* host, ObjectKind kind) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().objects[object] = Entry{host, kind};
}

// A wrong kind returns false and leaves both the entry and *host as they were, so the matching
// destroy can still succeed. host may be null.
bool registry_take(void* object, ObjectKind kind, FakeHost** host) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto it = registry().objects.find(object);
  if (it == registry().objects.end() || it->second.kind != kind) return false;
  if (host != nullptr) *host = it->second.host;
  registry().objects.erase(it);
  return true;
}

bool registry_has(void* object, ObjectKind kind) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto it = registry().objects.find(object);
  return it != registry().objects.end() && it->second.kind == kind;
}

std::vector<std::pair<void*, ObjectKind>> registry_take_all(FakeHost* host) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  std::vector<std::pair<void*, ObjectKind>> taken;
  for (auto it = registry().objects.begin(); it != registry().objects.end();) {
    if (it->second.host == host) {
      taken.emplace_back(it->first, it->second.kind);
      // erase returns the next iterator; advancing the erased one would be invalid.
      it = registry().objects.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

ObjectState::ObjectState() = default;
ObjectState::~ObjectState() = default;

}  // namespace testhost
