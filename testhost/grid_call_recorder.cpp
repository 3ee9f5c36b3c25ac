/*
 * Poses as a grid binding so that a test can read back what was sent to the root. The constructor
 * fills a word table with three static slots and with handles that are addresses inside the
 * object; a caller passes the communicator word back, and the slots turn it into the object again.
 * Send and reduce log values to calls_ and mismatches to breaches_, both under mutex_.
 */
#include "testhost/grid_call_recorder.h"

#include <cstring>

namespace testhost {

namespace {
constexpr size_t kRootWord = 0;
constexpr size_t kIntTypeWord = 3;
constexpr size_t kCommWord = 8;
constexpr size_t kRankSlot = 24;
constexpr size_t kSendSlot = 25;
constexpr size_t kReduceSlot = 34;
constexpr size_t kSumWord = 39;
constexpr int32_t kRefused = static_cast<int32_t>(0x803fc003u);

template <typename Fn>
void* as_word(Fn fn) {
  void* word = nullptr;
  // The bytes are copied because static_cast can't turn a function pointer into void*; both must
  // have the same size.
  std::memcpy(&word, &fn, sizeof word);
  return word;
}
}  // namespace

GridCallRecorder::GridCallRecorder(int32_t root_rank, int32_t own_rank) : root_(root_rank), own_(own_rank) {
  const int64_t root = root_rank;
  // Word 0 holds the rank as a number, not an address, widened to 8 bytes.
  std::memcpy(&words_[kRootWord], &root, sizeof root);
  words_[kIntTypeWord] = &int_type_;
  words_[kCommWord] = this;
  words_[kSumWord] = &sum_;
  words_[kRankSlot] = as_word(&GridCallRecorder::rank);
  words_[kSendSlot] = as_word(&GridCallRecorder::send);
  words_[kReduceSlot] = as_word(&GridCallRecorder::reduce);
}

std::vector<std::string> GridCallRecorder::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void GridCallRecorder::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Breaches are kept, so one from before the clear still shows.
  calls_.clear();
}

std::vector<std::string> GridCallRecorder::breaches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return breaches_;
}

// The caller must hold mutex_. A failed check just notes the breach; the slot decides separately
// whether to refuse.
void GridCallRecorder::check(bool sound, const std::string& what) {
  if (!sound) breaches_.push_back(what);
}

int32_t GridCallRecorder::rank(void* comm, int32_t* rank) {
  auto* self = static_cast<GridCallRecorder*>(comm);
  if (rank == nullptr) return kRefused;
  *rank = self->own_;
  return 0;
}

int32_t GridCallRecorder::send(const void* buffer, int32_t count, void* type, int32_t destination, int32_t tag,
                               void* comm) {
  auto* self = static_cast<GridCallRecorder*>(comm);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->check(count == 1 && buffer != nullptr, "send of other than one value");
  self->check(type == &self->int_type_, "send with another type");
  self->check(destination == self->root_, "send to another rank than the root");
  // A count of 2 is a breach, yet the first value is logged and 0 returned; a count of 0 is a
  // breach and refused.
  if (buffer == nullptr || count < 1) return kRefused;
  int32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  self->calls_.push_back("send " + std::to_string(value) + " tag=" + std::to_string(tag));
  return 0;
}

int32_t GridCallRecorder::reduce(const void* send, void* receive, int32_t count, void* type, void* operation,
                                 int32_t root, void* comm) {
  auto* self = static_cast<GridCallRecorder*>(comm);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->check(receive == nullptr, "reduce with a receive buffer off the root");
  self->check(type == &self->int_type_, "reduce with another type");
  self->check(operation == &self->sum_, "reduce with another operation");
  self->check(root == self->root_, "reduce to another rank than the root");
  if (send == nullptr || count < 1) return kRefused;
  std::string call = "reduce";
  const auto* values = static_cast<const int32_t*>(send);
  // Values 3 and 4 become "reduce 3 4"; nothing is written to receive.
  for (int32_t i = 0; i < count; ++i) call += " " + std::to_string(values[i]);
  self->calls_.push_back(call);
  return 0;
}

}  // namespace testhost
