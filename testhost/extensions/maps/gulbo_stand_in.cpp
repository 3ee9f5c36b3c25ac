/*
 * Hands out maps as tables of function pointers and checks each call on them against the order the
 * service expects: create, key information, sizes, then the work, then destroy. The entry points
 * turn the caller's pointer back into the private record, ask the owner's fault switches, check
 * the arguments, and pass the work to a byte key table or a record map. Wrong calls go to the
 * misuse ledger. The owner keeps the records of destroyed maps, so a late call can still be
 * recognised.
 */
#include "testhost/extensions/maps/gulbo_stand_in.h"

#include <algorithm>

#include "testhost/extensions/maps/byte_key_table.h"
#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr uint64_t kMapMark = 0x70616d6f626c67ULL;  // "glbomap"
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr char kExtension[] = "gulbo";
constexpr int32_t kKeyKindBytes = 2;
constexpr int32_t kKeyKindInt32 = 3;

// Records and answers in one step, so a caller can return the result directly; entry points that
// answer a pointer or a count drop it and return their own failure value.
int32_t misuse(const std::string& what) {
  record_misuse("gulbo: " + what);
  return kBadArgument;
}

bool words_are(const GulboMapDescription& description, const int32_t (&words)[3]) {
  return std::equal(std::begin(words), std::end(words), std::begin(description.words));
}

template <typename Bytes>
bool all_zero(const Bytes& bytes) {
  return std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0; });
}

}  // namespace

// The host's struct is the base, so the pointer given to the caller is the record itself and
// map_of can cast it back. Both kinds of storage are present in each map, but record_map decides
// which one gets sized; the other stays empty.
struct GulboStandIn::Map : GulboMap {
  uint64_t mark;
  GulboStandIn* owner;
  bool destroyed;
  bool has_key_info;
  GulboKeyInfo key_info;
  bool sized;
  bool record_map;  // created as a record map, else as a lookup table
  ByteKeyTable table;
  RecordMap records;
};

GulboStandIn::GulboStandIn() : handles_(this, kExtension) {}

GulboStandIn::~GulboStandIn() {
  for (Map* map : maps_) delete map;
}

HostExtension* GulboStandIn::load() {
  HostExtension* table = handles_.load(sizeof(GulboExtension));
  // Creation is the one call set on the extension; the others are set on each map as it is
  // created.
  if (table != nullptr) gulbo_of(table)->create_map = create_map_slot;
  return table;
}

GulboStandIn::Map* GulboStandIn::map_of(GulboMap* map, const char* call) {
  auto* record = static_cast<Map*>(map);
  if (record == nullptr || record->mark != kMapMark) {
    misuse(std::string(call) + " on something that is not a map");
    return nullptr;
  }
  // The mark stays in place after a destroy, so this flag is what tells a dead map from a live
  // one.
  if (record->destroyed) {
    misuse(std::string(call) + " on a destroyed map");
    return nullptr;
  }
  return record;
}

GulboMap* GulboStandIn::create_map_slot(GulboExtension* extension, const GulboMapDescription* description,
                                        int64_t zero1, int64_t zero2) {
  auto* self = static_cast<GulboStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return nullptr;
  int32_t code = 0;
  // The switch is asked before the arguments are checked, here and in the other entry points, so a
  // call that is made to fail records no misuse for bad arguments.
  if (self->faults_.next_call_fails(&code)) return nullptr;
  if (description == nullptr || !all_zero(description->zero) || !all_zero(description->zero_tail) || zero1 != 0 ||
      zero2 != 0 || !(words_are(*description, kGulboLookupTableWords) || words_are(*description, kGulboRecordMapWords))) {
    misuse("map description other than {8, 2, 8} or {8, 2, 22} in zeros, or arguments not zero");
    return nullptr;
  }
  // The braces zero the plain fields, so a new map starts live, without key information and
  // unsized.
  auto* map = new Map{};
  map->record_map = words_are(*description, kGulboRecordMapWords);
  map->destroy = destroy_slot;
  map->set_key_info = set_key_info_slot;
  map->set_sizes = set_sizes_slot;
  map->put = put_slot;
  map->clear = clear_slot;
  map->insert = insert_slot;
  map->find = find_slot;
  map->count = count_slot;
  map->mark = kMapMark;
  map->owner = self;
  // Maps may be created on several threads; the lock guards the list they share, not the maps
  // themselves.
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->maps_.push_back(map);
  ++self->live_maps_;
  return map;
}

int32_t GulboStandIn::destroy_slot(GulboMap* map) {
  Map* record = map_of(map, "destroy");
  if (record == nullptr) return kBadArgument;
  int32_t code = 0;
  // The outcome is fetched first but returned last, so the teardown runs either way. A second
  // destroy is stopped by map_of, which keeps live_maps_ from being decremented twice for one map.
  const bool fails = record->owner->faults_.next_call_fails(&code);
  record->destroyed = true;
  record->table = ByteKeyTable{};
  record->records.reset();  // a reader of a destroyed map finds it not ready
  --record->owner->live_maps_;
  return fails ? code : 0;
}

int32_t GulboStandIn::set_key_info_slot(GulboMap* map, const GulboKeyInfo* key_info) {
  Map* record = map_of(map, "set key info");
  if (record == nullptr) return kBadArgument;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return code;
  // Kind 3 is tied to a width of 4, while kind 2 takes any positive width: {16, 2, 0} passes and
  // {8, 3, 0} is refused.
  if (key_info == nullptr || key_info->width <= 0 || key_info->zero != 0 ||
      (key_info->kind != kKeyKindBytes && key_info->kind != kKeyKindInt32) ||
      (key_info->kind == kKeyKindInt32 && key_info->width != 4))
    return misuse("key information not {width, 2 or 3, 0}");
  record->key_info = *key_info;
  record->has_key_info = true;
  return 0;
}

int32_t GulboStandIn::set_sizes_slot(GulboMap* map, int64_t key_size, int64_t value_size) {
  Map* record = map_of(map, "set sizes");
  if (record == nullptr) return kBadArgument;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return code;
  // Sizes are accepted once per map. A value size of 0 passes here and suits a lookup table that
  // holds bare keys.
  if (!record->has_key_info || key_size != record->key_info.width || value_size < 0 || record->sized)
    return misuse("sizes twice, before the key information, or a key size other than its width");
  if (record->record_map) {
    // A record ends with its key, so only a value of at least the key's size makes one.
    if (value_size < key_size || value_size > INT32_MAX) return misuse("a record map's record shorter than its key");
    // The layout is read from the owner now, so a later set_record_layout leaves this map as it
    // is. With a key size of 4 and a value size of 24, the key is bytes 20 to 23 of each record.
    record->records.configure(record, static_cast<int32_t>(key_size), static_cast<int32_t>(value_size),
                              record->owner->record_flags_.load(), record->owner->record_hash_kind_.load());
  } else {
    record->table.set_sizes(static_cast<size_t>(key_size), static_cast<size_t>(value_size));
  }
  // Set last, so a refused or failed call leaves the map unsized and can be repeated.
  record->sized = true;
  return 0;
}

int32_t GulboStandIn::put_slot(GulboMap* map, const void* key, const void* value, int64_t zero) {
  Map* record = map_of(map, "put");
  if (record == nullptr) return kBadArgument;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return code;
  // The value pointer has to be set even when the value size is 0 and nothing is copied from it.
  if (!record->sized || key == nullptr || value == nullptr || zero != 0 || record->record_map)
    return misuse("put before the sizes, without key or value, or on a record map");
  return record->table.put(key, value) ? kGulboPutNew : kGulboPutPresent;
}

int32_t GulboStandIn::clear_slot(GulboMap* map) {
  Map* record = map_of(map, "clear");
  if (record == nullptr) return kBadArgument;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return code;
  if (record->record_map) {
    // Clearing a record map rebuilds its buckets through the lookup record, which is not attached
    // before the sizes. An unsized lookup table has no used slots, so clearing it does nothing.
    if (!record->sized) return misuse("clear of a record map before its sizes");
    record->records.clear();
  } else {
    record->table.clear();
  }
  return 0;
}

void GulboStandIn::set_record_layout(int32_t flags, int32_t hash_kind) {
  record_flags_ = flags;
  record_hash_kind_ = hash_kind;
}

// Does not ask the fault switches, so inspecting a map never uses up a failure meant for the code
// under test.
const RecordMap* GulboStandIn::records_of(GulboMap* map) {
  Map* record = map_of(map, "records");
  if (record == nullptr) return nullptr;
  if (!record->records.configured()) {
    misuse("records of a lookup table or of a record map before its sizes");
    return nullptr;
  }
  return &record->records;
}

int32_t GulboStandIn::insert_slot(GulboMap* map, const void* record_bytes) {
  Map* record = map_of(map, "insert");
  if (record == nullptr) return kBadArgument;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return code;
  if (!record->records.configured() || record_bytes == nullptr)
    return misuse("insert before the sizes, without a record, or on a lookup table");
  return record->records.insert(record_bytes) ? kGulboPutNew : kGulboPutPresent;
}

// Null stands for an absent key, a switched failure and a misuse alike; the ledger shows the last
// of these. A hit points into the map's own storage and is valid until the map is cleared or
// destroyed.
void* GulboStandIn::find_slot(GulboMap* map, const void* key) {
  Map* record = map_of(map, "find");
  if (record == nullptr) return nullptr;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return nullptr;
  if (!record->records.configured() || key == nullptr) {
    misuse("find before the sizes, without a key, or on a lookup table");
    return nullptr;
  }
  return record->records.find(key);
}

int64_t GulboStandIn::count_slot(GulboMap* map) {
  Map* record = map_of(map, "count");
  // An empty map counts 0, so -1 is free to mean that the call failed.
  if (record == nullptr) return -1;
  int32_t code = 0;
  if (record->owner->faults_.next_call_fails(&code)) return -1;
  if (!record->records.configured()) {
    misuse("count before the sizes or on a lookup table");
    return -1;
  }
  return record->records.count();
}

}  // namespace testhost
