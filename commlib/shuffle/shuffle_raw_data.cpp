/*
 * Moves rows between processes by copying the workers' stores into one flat array, exchanging it
 * in passes, then sorting, merging and dealing the result into newly opened stores. Shuffle::run
 * drives these steps over shared members: rows_ feeds the exchange, received_ holds what arrived
 * and is sorted in place, and sorted_ is the merged copy that is dealt out. The row arrays come
 * from one pool held by the object. Local errors, such as a refused block, are turned into a
 * common status by agree, so that processes leave the sequence of grid calls together.
 */
#include "commlib/shuffle/shuffle_raw_data.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "commlib/base/comm_worker.h"
#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/base/row_stores.h"
#include "commlib/relay/relay.h"
#include "commlib/shuffle/row_destination.h"
#include "commlib/sorting/parallel_sort_string.h"
#include "commlib/workers/worker_threads.h"
#include "core/util/clock.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kRowStoreMismatch = -1;

// The run state's thread count, lowered for the sort and back on every exit.
class ThreadCountScope {
 public:
  // saved_ reads the old count in the initializer list, before the body overwrites it.
  ThreadCountScope(CommApp* app, int32_t count) : app_(app), saved_(app->thread_count) { app->thread_count = count; }
  ~ThreadCountScope() { app_->thread_count = saved_; }
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

 private:
  CommApp* app_;
  int32_t saved_;
};

// Callers pass a barrier as next: being an argument, it is met even when status has already
// failed, and the earlier failure still wins.
int32_t first_failure(int32_t status, int32_t next) { return status != kStatusOk ? status : next; }

class Shuffle {
 public:
  Shuffle(CommApp* app, HostExtension* yomra, int32_t row_width, int32_t captains, int64_t local_rows,
          int64_t pass_bytes)
      : app_(app),
        yomra_(yomra),
        width_(row_width),
        captains_(captains),
        processes_(captains + 1),
        local_rows_(app->role == kRoleCaptain ? local_rows : 0),
        debug_(app->options.debug_level > 0),
        from_width_(app->options.grid_words[kGridWordFromWidth]),
        compare_length_(from_width_ + app->options.grid_words[kGridWordToWidth]),
        pass_bytes_(pass_bytes),
        pool_("shuffleRawData") {}

  int32_t run(int64_t* new_local_rows);

 private:
  bool general() const { return app_->role == kRoleGeneral; }
  bool widths_fit() const;
  // The least non-zero status of all processes, or 0; a failed call gives its code.
  int32_t agree(int32_t status) const;
  void line(const char16_t* text) const {
    if (debug_ && general()) printLine(app_->engine, app_->role, app_->journal, text);
  }
  void timed_line(const char16_t* format, double since) const {
    if (debug_ && general()) printLine(app_->engine, app_->role, app_->journal, format, Clock_Seconds(nullptr) - since);
  }
  int32_t gather_counts(int64_t count);
  void print_counts(const char16_t* heading) const;
  int32_t copy_rows();
  int32_t passes(int64_t* rounds);
  int32_t size_receipt();
  int32_t exchange(int64_t rounds);
  int32_t sort_chunks();
  int32_t merge_chunks();
  int32_t barrier() const { return debug_ ? grid_barrier() : 0; }
  int32_t deal_rows();

  CommApp* app_;
  HostExtension* yomra_;
  int32_t width_;
  int32_t captains_;
  int32_t processes_;
  // Forced to 0 on the general, whatever the caller passed, so it joins the exchange with nothing
  // to send.
  int64_t local_rows_;
  bool debug_;
  int32_t from_width_;
  // Initialized from from_width_, so it must stay declared after that member.
  int32_t compare_length_;
  int64_t pass_bytes_;
  HostPoolGuard pool_;
  // Starts at construction, so the reported shuffle time includes copying the rows out of the
  // stores.
  double start_ = Clock_Seconds(nullptr);
  int64_t* counts_ = nullptr;   // general: one per process
  uint8_t* rows_ = nullptr;     // this process's rows before the exchange
  uint8_t* received_ = nullptr;
  int64_t received_rows_ = 0;
  // Filled by sort_chunks and used up by merge_chunks, which advances the starts and counts the
  // lengths down to zero.
  uint8_t* run_starts_[kShuffleSortWorkers] = {};
  int32_t run_lengths_[kShuffleSortWorkers] = {};
  int32_t runs_ = 0;
  uint8_t* sorted_ = nullptr;
};

// Besides the widths, this guards two divisions: the hash is taken modulo captains_, and
// sort_chunks divides by a number derived from the thread count.
bool Shuffle::widths_fit() const {
  return width_ >= 1 && width_ <= kShuffleMaxRowWidth && from_width_ >= 1 &&
         app_->options.grid_words[kGridWordToWidth] >= 0 && compare_length_ <= width_ && captains_ >= 1 &&
         (general() || app_->thread_count >= 1);
}

int32_t Shuffle::agree(int32_t status) const {
  // Success is sent as the largest value because a plain 0 would win the minimum over a positive
  // code: with statuses 0 and 7, the minimum of INT32_MAX and 7 is 7. With -1 and 7 the result is
  // -1.
  const int32_t mine = status == kStatusOk ? INT32_MAX : status;
  int32_t least = INT32_MAX;
  const int32_t code = grid_all_min(&mine, &least, 1);
  if (code != 0) return code;
  if (least == INT32_MAX) return kStatusOk;
  grid_note_agreed_failure();
  return least;
}

int32_t Shuffle::gather_counts(int64_t count) {
  return grid_gather_at_general(general(), count, counts_);
}

void Shuffle::print_counts(const char16_t* heading) const {
  line(heading);
  // Only the general allocates counts_; on a captain it is null.
  if (debug_ && general())
    for (int32_t c = 0; c < captains_; ++c)
      printLine(app_->engine, app_->role, app_->journal, u"captain %d: %d links", int64_t{c}, counts_[c]);
}

// Every worker's rows, worker after worker; the stores are closed after.
int32_t Shuffle::copy_rows() {
  rows_ = host_pool_alloc_array<uint8_t>(pool_.get(), local_rows_ * width_, false);
  if (rows_ == nullptr) return kStatusOutOfMemory;
  if (general()) return kStatusOk;
  int64_t copied = 0;
  int32_t status = kStatusOk;
  for (int32_t k = 0; k < app_->thread_count && status == kStatusOk; ++k) {
    CommWorker* worker = &app_->workers[k];
    const int64_t count = RowStores_Count(worker);
    // Checked before the read, so a store cannot write past rows_. With 5 local rows and two
    // workers holding 3 each, the second count exceeds the 2 rows left and is refused.
    if (count < 0 || count > local_rows_ - copied) {
      status = kRowStoreMismatch;
    } else if (count > 0 && RowStores_Read(worker, 0, count, rows_ + copied * width_) != 0) {
      status = kRowStoreMismatch;
    }
    copied += std::max<int64_t>(count, 0);
  }
  // Closed on a mismatch too; deal_rows later opens new stores on the same workers.
  RowStores_Close(app_->workers, app_->thread_count);
  // The loop catches too many rows; this catches too few, which would leave the end of rows_
  // unset.
  if (status == kStatusOk && copied != local_rows_) status = kRowStoreMismatch;
  return status;
}

// Passes are cut so that no process receives more than the pass bytes in
// one: at most that many bytes over all senders' rows of a pass.
int32_t Shuffle::passes(int64_t* rounds) {
  int64_t most = 0;
  if (general())
    for (int32_t c = 0; c < captains_; ++c) most = std::max(most, counts_[c]);
  // The budget is split over all captains because each may send its whole pass to one receiver.
  // With 1000 pass bytes, 2 captains and width 100 this gives 5 rows, and a largest count of 12
  // needs 3 rounds. At least one row is allowed, or no progress would be possible.
  const int64_t rows_per_pass = std::max<int64_t>(1, pass_bytes_ / (int64_t{captains_} * width_));
  *rounds = (most + rows_per_pass - 1) / rows_per_pass;
  // Only the general knows the counts, so the others take the number of rounds from it and run
  // equally many passes.
  return grid_broadcast(rounds);
}

// Every destination's bytes over all passes, exchanged in 64 bits, size the
// receipt.
int32_t Shuffle::size_receipt() {
  std::vector<int64_t> send(static_cast<size_t>(processes_), 0), receive(static_cast<size_t>(processes_), 0);
  for (int64_t i = 0; i < local_rows_; ++i) send[rowDestination(rows_ + i * width_, from_width_, captains_)] += width_;
  int32_t code = grid_all_to_all(send.data(), receive.data());
  if (code != 0) return code;
  int64_t bytes = 0;
  for (int64_t b : receive) bytes += b;
  received_rows_ = bytes / width_;
  // The sort and merge count rows in 32 bits. This exit and the last one each make one agree call,
  // so a process with too many rows still meets the others in the same grid call.
  if (received_rows_ > INT32_MAX) return agree(kStatusOutOfMemory);
  received_ = host_pool_alloc_array<uint8_t>(pool_.get(), bytes, false);
  return agree(received_ == nullptr ? kStatusOutOfMemory : kStatusOk);
}

int32_t Shuffle::exchange(int64_t rounds) {
  // Spreads this process's rows over the common number of rounds, rounding up: 7 rows in 3 rounds
  // go as 3, 3 and 1. Since no captain has more than the largest count, the result stays within
  // the rows per pass.
  const int64_t per_pass = rounds > 0 ? (local_rows_ + rounds - 1) / rounds : 0;
  HostPool* pool = pool_.get();
  auto* send_counts = host_pool_alloc_array<int32_t>(pool, processes_, true);
  auto* receive_counts = host_pool_alloc_array<int32_t>(pool, processes_, true);
  auto* send_offsets = host_pool_alloc_array<int32_t>(pool, processes_, true);
  auto* receive_offsets = host_pool_alloc_array<int32_t>(pool, processes_, true);
  auto* send_buffer = host_pool_alloc_array<uint8_t>(pool, per_pass * width_, false);
  auto* destination = host_pool_alloc_array<int32_t>(pool, per_pass, false);
  auto* position = host_pool_alloc_array<int32_t>(pool, per_pass, false);
  const bool missing = send_counts == nullptr || receive_counts == nullptr || send_offsets == nullptr ||
                       receive_offsets == nullptr || send_buffer == nullptr || destination == nullptr ||
                       position == nullptr;
  // Agreed before any transfer, so a process without buffers does not drop out while others wait
  // for its data.
  int32_t status = agree(missing ? kStatusOutOfMemory : kStatusOk);
  if (status == kStatusOk) status = size_receipt();
  // Must be read after size_receipt, which allocates the array.
  uint8_t* at = received_;
  for (int64_t r = 0; r < rounds && status == kStatusOk; ++r) {
    // Clamped because a short process can run out early: 1 row in 3 rounds gives counts 1, 0 and
    // 0. It still makes the grid calls of the empty passes.
    const int64_t first = std::min(r * per_pass, local_rows_);
    const int64_t count = std::min(per_pass, local_rows_ - first);
    std::fill(send_counts, send_counts + processes_, 0);
    for (int64_t i = 0; i < count; ++i) {
      destination[i] = rowDestination(rows_ + (first + i) * width_, from_width_, captains_);
      // The running byte count of a destination is the row's place inside that destination's
      // block. For width 100 and destinations 1, 0, 1 the positions are 0, 0, 100 and the counts
      // end as 100 and 200.
      position[i] = send_counts[destination[i]];
      send_counts[destination[i]] += width_;
    }
    // Turns counts into block starts, here 0 and 100, so the three rows land at bytes 100, 0 and
    // 200. Entry 0 is never assigned in either offset array and must be zero from the allocation.
    for (int32_t p = 1; p < processes_; ++p) send_offsets[p] = send_offsets[p - 1] + send_counts[p - 1];
    for (int64_t i = 0; i < count; ++i)
      std::memcpy(send_buffer + send_offsets[destination[i]] + position[i], rows_ + (first + i) * width_,
                  static_cast<size_t>(width_));
    status = grid_all_to_all(send_counts, receive_counts);
    if (status != 0) break;
    for (int32_t p = 1; p < processes_; ++p) receive_offsets[p] = receive_offsets[p - 1] + receive_counts[p - 1];
    status = grid_all_to_all_bytes(send_buffer, send_counts, send_offsets, at, receive_counts, receive_offsets);
    // The last offset plus the last count is the total of this pass; the next pass is written
    // directly behind it. The sum over passes may exceed 32 bits, hence the pointer and the wide
    // addition.
    at += int64_t{receive_offsets[processes_ - 1]} + receive_counts[processes_ - 1];
  }
  // Released here rather than with the pool, so the space is free before the merge allocates a
  // second full row array.
  for (void* block : {static_cast<void*>(send_counts), static_cast<void*>(receive_counts),
                      static_cast<void*>(send_offsets), static_cast<void*>(receive_offsets),
                      static_cast<void*>(send_buffer), static_cast<void*>(destination), static_cast<void*>(position)})
    if (block != nullptr) host_pool_free(pool, block);
  return status;
}

// Command 25 sorts contiguous chunks on at most 8 workers.
int32_t Shuffle::sort_chunks() {
  const auto count = static_cast<int32_t>(received_rows_);
  const int32_t sorters = std::min(app_->thread_count, kShuffleSortWorkers);
  const int32_t q = count / sorters;
  int32_t start = 0;
  runs_ = 0;
  for (int32_t k = 0; k < sorters; ++k) {
    // Chunks take q + 1 rows until the remainder fits in one chunk. 10 rows on 4 workers give 3,
    // 3, 3, 1; 8 rows give 3, 3, 2, 0. As sorters * (q + 1) exceeds count, the last worker never
    // leaves rows over.
    const int32_t length = int64_t{start} + q + 1 < count ? q + 1 : count - start;
    app_->workers[k].chunk_start = start;
    app_->workers[k].chunk_length = length;
    // Empty chunks come last and are not recorded, because the merge refuses a run without
    // records.
    if (length > 0) {
      run_starts_[runs_] = received_ + int64_t{start} * width_;
      run_lengths_[runs_++] = length;
    }
    start += length;
  }
  CommEngineState& state = app_->engine_state;
  state.sort_records = received_;
  state.sort_record_width = width_;
  state.sort_compare_length = compare_length_;
  int32_t status;
  {
    // Limits the command to the workers whose chunks were set above; the inner block restores the
    // full count, which deal_rows needs.
    ThreadCountScope scope(app_, sorters);
    status = runThreadCommand(app_, kCommandSortChunkRecords);
  }
  state.sort_records = nullptr;
  return status;
}

// The sorted chunks, as runs, merged into one array of the shuffle's pool.
int32_t Shuffle::merge_chunks() {
  return parallelSortString(runs_, run_starts_, run_lengths_, compare_length_, width_,
                            static_cast<int32_t>(received_rows_), pool_.get(), &sorted_);
}

// Row i goes to worker i mod T, which is also the number of its first row.
int32_t Shuffle::deal_rows() {
  const int32_t threads = app_->thread_count;
  // Opened even when this captain received no rows, so its workers have empty stores instead of
  // the closed ones.
  int32_t status = RowStores_Open(yomra_, app_->workers, threads, width_);
  for (int64_t i = 0; i < received_rows_ && status == kStatusOk; ++i)
    status = RowStores_Deal(app_->workers, threads, i, sorted_ + i * width_);
  RowStores_SetStartIndexes(app_->workers, threads);
  return status;
}

int32_t Shuffle::run(int64_t* new_local_rows) {
  int32_t status = widths_fit() ? kStatusOk : kStatusBadArgument;
  if (status == kStatusOk && !pool_) status = kStatusOutOfMemory;
  if (status == kStatusOk && general()) {
    counts_ = host_pool_alloc_array<int64_t>(pool_.get(), processes_, true);
    if (counts_ == nullptr) status = kStatusOutOfMemory;
  }
  if (status == kStatusOk) status = copy_rows();
  // First meeting point: bad widths, refused blocks and store mismatches are held in status until
  // here, so that one failing process does not skip a grid call.
  status = agree(status);
  if (status != kStatusOk) return status;

  status = gather_counts(local_rows_);
  if (status != kStatusOk) return status;
  print_counts(u"=====before shuffle=====");
  int64_t rounds = 0;
  status = passes(&rounds);
  if (status == kStatusOk) status = exchange(rounds);
  // Overwrites the counts from before the exchange; passes has already used those.
  if (status == kStatusOk) status = gather_counts(received_rows_);
  if (status != kStatusOk) return status;
  timed_line(u"shuffle data time %.3lf", start_);
  print_counts(u"=====after shuffle=====");

  // Every process meets the barriers whatever befell it, so a failed sort on
  // one captain cannot leave the others waiting; the status is agreed last.
  double mark = Clock_Seconds(nullptr);
  if (received_rows_ > 0) status = sort_chunks();
  status = first_failure(status, barrier());
  timed_line(u"quick sort time %.3lf", mark);
  mark = Clock_Seconds(nullptr);
  if (status == kStatusOk && received_rows_ > 0) status = merge_chunks();
  status = first_failure(status, barrier());
  timed_line(u"merge sort data time %.3lf", mark);
  mark = Clock_Seconds(nullptr);
  // Not conditional on received rows: sorted_ stays null on a captain without any, but the dealing
  // loop then never reads it.
  if (status == kStatusOk && !general()) status = deal_rows();
  status = first_failure(status, barrier());
  timed_line(u"load data to rec time %.3lf", mark);
  status = agree(status);
  // The caller's value is left untouched on failure.
  if (status == kStatusOk) *new_local_rows = received_rows_;
  return status;
}

}  // namespace

int32_t shuffleRawDataInPasses(CommApp* app, HostExtension* yomra, int32_t row_width, int32_t captains,
                               int64_t local_rows, int64_t pass_bytes, int64_t* new_local_rows) {
  // These refusals return without a grid call, so the processes must agree on such arguments
  // beforehand. The upper limit exists because byte counts and offsets within a pass are 32-bit.
  if (app == nullptr || new_local_rows == nullptr || !grid_bound() || pass_bytes < 1 ||
      pass_bytes > INT32_MAX)
    return kStatusBadArgument;
  Shuffle shuffle(app, yomra, row_width, captains, local_rows, pass_bytes);
  return shuffle.run(new_local_rows);
}

int32_t shuffleRawData(CommApp* app, HostExtension* yomra, int32_t row_width, int32_t captains, int64_t local_rows,
                       int64_t* new_local_rows) {
  return shuffleRawDataInPasses(app, yomra, row_width, captains, local_rows, INT32_MAX, new_local_rows);
}
