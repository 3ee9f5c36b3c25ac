// The stand-in for the host's associative-map extension "gulbo": a map takes
// its key information and sizes first. A lookup table (description words
// {8, 2, 8}) answers a put with 0 for a new key (copied in), 1 for a present
// one. A record map ({8, 2, 22}; records of the value size ending with their
// key) inserts, finds and counts records and keeps them where a reader of
// its lookup record finds them. Each refuses the other's calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/gulbo.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"
#include "testhost/extensions/maps/record_map.h"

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

  // Key mode flags (variable 0x20, bounded 0x4, quiet 0x8, long header
  // 0x200; none: converted keys) and hash kind of the record maps sized
  // from now on. Converted keys and kind 8 until told otherwise.
  void set_record_layout(int32_t flags, int32_t hash_kind);
  // The records of a live, sized record map; null, with a misuse recorded, for anything else.
  static const RecordMap* records_of(GulboMap* map);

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
  static int32_t insert_slot(GulboMap* map, const void* record);
  static void* find_slot(GulboMap* map, const void* key);
  static int64_t count_slot(GulboMap* map);

  ExtensionHandles handles_;
  CallFaults faults_;
  std::atomic<int64_t> live_maps_{0};
  std::atomic<int32_t> record_flags_{0};
  std::atomic<int32_t> record_hash_kind_{8};
  std::mutex mutex_;
  std::vector<Map*> maps_;  // destroyed ones stay until the stand-in goes
};

}  // namespace testhost
