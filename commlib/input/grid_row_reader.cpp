/*
 * Pulls a captain's rows through one buffer, batch by batch, hands them on to the worker stores
 * and tallies what the processes must later agree on. readGridRows fixes the batch size, gets the
 * buffer, opens the stores and loops until a read gives nothing. Start indexes are set only after
 * the last row is dealt, since the store sizes are final then. A bad weight does not stop the
 * reading; it only raises a flag in the tally.
 */
#include "commlib/input/grid_row_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "commlib/base/row_stores.h"
#include "core/settings/ext_settings.h"
#include "core/util/missing_value.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kBufferRequests = 10;

// Rows per read: the extension's own figure, else the process's, else a
// default that keeps a batch near 64 KiB. 0 when the extension says 0.
int32_t rows_per_read(WenzoExtension* wenzo, int32_t row_width) {
  const auto* asked = static_cast<const int32_t*>(wenzo->item(wenzo, kWenzoItemRowsPerRead));
  // A missing item counts as 0 too, and readGridRows answers both with the memory code. Only a
  // negative figure goes on to the process's figure and the default.
  if (asked == nullptr || *asked == 0) return 0;
  if (*asked > 0) return *asked;
  const auto* process = static_cast<const WenzoProcessInfo*>(wenzo->item(wenzo, kWenzoItemProcess));
  if (process != nullptr && process->rows_per_read > 0) return process->rows_per_read;
  // The floor decides once rows are wider than 65 bytes: 16-byte rows give 4096, but 100-byte rows
  // give 655 and so get 1000.
  return std::max(65536 / row_width, 1000);
}

// The read buffer: the rows asked, halved while the pool refuses.
uint8_t* read_buffer(HostPool* pool, int32_t row_width, int32_t* rows) {
  // With 4096 rows asked, the tenth and last request is for 8; a count of 1 halves to 0 and ends
  // the loop early. *rows leaves with the granted size, which bounds each later read.
  for (int32_t request = 0; request < kBufferRequests && *rows > 0; ++request) {
    void* block = host_pool_alloc(pool, static_cast<std::size_t>(*rows) * static_cast<std::size_t>(row_width), false);
    if (block != nullptr) return static_cast<uint8_t*>(block);
    *rows /= 2;
  }
  return nullptr;
}

void count_weight(double weight, GridReadTally* tally) {
  tally->weight_sum += weight;
  tally->least_weight = std::min(tally->least_weight, weight);
  tally->greatest_weight = std::max(tally->greatest_weight, weight);
}

void check_weight(const uint8_t* row, int32_t offset, GridReadTally* tally) {
  double weight;
  std::memcpy(&weight, row + offset, sizeof weight);
  // Missing is tested first because a not-a-number compares false with both bounds and would be
  // summed as a normal weight.
  if (IsMissingValue(weight)) {
    tally->missing = 1;
    count_weight(kGridWeightStandIn, tally);
  } else if (weight <= 1e-12) {
    tally->small = 1;
    count_weight(kGridWeightStandIn, tally);
  } else if (weight > kGridWeightLimit) {
    // A weight this large is left out of the sum and the extremes.
    tally->large = 1;
  } else {
    count_weight(weight, tally);
  }
}

// One batch, its rows dealt to the workers' stores one at a time.
int32_t store_batch(CommApp* app, const uint8_t* rows, int32_t count, GridReadTally* tally) {
  const GridRowLayout& layout = app->engine_state.row_layout;
  const auto label_width = static_cast<std::size_t>(app->options.grid_words[kGridWordLabelWidth]);
  for (int32_t r = 0; r < count; ++r) {
    const uint8_t* row = rows + static_cast<int64_t>(r) * layout.row_width;
    if (std::memcmp(row + layout.from_offset, row + layout.to_offset, label_width) == 0) ++tally->self_links;
    // tally->rows grows only after the batch, so numbering runs on across batches: after 1000
    // rows, the next batch starts at 1000.
    if (RowStores_Deal(app->workers, app->thread_count, tally->rows + r, row) != 0) return -1;
    if (layout.weight_offset >= 0) check_weight(row, layout.weight_offset, tally);
  }
  tally->rows += count;
  // Link indexes of a captain are int32.
  return tally->rows > std::numeric_limits<int32_t>::max() ? kStatusOutOfMemory : kStatusOk;
}

}  // namespace

int32_t readGridRows(CommApp* app, WenzoExtension* wenzo, HostExtension* yomra, HostPool* read_pool,
                     GridReadTally* tally) {
  const int32_t row_width = app->engine_state.row_layout.row_width;
  int32_t rows = rows_per_read(wenzo, row_width);
  if (rows == 0) return kStatusOutOfMemory;
  uint8_t* buffer = read_buffer(read_pool, row_width, &rows);
  if (buffer == nullptr) return kStatusOutOfMemory;
  const int32_t threads = app->thread_count;
  int32_t code = RowStores_Open(yomra, app->workers, threads, row_width);
  while (code == kStatusOk) {
    int32_t status = 0;
    const int32_t got = wenzo->read_rows(wenzo, buffer, rows, 0, &status);
    // Checked before store_batch walks the buffer, which has room for `rows` rows only. A count of
    // 0 or less without an error is the normal end.
    if (status != 0 || got > rows) code = -1;
    if (code != kStatusOk || got <= 0) break;
    code = store_batch(app, buffer, got, tally);
  }
  host_pool_free(read_pool, buffer);
  if (code != kStatusOk) return code;
  RowStores_SetStartIndexes(app->workers, threads);
  return kStatusOk;
}

int64_t drainGeneralRows(WenzoExtension* wenzo, const GraphExtSettings* settings) {
  constexpr int64_t kMostCalls = int64_t{1} << 20;
  int64_t calls = 0;
  while (calls < kMostCalls) {
    int32_t status = 0;
    ++calls;
    // The call that ends the loop is counted as well, so an extension with nothing to give yields
    // 1.
    if (wenzo->read_rows(wenzo, nullptr, 0, 0, &status) <= 0 || status != 0) break;
    if (GraphExtSettings_PollInterrupt(settings)) break;
  }
  return calls;
}
