// Binds a built extension library the way the host does: dlopen, then its exports.
#pragma once

#include <string>

#include "commlib/base/engine_interface.h"
#include "frame/entry_table.h"
#include "host/grid.h"

namespace testhost {

class BoundLibrary {
 public:
  // Opens the library; ok() tells whether it and its four exports were found.
  explicit BoundLibrary(const std::string& path);
  ~BoundLibrary();
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;

  bool ok() const { return factory_ != nullptr; }
  const std::string& error() const { return error_; }

  int32_t extver(HostKernel* kernel, int64_t* major, int64_t* minor) const { return extver_(kernel, major, minor); }
  int32_t extent(HostKernel* kernel) const { return extent_(kernel); }
  int32_t version_stamp(void* buffer) const { return stamp_(buffer); }
  // Each factory is called through a pointer of its own type: a call through
  // another function type is undefined, whatever the two have in common.
  GraphExtEntryTable* create(HostKernel* kernel, HostOwner* owner) const {
    return reinterpret_cast<GraphExtEntryTable* (*)(HostKernel*, HostOwner*)>(factory_)(kernel, owner);
  }
  // The engine library's factory: its first argument is ignored.
  CommEngineInterface* create_engine(HostKernel* kernel, HostOwner* owner) const {
    return reinterpret_cast<CommEngineInterface* (*)(void*, HostOwner*)>(factory_)(kernel, owner);
  }
  // The engine library's grid entry; null in a library without one.
  using GridEntryFn = int32_t (*)(HostGrid* grid, HostMessageHandler* handler, int32_t* status);
  GridEntryFn grid_entry() const { return grid_entry_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
  int32_t (*extver_)(HostKernel*, int64_t*, int64_t*) = nullptr;
  int32_t (*extent_)(HostKernel*) = nullptr;
  int32_t (*stamp_)(void*) = nullptr;
  void (*factory_)() = nullptr;  // the factory export, cast to its own type at the call
  GridEntryFn grid_entry_ = nullptr;
};

// The quorvel library of this build.
inline const char* quorvel_path() { return QUORVEL_LIBRARY_PATH; }

}  // namespace testhost
