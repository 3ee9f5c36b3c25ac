/*
 * Opens a shared library and looks up its exports by name, the factory's name being derived from
 * the file name. The constructor does not throw on a missing library or export but leaves a text
 * in error_.
 */
#include "testhost/bound_library.h"

#include <dlfcn.h>

namespace testhost {

namespace {
template <typename Fn>
Fn find(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

// "/opt/libdranfeld.so.1" gives "dranfeld": the directory, a leading "lib" and everything from the
// first dot are dropped.
std::string factory_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (file.rfind("lib", 0) == 0) file = file.substr(3);
  return file.substr(0, file.find('.'));
}
}  // namespace

BoundLibrary::BoundLibrary(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    error_ = dlerror();
    return;
  }
  extver_ = find<decltype(extver_)>(handle_, "qvextver");
  extent_ = find<decltype(extent_)>(handle_, "qvextent");
  stamp_ = find<decltype(stamp_)>(handle_, "qvmdran1");
  auto factory = find<decltype(factory_)>(handle_, factory_name(path).c_str());
  if (extver_ == nullptr || extent_ == nullptr || stamp_ == nullptr || factory == nullptr) {
    error_ = "missing export in " + path;
    return;
  }
  // Set only after the four exports are found, because ok() tests this pointer alone.
  factory_ = factory;
  grid_entry_ = find<GridEntryFn>(handle_, "dranfeldGrid");
}

BoundLibrary::~BoundLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace testhost
