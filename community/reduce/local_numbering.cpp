/*
 * Nodes get consecutive numbers from 0 in the order they are met. The host table only remembers
 * which nodes were seen; the numbers are in the caller's local_of. create must succeed before
 * number or clear, which use the table unchecked.
 */
#include "community/reduce/local_numbering.h"

#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kKeyBytes = 4;
constexpr int32_t kKeyKindInt32 = 3;

}  // namespace

LocalNumbering::~LocalNumbering() {
  // The table goes before the extension that made it.
  if (map_ != nullptr) map_->destroy(map_);
  if (gulbo_ != nullptr) host_release_extension(gulbo_);
}

int32_t LocalNumbering::create() {
  gulbo_ = host_load_extension(kGulboName, nullptr);
  if (gulbo_ == nullptr) return kStatusOutOfMemory;
  GulboMapDescription description{};
  description.words[0] = 8;
  description.words[1] = 2;
  description.words[2] = 8;
  map_ = gulbo_of(gulbo_)->create_map(gulbo_of(gulbo_), &description, 0, 0);
  if (map_ == nullptr) return kStatusOutOfMemory;
  const GulboKeyInfo key_info{kKeyBytes, kKeyKindInt32, 0};
  if (map_->set_key_info(map_, &key_info) != 0 || map_->set_sizes(map_, kKeyBytes, kKeyBytes) != 0)
    return kStatusOutOfMemory;
  return kStatusOk;
}

int32_t LocalNumbering::number(int32_t node, int32_t* local_of, bool* is_new) {
  // Nodes 7, 3, 7 get 0, 1 and again 0: the third call leaves local_of alone.
  const int32_t answer = map_->put(map_, &node, &node, 0);
  *is_new = answer == kGulboPutNew;
  if (answer == kGulboPutNew) {
    local_of[node] = count_++;
    return kStatusOk;
  }
  return answer == kGulboPutPresent ? kStatusOk : kStatusOutOfMemory;
}

// Entries in local_of stay behind, but a node counts as new after this and overwrites its own.
int32_t LocalNumbering::clear() {
  count_ = 0;
  return map_->clear(map_);
}
