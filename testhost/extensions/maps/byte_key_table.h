// A hash set of fixed-size byte keys, each with a fixed-size value, by open
// addressing. Emptying it costs time in proportion to its entries, not to
// its capacity, so a large table can be cleared often.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testhost {

class ByteKeyTable {
 public:
  void set_sizes(std::size_t key_size, std::size_t value_size);
  // True when the key was new (key and value copied in), false when present.
  bool put(const void* key, const void* value);
  void clear();
  std::size_t size() const { return used_.size(); }

 private:
  std::size_t slot_bytes() const { return 1 + key_size_ + value_size_; }
  std::size_t home(const void* key) const;
  // The slot holding the key, or the empty slot where it would go.
  std::size_t probe(const void* key) const;
  void grow();

  std::size_t key_size_ = 0;
  std::size_t value_size_ = 0;
  std::size_t capacity_ = 0;  // slots; a power of two
  std::vector<unsigned char> slots_;  // per slot: used flag, key, value
  std::vector<std::size_t> used_;     // the used slots, so clear touches only them
};

}  // namespace testhost
