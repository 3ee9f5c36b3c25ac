/*
 * Allocates the solver's options record from a pool, fills it with defaults, and lets callers
 * change it by option number until it is freed. An integer goes through SetInt, which handles the
 * thread count and product limit itself and sends the other numbers through a table of field and
 * range. SetChar serves the one character option. A refused value leaves the record as it was, so
 * a caller can carry on with the earlier setting.
 */
#include "eigen/eig_options.h"

#include <climits>

#include "eigen/eig_codes.h"
#include "host/host_kernel.h"

namespace {

constexpr int32_t kLastOption = 28;
constexpr char16_t kCoreCountKey[] = u"host.cpucorecount";
// Counts characters without the terminating null.
constexpr int64_t kCoreCountKeyLength = 17;

// How each option number is checked and where it is kept.
struct OptionRule {
  // A pointer to member lets one assignment in EigOptions_SetInt serve all the table's options.
  int32_t EigOptions::*field;  // null: accepted and not stored
  int32_t min;
  int32_t max;
};

// Numbers 0 and 24 never get here, since EigOptions_SetInt deals with them first. Option 25 falls
// to the default, so setting it as an integer succeeds and changes nothing.
constexpr OptionRule rule_for(int32_t number) {
  switch (number) {
    case 1: return {&EigOptions::option1, 0, 5};
    case 2: return {&EigOptions::option2, 0, 1};
    case 3: return {&EigOptions::option3, 0, 1};
    case 4: return {&EigOptions::option4, 0, 1};
    case 5: return {&EigOptions::option5, 0, INT_MAX};
    case 6: return {&EigOptions::option6, 1, INT_MAX};
    case 7: return {&EigOptions::option7, -1, 4};
    case 8: return {&EigOptions::option8, 0, 1};
    case 9: return {&EigOptions::option9, 0, 1};
    case 14: return {&EigOptions::option14, 0, 1};
    case 15: return {&EigOptions::option15, 0, 1};
    case 16: return {&EigOptions::option16, 0, INT_MAX};
    case 17: return {&EigOptions::option17, 1, INT_MAX};
    case 18: return {&EigOptions::option18, 1, INT_MAX};
    case 19: return {&EigOptions::option19, 0, 2};
    case 23: return {&EigOptions::option23, 0, 1};
    case 26: return {&EigOptions::eigenpair_count, 1, INT_MAX};
    default: return {nullptr, 0, 0};  // 10 to 13, 20 to 22, 25, 27, 28
  }
}

// The host's processor-core count caps the thread count; 1 without it.
int64_t core_count_cap() {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr || kernel->option_exists == nullptr || kernel->get_option == nullptr) return 1;
  if (kernel->option_exists(kernel, kCoreCountKey, kCoreCountKeyLength) == 0) return 1;
  int64_t value = 1;
  int64_t size = sizeof(value);
  // A failed read or a count below 1 falls back to one thread, so the cap can never push a thread
  // count down to zero.
  if (kernel->get_option(kernel, kCoreCountKey, kCoreCountKeyLength, kHostOptionTypeInt64, &value, &size) != 0 ||
      value < 1) {
    return 1;
  }
  return value;
}

}  // namespace

EigOptions* EigOptions_Create(HostPool* pool, int64_t callerValue, int32_t* err) {
  auto* options = pool == nullptr ? nullptr : static_cast<EigOptions*>(host_pool_alloc(pool, sizeof(EigOptions), false));
  if (options == nullptr) {
    if (err != nullptr) *err = kEigNoMemory;
    return nullptr;
  }
  *options = EigOptions{};
  // The record remembers its pool because EigOptions_Free is given nothing else to return the
  // block to.
  options->pool = pool;
  options->caller_value = callerValue;
  options->option1 = 1;
  options->option7 = -1;
  options->thread_count = 1;
  options->option2 = 0;
  options->option6 = 1;
  options->option3 = 0;
  options->option4 = 0;
  options->option5 = 0;
  options->option8 = 0;
  options->option9 = 0;
  options->option15 = 1;
  options->option14 = 0;
  options->option16 = 64;
  options->option17 = 4;
  options->option18 = 16;
  options->option19 = 0;
  options->option23 = 1;
  // Any value not above 0 selects the limit that grows with the eigenpair count.
  options->product_limit = -1;
  options->target_end = 'S';
  options->eigenpair_count = 1;
  if (err != nullptr) *err = kEigOk;
  return options;
}

void EigOptions_Free(EigOptions** options) {
  if (options == nullptr || *options == nullptr) return;
  host_pool_free((*options)->pool, *options);
  *options = nullptr;
}

int32_t EigOptions_SetInt(EigOptions* options, int32_t number, int32_t value) {
  // The cast turns a negative number into a huge one, so one comparison refuses both ends: -1
  // becomes 4294967295, which is above 28.
  if (options == nullptr || static_cast<uint32_t>(number) > kLastOption) return kEigRejected;
  if (number == kEigOptionThreads) {
    const int64_t cap = core_count_cap();
    if (value <= 0) return kEigRejected;
    // Compared in 64 bits, and the smaller of the two always fits 32 bits because value does.
    // Asking for 16 threads with a count of 8 stores 8 and still reports success.
    options->thread_count = static_cast<int32_t>(value < cap ? value : cap);
    return kEigOk;
  }
  if (number == kEigOptionProductLimit) {
    if (value == 0) return kEigRejected;
    options->product_limit = value;
    return kEigOk;
  }
  const OptionRule rule = rule_for(number);
  // Comes before the range check, so a number without a field accepts any value.
  if (rule.field == nullptr) return kEigOk;
  if (value < rule.min || value > rule.max) return kEigRejected;
  options->*rule.field = value;
  return kEigOk;
}

int32_t EigOptions_SetChar(EigOptions* options, int32_t number, char ch) {
  if (options == nullptr || static_cast<uint32_t>(number) > kLastOption) return kEigRejected;
  // Other numbers return before ch is looked at, so any character passes for them.
  if (number != kEigOptionTarget) return kEigOk;
  if (ch != 'S' && ch != 'L') return kEigRejected;
  options->target_end = ch;
  return kEigOk;
}
