// The engine library "dranfeld" as the stand-in host loads it by name: the
// built library bound with dlopen, its kernel stored through qvextver, its
// factory called with the loader's owner, and the release slot of the
// record filled by the host (it terminates the record).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "commlib/base/engine_interface.h"
#include "host/kernel.h"

namespace testhost {

class BoundLibrary;

class EngineLibraryLoader {
 public:
  EngineLibraryLoader(HostKernel* kernel, std::string path);
  ~EngineLibraryLoader();
  EngineLibraryLoader(const EngineLibraryLoader&) = delete;
  EngineLibraryLoader& operator=(const EngineLibraryLoader&) = delete;

  // A new record, or null when the library or its factory fails.
  HostExtension* load(HostOwner* owner);
  int64_t loads() const;
  // Records loaded and not yet released.
  int64_t live() const;

 private:
  static int32_t release_slot(HostExtension* record);

  HostKernel* kernel_;
  const std::string path_;
  mutable std::mutex mutex_;
  std::unique_ptr<BoundLibrary> library_;  // opened at the first load
  std::set<HostExtension*> records_;
  int64_t loads_ = 0;
};

// The engine library of this build.
inline const char* dranfeld_path() { return DRANFELD_LIBRARY_PATH; }

}  // namespace testhost
