/*
 * Finds a label's value in the map without changing the map. The key is first brought into the
 * form the map compares with, either length and bytes or the converter's fixed form, inside the
 * caller's search record. Its hash then picks a bucket, the map's chain search walks that bucket,
 * and the entry found is turned into the address of its value.
 */
#include "commlib/labels/label_hash_find.h"

#include <cstring>

#include "host/gulbo_key_hashes.h"

namespace {

// The hashed bytes lie in the search record, so this is usable only as long as that record is. The
// value offset counts from the end of the entry header.
struct PreparedKey {
  const uint8_t* hashed;
  int32_t hashed_length;
  int32_t value_offset;
};

// Variable and bounded keys: the search record takes the length and the bytes.
bool prepare_given_key(const GulboLookupRecord& lookup, LabelSearchRecord* search, const void* key,
                       int32_t key_length, PreparedKey* prepared) {
  // Variable keys are free of the map's own length bound but not of the search record's room,
  // checked further down.
  const bool variable = (lookup.flags & kGulboVariableKeys) != 0;
  if (!variable && key_length > lookup.key_length) {
    if ((lookup.flags & kGulboQuiet) == 0 && lookup.report_hook != nullptr)
      lookup.report_hook->report(lookup.report_hook, search, key, key_length);
    return false;
  }
  if (key_length > kLabelKeyRoom) return false;
  // The length takes 4 of the 8 bytes kept beyond the label room, so a 128-byte label ends at byte
  // 132 of 136.
  std::memcpy(search->key, &key_length, sizeof key_length);
  if (key_length > 0) std::memcpy(search->key + sizeof key_length, key, static_cast<size_t>(key_length));
  *prepared = {search->key + sizeof key_length, key_length, variable ? 0 : lookup.value_offset};
  return true;
}

// Converted keys: the map's converter writes the fixed-length form where the
// length would go. A shorter key is converted from a zero-padded copy, so the
// converter never reads past the caller's bytes.
bool prepare_converted_key(const GulboLookupRecord& lookup, LabelSearchRecord* search, const void* key,
                           int32_t key_length) {
  if (lookup.key_length < 0 || lookup.key_length > kLabelKeyRoom || lookup.key_converter == nullptr) return false;
  uint8_t padded[kLabelKeyRoom] = {};
  const void* source = key;
  if (key_length < lookup.key_length) {
    if (key_length > 0) std::memcpy(padded, key, static_cast<size_t>(key_length));
    source = padded;
  }
  return lookup.key_converter->convert(lookup.key_converter, source, search->key, 1) == 0;
}

}  // namespace

int32_t labelHashFind(GulboMap* map, LabelSearchRecord* search, const void* key, int32_t key_length, void** out) {
  if (map == nullptr || search == nullptr || key_length < 0 || (key == nullptr && key_length > 0))
    return kLabelLookupRefused;
  const GulboLookupRecord& lookup = map->lookup;
  if ((lookup.flags & kGulboReady) == 0) return kLabelLookupRefused;
  // Set before the key is prepared, because a report of an overlong key is handed this record.
  search->map = map;
  PreparedKey prepared{};
  if ((lookup.flags & (kGulboVariableKeys | kGulboBoundedKeys)) != 0) {
    if (!prepare_given_key(lookup, search, key, key_length, &prepared)) return kLabelLookupRefused;
  } else {
    if (!prepare_converted_key(lookup, search, key, key_length)) return kLabelLookupRefused;
    // Converted keys carry no length word, so the hash starts at the first key byte and covers the
    // map's fixed length, whatever length the caller gave.
    prepared = {search->key, lookup.key_length, lookup.value_offset};
  }
  const uint32_t hash = gulbo_hash_key(lookup.hash_kind, prepared.hashed, prepared.hashed_length);
  uint32_t mask = 0;
  std::memcpy(&mask, lookup.buckets, sizeof mask);
  // The first slot of the bucket array holds the mask, so buckets start one slot later: hash 29
  // with mask 7 gives bucket 5, which lies 6 slots in.
  uint8_t* bucket = lookup.buckets + kGulboBucketBytes + kGulboBucketBytes * static_cast<size_t>(hash & mask);
  auto* entry = static_cast<uint8_t*>(lookup.chain_search->search(lookup.chain_search, bucket, search->key));
  const int32_t header = (lookup.flags & kGulboLongHeader) != 0 ? kGulboLongEntryHeader : kGulboEntryHeader;
  // A missing label is also answered with 0, so the caller has to test the address and not the
  // return code.
  if (out != nullptr) *out = entry != nullptr ? entry + header + prepared.value_offset : nullptr;
  return 0;
}
