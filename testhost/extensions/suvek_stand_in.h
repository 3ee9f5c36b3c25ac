// The stand-in for the host's map-iteration extension "suvek": loads and
// releases only, until a caller iterates.
#pragma once

#include <cstdint>

#include "host/suvek.h"
#include "testhost/extensions/extension_handles.h"

namespace testhost {

class SuvekStandIn {
 public:
  SuvekStandIn() : handles_(this, "suvek") {}

  HostExtension* load() { return handles_.load(sizeof(HostExtension)); }
  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }

 private:
  ExtensionHandles handles_;
};

}  // namespace testhost
