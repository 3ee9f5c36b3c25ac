// The records of a "gulbo" record map, kept in the host's own layout so that
// a reader outside the service can find a key through the map's lookup
// record: chained buckets in a bucket table that starts with its mask,
// entries of a 24- or 40-byte header, the value offset (none for variable
// keys), then the record, whose last key-size bytes are its key. Records
// stay in insertion order for iteration. A map is filled on one thread;
// lookups may then run on many.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/gulbo.h"

namespace testhost {

class RecordMap {
 public:
  RecordMap() = default;
  RecordMap(const RecordMap&) = delete;
  RecordMap& operator=(const RecordMap&) = delete;

  // Fills the map's lookup record: the key mode of the flags (variable 0x20,
  // bounded 0x4, else converted; quiet 0x8, long header 0x200), the hash
  // kind, the ready flag and this map's own operation tables.
  void configure(GulboMap* map, int32_t key_size, int32_t record_size, int32_t flags, int32_t hash_kind);
  bool configured() const { return map_ != nullptr; }
  // Drops every record; the lookup record then answers not ready.
  void reset();

  // True when the record went in, false when its key was present.
  bool insert(const void* record);
  // The stored record with this key, or null.
  void* find(const void* key) const;
  int64_t count() const { return static_cast<int64_t>(entries_.size()); }
  // The i-th record in insertion order, or null past the last.
  void* record_at(int64_t i) const;
  void clear();
  int64_t long_key_reports() const { return long_key_reports_.load(); }

 private:
  struct Bucket {
    uint8_t* first;
    int64_t entries;
  };
  struct EntryHeader {
    uint8_t* next;
    uint32_t hash;
    int32_t key_length;
    uint64_t zero;
  };
  static_assert(sizeof(Bucket) == kGulboBucketBytes && sizeof(EntryHeader) == kGulboEntryHeader);
  // The tables the lookup record names; each finds its map through `self`.
  struct Operations {
    GulboKeyConverterOps converter;
    GulboChainSearchOps chain_search;
    GulboReportOps report;
    uint64_t mark;
    RecordMap* self;
  };

  static int32_t convert_entry(const GulboKeyConverterOps* table, const void* key, void* destination, int32_t one);
  static void* chain_search_entry(const GulboChainSearchOps* table, void* bucket, void* search);
  static void report_entry(const GulboReportOps* table, void* search, const void* key, int32_t length);
  static RecordMap* owner_of(const Operations* operations, const char* call);

  bool converted() const;
  bool variable() const;
  int32_t header_bytes() const;
  int32_t value_offset() const;
  uint8_t* record_of(uint8_t* entry) const;
  const uint8_t* key_of(uint8_t* entry) const { return record_of(entry) + record_size_ - key_size_; }
  void convert(const void* key, void* destination) const;
  // The bytes a search compares, as a reader lays them out from the search
  // record's second word on: the converted key, or the length and the key.
  std::vector<uint8_t> search_key(const void* key) const;
  uint32_t hash(const uint8_t* search) const;
  bool matches(uint8_t* entry, const uint8_t* search) const;
  Bucket* bucket(uint32_t hash) const;
  bool is_bucket(const void* bucket) const;
  void* search_chain(void* bucket, const uint8_t* search) const;
  void make_buckets(uint32_t count);

  GulboMap* map_ = nullptr;
  int32_t key_size_ = 0;
  int32_t record_size_ = 0;
  Operations operations_{};
  mutable std::atomic<int64_t> long_key_reports_{0};
  std::vector<uint64_t> bucket_table_;  // 8-byte aligned: mask word, then the buckets
  std::vector<std::unique_ptr<uint8_t[]>> entries_;
};

}  // namespace testhost
