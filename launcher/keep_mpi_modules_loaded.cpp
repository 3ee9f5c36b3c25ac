// Sanitizer builds only: Open MPI's plug-ins stay loaded until the process
// ends. Open MPI unloads them at finalize, and the memory they keep till
// exit then shows in the leak check as allocated from unknown frames, which
// no suppression matches unless every allocation's stack is unwound in full
// (slow on every allocation, and the leak check then spends seconds on the
// unloaded modules' frames). Every other module is closed as asked, so a
// library's own leaks still show once it is unloaded.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle) noexcept {
  using Close = int (*)(void*);
  static const auto close_module = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
  link_map* module = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module != nullptr &&
      module->l_name != nullptr && std::strstr(module->l_name, "/openmpi/") != nullptr)
    return 0;
  return close_module(handle);
}
