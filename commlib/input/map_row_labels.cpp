/*
 * Turns a worker's stored rows into link array entries in two passes. mapRowLabels writes weight,
 * key and both node numbers, and where the to-label is unknown it leaves -1 in link_to and saves
 * the label. Once the saved labels have been numbered and added to label2id, mapNewToLabels finds
 * the -1 entries and looks their labels up again. The -1 is thus the only link between the passes,
 * and link_to must not be changed in between.
 */
#include "commlib/input/map_row_labels.h"

#include <cstring>

#include "commlib/base/row_stores.h"
#include "commlib/input/grid_row_layout.h"
#include "commlib/labels/label_hash_find.h"
#include "community/state/comm_app.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The number a label maps to: 0 with *number (-1 when absent), or -1 when the lookup fails.
int32_t find_number(GulboMap* map, LabelSearchRecord* search, const uint8_t* label, int32_t width, int32_t* number) {
  void* value = nullptr;
  // An absent label is a success with a null value; the caller decides whether absence is an
  // error.
  if (labelHashFind(map, search, label, width, &value) != 0) return -1;
  *number = -1;
  if (value != nullptr) std::memcpy(number, value, sizeof *number);
  return kStatusOk;
}

// Appends a to-label to the worker's new-label buffer, grown in chunks from its own pool.
int32_t keep_new_label(CommWorker* worker, const uint8_t* label, int32_t width) {
  // A label is appended once for each row that names it, so repeats are kept. A full buffer of
  // 10000 labels grows to 20000, and the worker's pointer and capacity change only after the
  // memory is granted.
  if (worker->new_label_count == worker->input_capacity) {
    const int64_t capacity = int64_t{worker->input_capacity} + kNewLabelChunk;
    const auto bytes = static_cast<std::size_t>(capacity * width);
    void* grown = worker->input_buffer == nullptr ? host_pool_alloc(worker->pool, bytes, false)
                                                  : host_pool_realloc(worker->pool, worker->input_buffer, bytes);
    if (grown == nullptr) return kStatusOutOfMemory;
    worker->input_buffer = grown;
    worker->input_capacity = static_cast<int32_t>(capacity);
  }
  std::memcpy(static_cast<uint8_t*>(worker->input_buffer) + int64_t{worker->new_label_count} * width, label,
              static_cast<std::size_t>(width));
  ++worker->new_label_count;
  return kStatusOk;
}

// What both commands walk: the worker's rows, read one at a time, each with
// its link entry at its number in the captain's row order.
struct WorkerRows {
  explicit WorkerRows(CommWorker* worker)
      : worker(worker),
        s(worker->app->engine_state),
        width(worker->app->options.grid_words[kGridWordLabelWidth]),
        count(RowStores_Count(worker)),
        stores(worker->app->thread_count) {}
  // `i` is the row's place in this worker's own store; the result is its index in the captain's
  // link arrays.
  int64_t link(int64_t i) const { return RowStores_RowNumber(worker, i, stores); }
  const CommWorker* worker;
  const CommEngineState& s;
  const int32_t width;
  const int64_t count;
  const int32_t stores;
  LabelSearchRecord search{};
  uint8_t row[kGridRowLimit];
};

}  // namespace

int32_t mapRowLabels(CommWorker* worker) {
  WorkerRows walk(worker);
  const CommEngineState& s = walk.s;
  const GridRowLayout& layout = s.row_layout;
  const int32_t width = walk.width;
  LabelSearchRecord& search = walk.search;
  uint8_t* row = walk.row;
  for (int64_t i = 0; i < walk.count; ++i) {
    if (RowStores_Read(worker, i, 1, row) != 0) return -1;
    const int64_t at = walk.link(i);
    if (layout.weight_offset >= 0) {
      double weight;
      std::memcpy(&weight, row + layout.weight_offset, sizeof weight);
      // A weight of 6 with a unit of 4 is stored as 1.5.
      s.link_weight[at] = weight / s.mean_link_weight;
    } else {
      s.link_weight[at] = 1.0;
    }
    if (layout.key_offset >= 0)
      std::memcpy(static_cast<uint8_t*>(s.link_key) + at * 8, row + layout.key_offset, 8);
    int32_t number = -1;
    // The from-labels were numbered from these same rows, so one that is absent ends the command,
    // unlike an absent to-label.
    if (find_number(s.label2id, &search, row + layout.from_offset, width, &number) != 0 || number < 0) return -1;
    s.link_from[at] = number;
    if (find_number(s.label2id, &search, row + layout.to_offset, width, &number) != 0) return -1;
    // Stored even when it is -1, because mapNewToLabels looks for that value.
    s.link_to[at] = number;
    if (number < 0 && keep_new_label(worker, row + layout.to_offset, width) != kStatusOk) return kStatusOutOfMemory;
  }
  return kStatusOk;
}

int32_t mapNewToLabels(CommWorker* worker) {
  WorkerRows walk(worker);
  const CommEngineState& s = walk.s;
  for (int64_t i = 0; i < walk.count; ++i) {
    const int64_t at = walk.link(i);
    // Entries already numbered are passed over before the store is read, so only rows with a new
    // to-label cost a second read.
    if (s.link_to[at] >= 0) continue;
    if (RowStores_Read(worker, i, 1, walk.row) != 0) return -1;
    int32_t number = -1;
    // Absence is fatal in this pass: the new labels should all be in the map by now, and a -1 left
    // behind would not be a node number.
    if (find_number(s.label2id, &walk.search, walk.row + s.row_layout.to_offset, walk.width, &number) != 0 ||
        number < 0)
      return -1;
    s.link_to[at] = number;
  }
  return kStatusOk;
}
