/*
 * Builds and searches a chained hash table in raw memory that outside readers walk too. configure
 * publishes the layout, the buckets and three operation tables in the map's lookup record, and the
 * methods here take flags and buckets back from that same record, so both sides work from one
 * description. Entries are owned by a list in insertion order, while the buckets just link them,
 * which lets the buckets be rebuilt without moving a record. The static entry functions at the end
 * are what readers call; they find their map from the table pointer and check it before searching.
 */
#include "testhost/extensions/maps/record_map.h"

#include <cstring>

#include "host/gulbo_key_hashes.h"
#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr int32_t kValueOffset = 8;        // a reader that skips it reads the wrong bytes
// The conversion is an exclusive or on each byte: key byte 0x01 becomes 0xa4.
constexpr uint8_t kConvertedMask = 0xa5;   // the fixed-length form differs from the key
constexpr uint32_t kFirstBuckets = 16;
constexpr uint64_t kOperationsMark = 0x73706f70616d72ULL;  // "rmapops"
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

}  // namespace

// The lookup record receives pointers into this object, so the object has to stay at its address
// while the map is live. The sizes and flags are set before the buckets are made, and readers may
// start once this has returned.
void RecordMap::configure(GulboMap* map, int32_t key_size, int32_t record_size, int32_t flags, int32_t hash_kind) {
  map_ = map;
  key_size_ = key_size;
  record_size_ = record_size;
  operations_.converter.convert = convert_entry;
  operations_.chain_search.search = chain_search_entry;
  operations_.report.report = report_entry;
  operations_.mark = kOperationsMark;
  operations_.self = this;
  GulboLookupRecord& lookup = map->lookup;
  lookup.key_length = key_size;
  lookup.flags = flags | kGulboReady;
  lookup.hash_kind = hash_kind;
  // Variable keys put the value right behind the header; the offset is set
  // all the same, so a reader that adds it there reads the wrong bytes.
  lookup.value_offset = kValueOffset;
  lookup.key_converter = &operations_.converter;
  lookup.chain_search = &operations_.chain_search;
  lookup.report_hook = &operations_.report;
  make_buckets(kFirstBuckets);
}

void RecordMap::reset() {
  // A lookup table's record map was never configured and has no map here, yet destroy resets it as
  // well.
  if (map_ != nullptr) map_->lookup.flags = 0;
  entries_.clear();
  bucket_table_.clear();
  // A reader may have kept a pointer to the operation tables; without the mark, owner_of turns its
  // calls away.
  operations_.mark = 0;
  map_ = nullptr;
}

bool RecordMap::variable() const { return (map_->lookup.flags & kGulboVariableKeys) != 0; }

// Conversion is the mode left over when neither the variable nor the bounded flag is set.
bool RecordMap::converted() const {
  return (map_->lookup.flags & (kGulboVariableKeys | kGulboBoundedKeys)) == 0;
}

int32_t RecordMap::header_bytes() const {
  return (map_->lookup.flags & kGulboLongHeader) != 0 ? kGulboLongEntryHeader : kGulboEntryHeader;
}

int32_t RecordMap::value_offset() const { return variable() ? 0 : kValueOffset; }

// With a 24-byte header and an offset of 8 the record starts at byte 32; with variable keys and
// the 40-byte header it starts at byte 40.
uint8_t* RecordMap::record_of(uint8_t* entry) const { return entry + header_bytes() + value_offset(); }

void RecordMap::convert(const void* key, void* destination) const {
  const auto* from = static_cast<const uint8_t*>(key);
  auto* to = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < key_size_; ++i) to[i] = from[i] ^ kConvertedMask;
}

std::vector<uint8_t> RecordMap::search_key(const void* key) const {
  // For a 4-byte key this is 4 bytes when converted, else 8: the length, then the key.
  std::vector<uint8_t> search(static_cast<size_t>(key_size_) + (converted() ? 0 : 4));
  if (converted()) {
    convert(key, search.data());
  } else {
    std::memcpy(search.data(), &key_size_, 4);
    std::memcpy(search.data() + 4, key, static_cast<size_t>(key_size_));
  }
  return search;
}

// Hashes the converted bytes in converted mode and the plain key otherwise, skipping the length.
// Insert and find both come through here, so equal keys reach the same bucket.
uint32_t RecordMap::hash(const uint8_t* search) const {
  return gulbo_hash_key(map_->lookup.hash_kind, converted() ? search : search + 4, key_size_);
}

bool RecordMap::matches(uint8_t* entry, const uint8_t* search) const {
  const uint8_t* key = key_of(entry);
  // The length comes from the search bytes, which a reader may have built for a key of another
  // size, so it is compared before the key bytes.
  if (!converted()) {
    int32_t length = 0;
    std::memcpy(&length, search, 4);
    return length == key_size_ && std::memcmp(search + 4, key, static_cast<size_t>(key_size_)) == 0;
  }
  // Entries store the plain key, so each byte is converted on the fly before it is compared.
  for (int32_t i = 0; i < key_size_; ++i)
    if (static_cast<uint8_t>(key[i] ^ kConvertedMask) != search[i]) return false;
  return true;
}

RecordMap::Bucket* RecordMap::bucket(uint32_t hash) const {
  uint32_t mask = 0;
  std::memcpy(&mask, map_->lookup.buckets, 4);
  // The mask takes up one bucket's width at the front. With 16 buckets the mask is 15, so hash
  // 0x23 picks bucket 3, at byte 16 + 16 * 3 = 64.
  return reinterpret_cast<Bucket*>(map_->lookup.buckets + kGulboBucketBytes + kGulboBucketBytes * (hash & mask));
}

bool RecordMap::is_bucket(const void* candidate) const {
  const uint8_t* table = map_->lookup.buckets;
  uint32_t mask = 0;
  std::memcpy(&mask, table, 4);
  const auto* at = static_cast<const uint8_t*>(candidate);
  if (at < table + kGulboBucketBytes) return false;
  // With 16 buckets, byte 256 is the last bucket (240 / 16 = 15), byte 272 is past the end, and
  // byte 40 falls inside a bucket and is refused.
  const size_t offset = static_cast<size_t>(at - table) - kGulboBucketBytes;
  return offset % kGulboBucketBytes == 0 && offset / kGulboBucketBytes <= mask;
}

void* RecordMap::search_chain(void* bucket, const uint8_t* search) const {
  for (uint8_t* entry = static_cast<Bucket*>(bucket)->first; entry != nullptr;
       entry = reinterpret_cast<EntryHeader*>(entry)->next)
    if (matches(entry, search)) return entry;
  return nullptr;
}

// The count has to be a power of two, or count - 1 would not work as a mask. The stored hashes are
// reused and entries stay where they are, so record pointers handed out earlier survive a rebuild;
// bucket pointers do not.
void RecordMap::make_buckets(uint32_t count) {
  bucket_table_.assign(2 + 2 * static_cast<size_t>(count), 0);
  const uint32_t mask = count - 1;
  std::memcpy(bucket_table_.data(), &mask, 4);
  // Has to come before the loop, because bucket() finds the table through the lookup record and
  // the assign may have moved it.
  map_->lookup.buckets = reinterpret_cast<uint8_t*>(bucket_table_.data());
  for (const auto& owned : entries_) {
    uint8_t* entry = owned.get();
    auto* header = reinterpret_cast<EntryHeader*>(entry);
    Bucket* b = bucket(header->hash);
    header->next = b->first;
    b->first = entry;
    ++b->entries;
  }
}

bool RecordMap::insert(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  const std::vector<uint8_t> search = search_key(bytes + record_size_ - key_size_);
  const uint32_t h = hash(search.data());
  Bucket* b = bucket(h);
  if (search_chain(b, search.data()) != nullptr) return false;
  const size_t size = static_cast<size_t>(header_bytes() + value_offset() + record_size_);
  // Zeroed, so the header's last word and the gap before the record hold no stray bytes.
  std::unique_ptr<uint8_t[]> entry(new uint8_t[size]());
  auto* header = reinterpret_cast<EntryHeader*>(entry.get());
  header->hash = h;
  header->key_length = key_size_;
  std::memcpy(record_of(entry.get()), bytes, static_cast<size_t>(record_size_));
  // New entries go to the head of the chain, the same order a rebuild produces. The link stays
  // good when ownership moves into the list, since the bytes themselves do not move.
  header->next = b->first;
  b->first = entry.get();
  ++b->entries;
  entries_.push_back(std::move(entry));
  // Chains stay short: twice the entries, twice the buckets.
  uint32_t mask = 0;
  std::memcpy(&mask, map_->lookup.buckets, 4);
  // 16 buckets carry 32 entries; the 33rd brings 32 buckets. The bucket pointer above must not be
  // used after this.
  if (entries_.size() > 2 * (static_cast<size_t>(mask) + 1)) make_buckets(2 * (mask + 1));
  return true;
}

void* RecordMap::find(const void* key) const {
  const std::vector<uint8_t> search = search_key(key);
  auto* entry = static_cast<uint8_t*>(search_chain(bucket(hash(search.data())), search.data()));
  return entry != nullptr ? record_of(entry) : nullptr;
}

void* RecordMap::record_at(int64_t i) const {
  if (i < 0 || i >= count()) return nullptr;
  return record_of(entries_[static_cast<size_t>(i)].get());
}

void RecordMap::clear() {
  // The entries go first, since the rebuild links whatever the list still holds.
  entries_.clear();
  make_buckets(kFirstBuckets);
}

RecordMap* RecordMap::owner_of(const Operations* operations, const char* call) {
  // The mark is checked before self is followed; a reset map fails at this first test.
  if (operations->mark != kOperationsMark || operations->self == nullptr || !operations->self->configured()) {
    record_misuse(std::string("gulbo: ") + call + " through the tables of a map that is not live");
    return nullptr;
  }
  return operations->self;
}

// The lookup record's operations run on many threads at once: they only read the map.
int32_t RecordMap::convert_entry(const GulboKeyConverterOps* table, const void* key, void* destination,
                                 int32_t one) {
  if (table == nullptr) return kBadArgument;
  // The converter is the first member of Operations, so its address is also that of the whole; the
  // other two entry functions have to subtract their member's offset.
  RecordMap* self = owner_of(reinterpret_cast<const Operations*>(table), "key converter");
  if (self == nullptr) return kBadArgument;
  if (key == nullptr || destination == nullptr || one != 1) {
    record_misuse("gulbo: key converter without a key, a destination or its 1");
    return kBadArgument;
  }
  self->convert(key, destination);
  return 0;
}

void* RecordMap::chain_search_entry(const GulboChainSearchOps* table, void* bucket, void* search) {
  if (table == nullptr) return nullptr;
  const auto* operations = reinterpret_cast<const Operations*>(reinterpret_cast<const uint8_t*>(table) -
                                                               offsetof(Operations, chain_search));
  RecordMap* self = owner_of(operations, "chain search");
  if (self == nullptr) return nullptr;
  if (bucket == nullptr || search == nullptr || !self->is_bucket(bucket)) {
    record_misuse("gulbo: chain search without a bucket of the map or a search record");
    return nullptr;
  }
  GulboMap* stored = nullptr;
  // The search pointer is the second word of the reader's search record, so the map pointer is the
  // 8 bytes before it. The report below gets the start of the record and reads it without stepping
  // back.
  std::memcpy(&stored, static_cast<uint8_t*>(search) - 8, 8);
  if (stored != self->map_) {
    record_misuse("gulbo: chain search with a search record that does not hold the map in its first word");
    return nullptr;
  }
  return self->search_chain(bucket, static_cast<const uint8_t*>(search));
}

void RecordMap::report_entry(const GulboReportOps* table, void* search, const void* key, int32_t length) {
  if (table == nullptr) return;
  const auto* operations =
      reinterpret_cast<const Operations*>(reinterpret_cast<const uint8_t*>(table) - offsetof(Operations, report));
  RecordMap* self = owner_of(operations, "long key report");
  if (self == nullptr) return;
  GulboMap* stored = nullptr;
  if (search != nullptr) std::memcpy(&stored, search, 8);
  // A null search record leaves stored null, which never equals the live map, so it ends up here
  // as well. A key of exactly the key size is not too long and counts as a misuse.
  if (stored != self->map_ || key == nullptr || length <= self->key_size_) {
    record_misuse("gulbo: long key report of a key that is not too long, or without the search record");
    return;
  }
  // Reports may come from several threads, so the counter is atomic; it is the one thing these
  // three operations change in the map.
  ++self->long_key_reports_;
}

}  // namespace testhost
