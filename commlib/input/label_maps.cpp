/*
 * Creates label maps, copies their labels out and fills them with consecutive numbers. The record
 * layout ties the three together: the label sits at value_size - width, so LabelMap_Number, which
 * writes a 4-byte number first, needs a map created with a value_size of width + 4.
 */
#include "commlib/input/label_maps.h"

#include <cstring>

#include "commlib/input/grid_row_layout.h"
#include "host/status.h"

GulboMap* LabelMap_Create(HostExtension* gulbo, int32_t width, int32_t value_size) {
  GulboMapDescription description{};
  std::memcpy(description.words, kGulboRecordMapWords, sizeof description.words);
  GulboMap* map = gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0);
  if (map == nullptr) return nullptr;
  const GulboKeyInfo key_info{width, 2, 0};
  // A map that refuses its key or sizes is destroyed here, so a caller that gets null has nothing
  // to free.
  if (map->set_key_info(map, &key_info) != 0 || map->set_sizes(map, width, value_size) != 0) {
    map->destroy(map);
    return nullptr;
  }
  return map;
}

int32_t LabelMap_CopyLabels(HostExtension* suvek, GulboMap* map, int32_t width, int32_t value_size, uint8_t* labels) {
  const SuvekIteratorSpec spec{0, map};
  SuvekIterator* iterator = suvek_of(suvek)->create_iterator(suvek_of(suvek), &spec);
  if (iterator == nullptr) return -1;
  const int64_t count = map->count(map);
  const auto* record = static_cast<const uint8_t*>(iterator->first(iterator));
  int64_t copied = 0;
  // Bounded by the count taken beforehand, so a walk that runs long cannot write past `labels`.
  for (; record != nullptr && copied < count; ++copied) {
    // With width 20 and value_size 24 the label starts at byte 4; in a set of bare labels it
    // starts at byte 0.
    std::memcpy(labels + copied * width, record + value_size - width, static_cast<std::size_t>(width));
    record = static_cast<const uint8_t*>(iterator->next(iterator));
  }
  iterator->destroy(iterator);
  // The walk must give every record once.
  return copied == count && record == nullptr ? kStatusOk : -1;
}

int32_t LabelMap_Number(GulboMap* map, const uint8_t* labels, int32_t count, int32_t width, int32_t first) {
  uint8_t record[4 + kGridLabelLimit];
  for (int32_t k = 0; k < count; ++k) {
    const int32_t number = first + k;
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, labels + static_cast<int64_t>(k) * width, static_cast<std::size_t>(width));
    const int32_t put = map->insert(map, record);
    // Labels inserted before the duplicate stay in the map.
    if (put == kGulboPutPresent) return 1;
    if (put != kGulboPutNew) return -1;
  }
  return kStatusOk;
}
