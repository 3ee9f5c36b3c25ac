#include "commlib/input/label_numbering.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "commlib/base/row_stores.h"
#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/input/grid_input_messages.h"
#include "commlib/input/grid_row_layout.h"
#include "commlib/input/label_maps.h"
#include "core/util/weight_unit.h"
#include "community/state/pool_array.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

int32_t label_width(const CommApp* app) { return app->options.grid_words[kGridWordLabelWidth]; }

// Counts each from-label of one row into the map: {count, label} records.
int32_t count_label(GulboMap* map, const uint8_t* label, int32_t width) {
  auto* found = static_cast<uint8_t*>(map->find(map, label));
  if (found != nullptr) {
    int32_t count;
    std::memcpy(&count, found, 4);
    ++count;
    std::memcpy(found, &count, 4);
    return kStatusOk;
  }
  uint8_t record[4 + kGridLabelLimit];
  const int32_t one = 1;
  std::memcpy(record, &one, 4);
  std::memcpy(record + 4, label, static_cast<std::size_t>(width));
  return map->insert(map, record) == kGulboPutNew ? kStatusOk : -1;
}

// A captain's distinct from-labels in the map's iteration order (read pool):
// the order in which the captain's rows first name them, however the rows
// were dealt to the stores.
int32_t unique_labels(CommApp* app, HostPool* read_pool, uint8_t** labels, int32_t* count) {
  const int32_t width = label_width(app);
  const GridRowLayout& layout = app->engine_state.row_layout;
  GulboMap* map = LabelMap_Create(app->gulbo, width, width + 4);
  if (map == nullptr) return -1;
  int32_t code = kStatusOk;
  uint8_t row[kGridRowLimit];
  for (int64_t r = 0; r < app->engine_state.local_rows && code == kStatusOk; ++r) {
    code = RowStores_ReadDealt(app->workers, app->thread_count, r, row) != 0 ? -1 : kStatusOk;
    if (code == kStatusOk) code = count_label(map, row + layout.from_offset, width);
  }
  if (code == kStatusOk) {
    // At most one label per row, and the rows fit an int32.
    *count = static_cast<int32_t>(map->count(map));
    if (!pool_array(read_pool, int64_t{*count} * width, false, labels)) code = kStatusOutOfMemory;
  }
  if (code == kStatusOk && *count > 0) code = LabelMap_CopyLabels(app->suvek, map, width, width + 4, *labels);
  if (map->destroy(map) != 0 && code == kStatusOk) code = -1;
  return code;
}

// The unit of the accepted row weights, taken as one machine takes it from
// its table, from the general to every process: the rows' common weight
// when they all carry one, else the power of two at or below their mean;
// 1 when the rows carry no weights (each link weighs 1). Dividing by it is
// exact, so the grid scores a label as one machine does to the last bit.
int32_t agree_weight_unit(CommApp* app, const GridReadTally& tally, int64_t total_rows) {
  double sum = tally.weight_sum;
  const bool general = app->role == kRoleGeneral;
  int32_t code = grid_sum_at_general(general, &sum);
  // The least as the largest of its negation, in the same call.
  double extremes[2] = {tally.greatest_weight, -tally.least_weight};
  if (code == kStatusOk) code = grid_max_at_general(general, extremes, 2);
  if (code != kStatusOk) return code;
  const bool weighted = app->engine_state.row_layout.weight_offset >= 0;
  double unit = general && weighted
                    ? WeightUnit_OfMagnitudes(sum, static_cast<double>(total_rows), -extremes[1], extremes[0])
                    : 1.0;
  code = grid_broadcast(&unit);
  app->engine_state.mean_link_weight = unit;
  return code;
}

// Per-rank counts and offsets of the labels; the node count and this process's share.
int32_t share_counts(CommApp* app, int32_t own_count, HostPool* work_pool) {
  CommEngineState& s = app->engine_state;
  const int32_t ranks = app->general_rank + 1;
  if (!pool_array(work_pool, ranks, false, &s.rank_node_counts) ||
      !pool_array(work_pool, ranks, false, &s.rank_node_offsets))
    return kStatusOutOfMemory;
  const int32_t code = grid_all_gather(own_count, s.rank_node_counts);
  if (code != kStatusOk) return code;
  int64_t total = 0;
  for (int32_t r = 0; r < ranks; ++r) {
    // Counts come from other processes: a negative one is a broken peer.
    if (s.rank_node_counts[r] < 0) return kStatusBadArgument;
    s.rank_node_offsets[r] = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    total += s.rank_node_counts[r];
  }
  // Node numbers are int32.
  if (total > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  app->nodes = static_cast<int32_t>(total);
  s.first_node_id = s.rank_node_offsets[app->own_rank];
  s.local_nodes = s.rank_node_counts[app->own_rank];
  return kStatusOk;
}

// Every process's labels in node order.
int32_t share_labels(CommApp* app, const uint8_t* own, HostPool* work_pool) {
  CommEngineState& s = app->engine_state;
  const int32_t width = label_width(app);
  if (!pool_array(work_pool, int64_t{app->nodes} * width, false, &s.node_label)) return kStatusOutOfMemory;
  if (s.local_nodes > 0)
    std::memcpy(s.node_label + int64_t{s.first_node_id} * width, own, static_cast<std::size_t>(s.local_nodes) * width);
  return grid_all_gather_records(s.node_label, width, s.rank_node_counts, s.rank_node_offsets);
}

// A captain's map of every label to its number: 0, 1 for a label held twice, -1 a failed map call.
int32_t build_label2id(CommApp* app) {
  CommEngineState& s = app->engine_state;
  const int32_t width = label_width(app);
  s.label2id = LabelMap_Create(app->gulbo, width, width + 4);
  if (s.label2id == nullptr) return -1;
  return LabelMap_Number(s.label2id, s.node_label, app->nodes, width, 0);
}

}  // namespace

int32_t numberGridLabels(CommEngineInterface* record, CommApp* app, const GridReadTally& tally, int64_t total_rows,
                         HostPool* read_pool, HostPool* work_pool, PhaseLines& lines) {
  const bool general = app->role == kRoleGeneral;
  uint8_t* own = nullptr;
  int32_t own_count = 0;
  int32_t code = general ? kStatusOk : unique_labels(app, read_pool, &own, &own_count);
  if (code != kStatusOk) return code;
  code = agree_weight_unit(app, tally, total_rows);
  if (code != kStatusOk) return code;
  if (general) lines.line(u"captain find unique nodeLabel time %.3lf");

  // A process that fails before a collective leaves at once; the driver's abort tells the others.
  code = share_counts(app, own_count, work_pool);
  if (code == kStatusOk) code = share_labels(app, own, work_pool);
  if (own != nullptr) host_pool_free(read_pool, own);
  if (code != kStatusOk) return code;
  const int32_t built = app->role == kRoleCaptain ? build_label2id(app) : kStatusOk;
  // A failed map call or a label held by two captains is agreed by every process.
  int32_t outcome[2] = {built == -1 ? 1 : 0, built == 1 ? 1 : 0};
  code = grid_all_sum(outcome, 2);
  if (code != kStatusOk) return code;
  if (outcome[0] != 0) {
    grid_note_agreed_failure();
    return -1;
  }
  if (general) {
    lines.line(u"gather label2Id time %.3lf");
    lines.line(u"captain build label tree time %.3lf");
  }
  if (outcome[1] == 0) return kStatusOk;
  generalNote(record, app, kLevelError, kMessageGridLabelTwice);
  return 5;
}
