// Loads and releases of one stand-in extension. Every load hands out a table
// of its own, so a release is matched to its load; a released table stays
// readable (and refuses service) until the stand-in goes, so that a call
// through it is caught as a misuse instead of touching freed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/extension.h"

namespace testhost {

class ExtensionHandles {
 public:
  ExtensionHandles(void* service, std::string name);
  ~ExtensionHandles();
  ExtensionHandles(const ExtensionHandles&) = delete;
  ExtensionHandles& operator=(const ExtensionHandles&) = delete;

  // A zeroed table of table_size bytes whose head answers release, version,
  // interface level and terminate; the caller fills the extension's slots.
  HostExtension* load(std::size_t table_size);
  // The service behind a live table of the named extension; null, with a
  // misuse recorded, for anything else.
  static void* service_of(const HostExtension* table, const char* name);

  int64_t loads() const;
  int64_t releases() const;
  int64_t live() const { return loads() - releases(); }

 private:
  struct Header;
  static Header* header_of(const HostExtension* table);
  static int32_t release_slot(HostExtension* self);
  static int32_t version_slot(HostExtension* self, int64_t* a, int64_t* b, int64_t* c);
  static int32_t terminate_slot(HostExtension* self);

  void* service_;
  const std::string name_;
  mutable std::mutex mutex_;
  std::vector<Header*> blocks_;
  int64_t releases_ = 0;
};

}  // namespace testhost
