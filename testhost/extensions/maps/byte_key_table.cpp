/*
 * Keeps entries in one flat byte array with linear probing, plus a list of the slots in use. A put
 * makes room if needed, probes for the slot and copies key and value in; growing feeds the old
 * entries back through put. The sizes have to be set first, since the slot width follows from
 * them.
 */
#include "testhost/extensions/maps/byte_key_table.h"

#include <cstring>

namespace testhost {

namespace {
constexpr std::size_t kFirstCapacity = 16;
}  // namespace

void ByteKeyTable::set_sizes(std::size_t key_size, std::size_t value_size) {
  key_size_ = key_size;
  value_size_ = value_size;
  capacity_ = 0;
  slots_.clear();
  used_.clear();
}

std::size_t ByteKeyTable::home(const void* key) const {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  const auto* bytes = static_cast<const unsigned char*>(key);
  for (std::size_t i = 0; i < key_size_; ++i) hash = (hash ^ bytes[i]) * 1099511628211ULL;
  return static_cast<std::size_t>(hash ^ (hash >> 29)) & (capacity_ - 1);
}

// Ends because put keeps at least half the slots empty. The flag is tested before the key bytes,
// which may be stale after a clear.
std::size_t ByteKeyTable::probe(const void* key) const {
  for (std::size_t slot = home(key);; slot = (slot + 1) & (capacity_ - 1)) {
    const unsigned char* at = &slots_[slot * slot_bytes()];
    if (at[0] == 0 || std::memcmp(at + 1, key, key_size_) == 0) return slot;
  }
}

void ByteKeyTable::grow() {
  std::vector<unsigned char> old_slots;
  old_slots.swap(slots_);
  std::vector<std::size_t> old_used;
  old_used.swap(used_);
  capacity_ = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
  slots_.assign(capacity_ * slot_bytes(), 0);
  for (std::size_t slot : old_used) {
    const unsigned char* entry = &old_slots[slot * slot_bytes()];
    put(entry + 1, entry + 1 + key_size_);
  }
}

bool ByteKeyTable::put(const void* key, const void* value) {
  // Room is made before the probe: 16 slots hold 8 entries, and the ninth put doubles them to 32
  // even if its key is present.
  if (2 * (used_.size() + 1) > capacity_) grow();
  const std::size_t slot = probe(key);
  unsigned char* at = &slots_[slot * slot_bytes()];
  if (at[0] != 0) return false;
  at[0] = 1;
  std::memcpy(at + 1, key, key_size_);
  if (value_size_ > 0) std::memcpy(at + 1 + key_size_, value, value_size_);
  used_.push_back(slot);
  return true;
}

void ByteKeyTable::clear() {
  for (std::size_t slot : used_) slots_[slot * slot_bytes()] = 0;
  used_.clear();
}

}  // namespace testhost
