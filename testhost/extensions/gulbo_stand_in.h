// The stand-in for the host's associative-map extension "gulbo", as far as
// lookup tables of fixed-size keys go: a map takes its key information and
// sizes before the first put; a put answers 0 for a new key (copied in),
// 1 for a present one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/gulbo.h"
#include "testhost/extensions/call_faults.h"
#include "testhost/extensions/extension_handles.h"

namespace testhost {

class GulboStandIn {
 public:
  GulboStandIn();
  ~GulboStandIn();
  GulboStandIn(const GulboStandIn&) = delete;
  GulboStandIn& operator=(const GulboStandIn&) = delete;

  HostExtension* load();
  // A failing call answers its code (a failing creation null) and changes
  // nothing, but a failing destroy still destroys.
  CallFaults& faults() { return faults_; }

  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  int64_t live_maps() const { return live_maps_.load(); }

 private:
  struct Map;
  static Map* map_of(GulboMap* map, const char* call);

  static GulboMap* create_map_slot(GulboExtension* extension, const GulboMapDescription* description, int64_t zero1,
                                   int64_t zero2);
  static int32_t destroy_slot(GulboMap* map);
  static int32_t set_key_info_slot(GulboMap* map, const GulboKeyInfo* key_info);
  static int32_t set_sizes_slot(GulboMap* map, int64_t key_size, int64_t value_size);
  static int32_t put_slot(GulboMap* map, const void* key, const void* value, int64_t zero);
  static int32_t clear_slot(GulboMap* map);

  ExtensionHandles handles_;
  CallFaults faults_;
  std::atomic<int64_t> live_maps_{0};
  std::mutex mutex_;
  std::vector<Map*> maps_;  // destroyed ones stay until the stand-in goes
};

}  // namespace testhost
