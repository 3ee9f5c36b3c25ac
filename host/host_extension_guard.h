// Holds a host extension loaded by name through the stored kernel and
// releases it when the holder goes.
#pragma once

#include "host/host_kernel.h"

class HostExtensionGuard {
 public:
  // Loads without an owner; test with operator bool.
  explicit HostExtensionGuard(const char16_t* name) : extension_(host_load_extension(name, nullptr)) {}
  ~HostExtensionGuard() {
    if (extension_ != nullptr) host_release_extension(extension_);
  }
  HostExtensionGuard(const HostExtensionGuard&) = delete;
  HostExtensionGuard& operator=(const HostExtensionGuard&) = delete;

  HostExtension* get() const { return extension_; }
  explicit operator bool() const { return extension_ != nullptr; }

 private:
  HostExtension* extension_;
};
