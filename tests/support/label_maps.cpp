/*
 * Builds maps of fixed-width labels and the records put into them; one map's set-up and its
 * insertions must use the same width, since it fixes the record's length.
 */
#include "tests/support/label_maps.h"

#include <cstring>

GulboMap* make_label_map(HostExtension* gulbo, int32_t width) {
  GulboMapDescription description{};
  std::memcpy(description.words, kGulboRecordMapWords, sizeof description.words);
  GulboMap* map = gulbo_of(gulbo)->create_map(gulbo_of(gulbo), &description, 0, 0);
  if (map == nullptr) return nullptr;
  const GulboKeyInfo key_info{width, 2, 0};
  if (map->set_key_info(map, &key_info) != 0 || map->set_sizes(map, width, width + 4) != 0) {
    // The half-configured map is destroyed here, so a null result leaves the caller nothing to
    // release.
    map->destroy(map);
    return nullptr;
  }
  return map;
}

std::string label_of_width(const std::string& label, int32_t width) {
  std::string bytes = label.substr(0, static_cast<size_t>(width));
  bytes.resize(static_cast<size_t>(width), '\0');
  return bytes;
}

int32_t insert_label(GulboMap* map, int32_t number, const std::string& label, int32_t width) {
  std::vector<uint8_t> record(static_cast<size_t>(width) + 4);
  std::memcpy(record.data(), &number, 4);
  // Padding first guarantees width readable bytes even for a shorter label.
  std::memcpy(record.data() + 4, label_of_width(label, width).data(), static_cast<size_t>(width));
  return map->insert(map, record.data());
}

std::vector<std::string> numbered_labels(int32_t count, int32_t width) {
  std::vector<std::string> labels;
  // At width 2, "L10" would be cut to "L1" and repeat label 1.
  for (int32_t i = 0; i < count; ++i) labels.push_back(label_of_width("L" + std::to_string(i), width));
  return labels;
}
