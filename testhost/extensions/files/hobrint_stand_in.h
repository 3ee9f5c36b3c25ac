// The stand-in for the host's utility extension "hobrint", as far as it makes
// temporary names: each name is new in the process and stays the extension's
// until it is freed.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/hobrint.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

class HobrintStandIn {
 public:
  // Calls are counted on the given counter (shared with "darse"), or on one of its own.
  explicit HobrintStandIn(CallFaults* faults = nullptr);
  ~HobrintStandIn();
  HobrintStandIn(const HobrintStandIn&) = delete;
  HobrintStandIn& operator=(const HobrintStandIn&) = delete;

  HostExtension* load();
  // A failing name request answers its code and makes no name; a failing
  // free still frees the name.
  CallFaults& faults() { return *faults_; }

  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  int64_t live_names() const;
  // Every name made so far, in order.
  std::vector<std::u16string> names_made() const;

 private:
  static int32_t make_temp_name_slot(HobrintExtension* extension, int64_t zero1, int64_t zero2, int64_t minus_one,
                                     char16_t** name, int64_t* length, int64_t zero3);
  static int32_t free_name_slot(HobrintExtension* extension, char16_t* name);

  ExtensionHandles handles_;
  CallFaults own_faults_;
  CallFaults* faults_;
  mutable std::mutex mutex_;
  std::set<char16_t*> live_;
  std::vector<std::u16string> made_;
};

}  // namespace testhost
